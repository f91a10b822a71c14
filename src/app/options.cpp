/*
 * Checks the raw command line and turns it into one mode with its parsed values, or a UsageError.
 * read_options picks the mode in a fixed order and hands record and export to their own readers.
 * read_value is the shared step that parses one optional value and builds its refusal text. A
 * refusal about options that do not go together asks for the usage to follow; a refusal about an
 * unreadable value does not.
 */
#include "options.hpp"

#include <algorithm>

#include "history/time_text.hpp"

namespace qv::app {

namespace {

UsageError combination(std::string message) {
  return {std::move(message), true};
}

UsageError value(std::string message) {
  return {std::move(message), false};
}

// Reads the value `text` of `option`, when given, into `into` with `parse`; the refusal names the
// option, the value, what is wrong and the `form` expected.
template <class Value, class Parse>
std::optional<UsageError> read_value(const std::string& option,
                                     const std::optional<std::string>& text, const char* form,
                                     Parse parse, std::optional<Value>& into) {
  // An option that was not given is no error and leaves `into` empty.
  if (!text) return std::nullopt;
  std::string problem;
  into = parse(*text, problem);
  // On failure the parser's problem text goes into the message, as in "quorvane: --metrics x:
  // <problem> (expected [ADDRESS:]PORT)".
  if (into) return std::nullopt;
  return value("quorvane: " + option + " " + *text + ": " + problem + " (expected " + form + ")");
}

std::variant<Options, UsageError> read_record(const CommandLine& line) {
  Options options{.mode = Mode::Record};
  auto refused = read_value("--metrics", line.metrics, "[ADDRESS:]PORT",
                            metrics::parse_listen_address, options.metrics);
  return refused ? std::variant<Options, UsageError>(*refused) : options;
}

std::variant<Options, UsageError> read_export(const CommandLine& line) {
  // Both ends must be present before either is read; a missing one is a combination error, so the
  // usage follows it.
  if (!line.from || !line.to) {
    return combination("quorvane: --export needs --from TIME and --to TIME");
  }
  Options options{.mode = Mode::Export};
  history::ExportRequest& request = options.export_request;
  // Both ends go through the same checks, and each pair's pointer writes the parsed time into its
  // own field of the request.
  for (const auto& [text, time] :
       {std::pair{*line.from, &request.from}, std::pair{*line.to, &request.to}}) {
    // 13 digits is a time in milliseconds (what JavaScript's Date.now() gives) until the year
    // 2286; read as seconds it would be tens of thousands of years away.
    if (text.size() == 13 &&
        std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
      // For example, 1765807392000 is refused with the hint 1765807392, its first ten digits.
      return value("quorvane: the time \"" + text +
                   "\" looks like milliseconds since 1970; give seconds (" + text.substr(0, 10) +
                   ")");
    }
    auto read = history::parse_time_argument(text);
    if (!read) {
      return value("quorvane: cannot read the time \"" + text +
                   "\": give seconds since 1970 (1765807392) or a local date and time "
                   "(2026-12-15T14:03:12, 2026-12-15 14:03, 2026-12-15), optionally with Z or "
                   "+01:00");
    }
    *time = *read;
  }
  // Equal ends are accepted; only a reversed range is refused.
  if (request.from > request.to) return value("quorvane: --from is after --to");
  // Without --format the export is CSV.
  const std::string format = line.format.value_or("csv");
  if (format == "csv") {
    request.format = history::ExportFormat::Csv;
  } else if (format == "json") {
    request.format = history::ExportFormat::Json;
  } else {
    return value("quorvane: unknown format \"" + format + "\": use csv or json");
  }
  // A word may name several series, separated by commas.
  for (const std::string& word : line.series.value_or(std::vector<std::string>{})) {
    size_t start = 0;
    // Tracing "cpu,,mem,": the pieces are cpu and mem; empty pieces between or after commas are
    // skipped. start passing size() ends the loop, and <= lets the last piece after the final
    // comma be read.
    while (start <= word.size()) {
      size_t end = word.find(',', start);
      if (end == std::string::npos) end = word.size();
      if (end > start) request.series.push_back(word.substr(start, end - start));
      start = end + 1;
    }
  }
  request.processes = line.processes;
  return options;
}

}  // namespace

std::variant<Options, UsageError> read_options(const CommandLine& line) {
  // --version returns before any other option is looked at.
  if (line.version) return Options{.mode = Mode::Version};
  if (line.ssh && (line.record || line.export_history)) {
    return combination(
        "quorvane: --ssh shows another machine in the window; --record and --export work on this "
        "machine and do not go with it");
  }
  // --record takes precedence over --export and the window; --ssh with it was already refused
  // above.
  if (line.record) return read_record(line);
  if (line.metrics && (line.export_history || line.ssh)) {
    return combination(
        "quorvane: --metrics serves this machine's figures beside --record or the window; it does "
        "not go with --export or --ssh");
  }
  if (line.export_history) return read_export(line);
  // Only reached without --record and --export, so any of these options is out of place here.
  if (line.from || line.to || line.format || line.series || line.processes) {
    return combination(
        "quorvane: --from, --to, --format, --series and --processes go with --export");
  }
  Options options{.mode = Mode::Window};
  // At most one of --ssh and --metrics is set by now, since both together were refused above; a
  // bad --ssh value stops before --metrics is read.
  auto refused =
      read_value("--ssh", line.ssh, "[USER@]HOST[:PORT]", remote::parse_ssh_target, options.ssh);
  if (!refused) {
    refused = read_value("--metrics", line.metrics, "[ADDRESS:]PORT", metrics::parse_listen_address,
                         options.metrics);
  }
  return refused ? std::variant<Options, UsageError>(*refused) : options;
}

}  // namespace qv::app
