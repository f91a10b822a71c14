#pragma once
// Pure parsers of the CPU collector: /proc/cpuinfo, /proc/uptime, lscpu's output, the mean of the
// per-processor usages and the pick of the processor temperature among the hwmon sensors.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hardware/sensors.hpp"

namespace qv {

// What /proc/cpuinfo tells about the processor. Lines such as
//   model name	: Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz
//   physical id	: 0
//   siblings	: 8
//   cpu cores	: 4
//   cpu MHz		: 2112.006
//   flags		: fpu vme de pse ... vmx ...
// A later line of the same kind replaces an earlier one, except that every `cpu MHz` line adds a
// clock and every new `physical id` adds a package.
struct CpuInfo {
  std::optional<std::string> name;
  std::optional<std::string> cores;
  std::optional<std::string> threads;
  std::vector<double> clocks_mhz;
  std::vector<std::string> packages;  // distinct physical ids in first-seen order
  std::string virtualization;         // "Enabled", "Disabled", or empty without a flags line
};

CpuInfo parse_cpuinfo(std::string_view text);

// The mean of the clocks in GHz with two decimals ("2.50" for 2000 and 3000 MHz); nothing when
// there is no clock.
std::optional<std::string> mean_clock_ghz(const std::vector<double>& clocks_mhz);

// The first word of /proc/uptime (seconds since boot, for example "3725.90") as
// hours:minutes:seconds, each at least two digits ("01:02:05"); nothing when the word is missing,
// does not parse or is not finite. A negative uptime counts as zero.
std::optional<std::string> format_uptime(std::string_view proc_uptime);

// The value of the first lscpu output line that begins with `label` (for example
// "CPU max MHz:"), trimmed, converted from megahertz to whole kilohertz as text ("3600.0000"
// gives "3600000"), the unit of the cpufreq files. Nothing when no line carries the label or
// its value is not a non-negative number.
std::optional<std::string> lscpu_khz(std::string_view lscpu_output, std::string_view label);

// The mean usage of the logical processors, cut toward zero; a mean that is not a number gives 0;
// nothing without processors.
std::optional<int64_t> mean_usage(const std::vector<float>& usages);

// The processor temperature: the first sensor, chip by chip, whose name contains "core" (exactly
// that, lower case) or "Package", with one decimal and " °C" ("47.0 °C").
std::optional<std::string> pick_cpu_temperature(const std::vector<HwMonData>& chips);

}  // namespace qv
