#pragma once
// get_gpu_informations: a description and live figures of one graphics card, written as texts,
// from NVIDIA's management library when it offers a device, else from the first AMD card.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "system/json.hpp"
#include "system/sysroot.hpp"

namespace qv {

// A description and live figures of one card, the figures as numbers; absent (null) when they
// could not be read. The answer writes them as the texts of the vendor they came from.
struct GpuInformations {
  enum class Vendor { Nvidia, Amd };
  Vendor vendor = Vendor::Nvidia;
  std::optional<std::string> name;
  std::optional<std::string> driver_version;
  std::optional<uint64_t> memory_total;  // bytes
  std::optional<uint64_t> memory_used;
  std::optional<uint64_t> memory_free;
  std::optional<uint64_t> temperature;  // whole degrees Celsius
  std::optional<uint64_t> utilization;  // percent busy
  std::optional<uint64_t> clock_speed;  // MHz
  std::optional<double> wattage;        // watts
  std::optional<uint64_t> fan_percent;  // NVIDIA's fan speed
  std::optional<std::string> fan_rpm;   // the AMD hwmon file's text, shown as it is, not parsed
  std::optional<std::string> performance_state;
};
// Memory through add_memory_unit, "45 °C", then per vendor: NVIDIA "37 %", the clock through
// add_clock_speed_unit, watts with one decimal ("45.7 W"), the fan "40 %"; AMD "37%",
// "1850 MHz" whatever the clock, watts with three decimals ("15.250 W"), the fan "1200 RPM".
Json to_json(const GpuInformations& g);

// Bytes in units of 2^30 ("GB") from 2^30 up, else of 2^20 ("MB"), rounded to a whole number
// (ties to even): 536870912 gives "512 MB", 1610612736 "2 GB", 0 "0 MB".
std::string add_memory_unit(uint64_t bytes);
// "800 MHz" up to 999, then GHz with two decimals: 1500 gives "1.50 GHz".
std::string add_clock_speed_unit(uint32_t mhz);

// The vendor order: NVIDIA when the library offers a device, else AMD. Failure lines go to
// `err`; nothing when no card could be described.
std::optional<GpuInformations> collect_gpu_informations(const SysRoot& root, std::ostream& err);

}  // namespace qv
