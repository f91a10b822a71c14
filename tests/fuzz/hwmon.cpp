// The files of a hardware-monitoring chip (/sys/class/hwmon/hwmon0): its name, and the input,
// critical, label and fault files of its temperature sensors. The input is the files' texts
// joined with NULs, in the order of `names` below; files past the last piece are absent.
#include "fuzz_support.hpp"
#include "hardware/sensors.hpp"
#include "machine/cpu_parse.hpp"
#include "system/json_write.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  static const std::vector<const char*> names = {
      "name",        "temp1_input", "temp1_crit",  "temp1_label", "temp1_fault",
      "temp2_input", "temp2_crit",  "temp2_label", "temp3_input", "temp3_fault"};
  auto& scratch = fuzz::ScratchRoot::get();
  scratch.write("/sys/class/hwmon/hwmon0", names, fuzz::split_at_nul(fuzz::as_text(data, size)));
  auto chips = get_hwmon_data(scratch.root());
  for (const auto& chip : chips) {
    fuzz::require(chip.sensors.size() <= 3, "no more sensors than input files");
    fuzz::require(!to_json_text(to_json(chip)).empty(), "the chip writes as JSON");
  }
  if (auto text = pick_cpu_temperature(chips)) fuzz::require(text->ends_with(" °C"), "in °C");
  return 0;
}
