// The files of a power supply (/sys/class/power_supply/BAT0) and the figures derived from them.
// The input is the files' texts joined with NULs, in the order of `names` below; files past the
// last piece are absent.
#include "hardware/battery.hpp"

#include "fuzz_support.hpp"
#include "system/json_write.hpp"

// Entry point that libFuzzer calls once per input: it lays the input out as a battery's sysfs
// files in the shared scratch root, then checks what get_batteries reports from them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  // Order matters: the n-th NUL-separated piece of the input becomes the file at position n, so an
  // input of three pieces creates only type, scope and status.
  static const std::vector<const char*> names = {"type",
                                                 "scope",
                                                 "status",
                                                 "capacity",
                                                 "energy_now",
                                                 "energy_full",
                                                 "energy_full_design",
                                                 "power_now",
                                                 "voltage_now",
                                                 "charge_now",
                                                 "charge_full",
                                                 "charge_full_design",
                                                 "current_now",
                                                 "energy_avg",
                                                 "charge_avg",
                                                 "voltage_avg",
                                                 "power_avg",
                                                 "current_avg",
                                                 "temp",
                                                 "cycle_count",
                                                 "model_name",
                                                 "technology"};
  auto& scratch = fuzz::ScratchRoot::get();
  // write empties BAT0 first, so files left by the previous input never reach this run.
  scratch.write("/sys/class/power_supply/BAT0", names,
                fuzz::split_at_nul(fuzz::as_text(data, size)));
  auto batteries = get_batteries(scratch.root());
  // Whatever the files hold, the reader must answer with a list of batteries, possibly empty, and
  // never with the other alternative of its result.
  fuzz::require(std::holds_alternative<std::vector<BatteryData>>(batteries), "a listing");
  for (const BatteryData& b : std::get<std::vector<BatteryData>>(batteries)) {
    fuzz::require(b.percentage <= 100, "a charge of at most 100 %");
    // Writing each battery out as JSON text runs the serialiser on whatever values the reader
    // derived from the files.
    fuzz::require(!to_json_text(to_json(b)).empty(), "the battery writes as JSON");
  }
  // Returning 0 tells libFuzzer the input ran; a broken promise ends the run through require's
  // abort instead.
  return 0;
}
