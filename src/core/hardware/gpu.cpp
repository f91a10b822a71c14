#include "hardware/gpu.hpp"

#include "hardware/gpu_amd.hpp"
#include "hardware/gpu_nvml.hpp"
#include "system/text.hpp"

namespace qv {

Json to_json(const GpuInformations& g) {
  Json j = Json::object();
  j["name"] = or_null(g.name);
  j["driver_version"] = or_null(g.driver_version);
  j["memory_total"] = or_null(g.memory_total);
  j["memory_used"] = or_null(g.memory_used);
  j["memory_free"] = or_null(g.memory_free);
  j["temperature"] = or_null(g.temperature);
  j["utilization"] = or_null(g.utilization);
  j["clock_speed"] = or_null(g.clock_speed);
  j["wattage"] = or_null(g.wattage);
  j["fan_speed"] = or_null(g.fan_speed);
  j["performance_state"] = or_null(g.performance_state);
  return j;
}

std::string add_memory_unit(uint64_t bytes) {
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  // Below 2^20 the MB band goes on down: a few KiB read "0 MB", as zero does.
  if (bytes >= kGiB) return fixed(static_cast<double>(bytes) / kGiB, 0) + " GB";
  return fixed(static_cast<double>(bytes) / kMiB, 0) + " MB";
}

std::string add_clock_speed_unit(uint32_t mhz) {
  if (mhz < 1000) return std::to_string(mhz) + " MHz";
  return fixed(mhz / 1000.0, 2) + " GHz";
}

std::optional<GpuInformations> collect_gpu_informations(const SysRoot& root, std::ostream& err) {
  if (has_nvidia_gpu()) {
    auto nvidia = get_nvidia_gpu_informations();
    if (nvidia.info) return nvidia.info;
    err << "Failed to get NVIDIA GPU information: " + nvidia.failure + "\n";
  }
  if (!has_amd_gpu(root)) return std::nullopt;
  auto amd = get_amd_gpu_informations(root);
  if (amd.info) return amd.info;
  err << "Failed to get AMD GPU information: \"" + amd.failure + "\"\n";
  return std::nullopt;
}

}  // namespace qv
