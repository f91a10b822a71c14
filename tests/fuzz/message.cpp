// The page's command messages: the JSON text parsed into command and arguments, then the
// arguments decoded as every settings section and as the process row of kill_process. A
// section that decodes is written into the settings file's text, which must read back with
// every other setting unchanged.
#include "protocol/message.hpp"

#include "fuzz_support.hpp"
#include "processes/kill.hpp"
#include "processes/record.hpp"
#include "settings/config.hpp"
#include "settings/decode.hpp"

namespace {

using namespace qv;

template <class Section>
void decode_section(const Json& arg) {
  Section section;
  Failure problem = decode_record(arg, section);
  if (problem) {
    fuzz::require(!problem->empty(), "a refusal says why");
    return;
  }
  static const ConfigData defaults = *parse_configs(default_config_text()).value;
  ConfigData written = defaults;
  apply_section(written, section);
  Expected<ConfigData> read = parse_configs(config_text(written));
  fuzz::require(read.value.has_value(), "a decoded section leaves a readable file");
  const Json own = to_json(section);
  const Json before = to_json(defaults);
  const Json after = to_json(*read.value);
  for (const auto& [key, value] : before.items()) {
    if (!own.contains(key)) fuzz::require(after[key] == value, "other settings are unchanged");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem;
  auto message = parse_message(fuzz::as_text(data, size), problem);
  fuzz::require(message.has_value() == problem.empty(), "a message or a problem");
  if (!message) return 0;
  const Json& args = message->args;
  const Json configs = args.contains("configs") ? args["configs"] : args;
  decode_section<PorcessesConfig>(configs);
  decode_section<PerformanceConfig>(configs);
  decode_section<SensorsConfig>(configs);
  decode_section<DisksConfig>(configs);
  decode_section<NavbarConfig>(configs);
  decode_section<HeatbarConfig>(configs);
  decode_section<LanguageConfig>(configs);

  std::string why;
  auto process = process_from_json(args.contains("process") ? args["process"] : args, why);
  fuzz::require(process.has_value() == why.empty(), "a row or a problem");
  // Under an empty root no process exists, so nothing is ever signalled: only the id's text is
  // decoded.
  if (process)
    fuzz::require(kill_process(fuzz::ScratchRoot::get().root(), *process).has_value(),
                  "no process to end under an empty root");
  return 0;
}
