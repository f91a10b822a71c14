#pragma once
// get_gpu_informations: a description and live figures of one graphics card as display texts,
// from NVIDIA's management library when it offers a device, else from the first AMD card.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "system/json.hpp"
#include "system/sysroot.hpp"

namespace qv {

// Every field is a display text, or absent (null) when it could not be read.
struct GpuInformations {
  std::optional<std::string> name;
  std::optional<std::string> driver_version;
  std::optional<std::string> memory_total;
  std::optional<std::string> memory_used;
  std::optional<std::string> memory_free;
  std::optional<std::string> temperature;
  std::optional<std::string> utilization;
  std::optional<std::string> clock_speed;
  std::optional<std::string> wattage;
  std::optional<std::string> fan_speed;
  std::optional<std::string> performance_state;
};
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
