/*
 * Formats a GpuInformations as the JSON answer with vendor-specific units, and picks the card to
 * describe. NVML is tried first, then AMD sysfs, and each vendor's failure is written to the error
 * stream before the next step.
 */
#include "hardware/gpu.hpp"

#include "hardware/gpu_amd.hpp"
#include "hardware/gpu_nvml.hpp"
#include "system/text.hpp"

namespace qv {

Json to_json(const GpuInformations& g) {
  const bool nvidia = g.vendor == GpuInformations::Vendor::Nvidia;
  // Each figure's text, or null when it is absent.
  auto text = [](const auto& v, auto format) { return v ? Json(format(*v)) : Json(nullptr); };
  auto memory = [](uint64_t bytes) { return add_memory_unit(bytes); };
  Json j = Json::object();
  j["name"] = or_null(g.name);
  j["driver_version"] = or_null(g.driver_version);
  j["memory_total"] = text(g.memory_total, memory);
  j["memory_used"] = text(g.memory_used, memory);
  j["memory_free"] = text(g.memory_free, memory);
  j["temperature"] = text(g.temperature, [](uint64_t c) { return std::to_string(c) + " °C"; });
  // NVIDIA's percent has a space before the sign and AMD's has none: "37 %" versus "37%".
  j["utilization"] = text(g.utilization, [nvidia](uint64_t percent) {
    return std::to_string(percent) + (nvidia ? " %" : "%");
  });
  j["clock_speed"] = text(g.clock_speed, [nvidia](uint64_t mhz) {
    // NVIDIA's clock is a 32-bit reading; AMD's stays in MHz however large.
    return nvidia ? add_clock_speed_unit(static_cast<uint32_t>(mhz)) : std::to_string(mhz) + " MHz";
  });
  j["wattage"] =
      text(g.wattage, [nvidia](double watts) { return fixed(watts, nvidia ? 1 : 3) + " W"; });
  // The fan percent, which only NVIDIA sets, takes precedence; otherwise the AMD RPM text is used,
  // or null when neither is known.
  if (g.fan_percent) {
    j["fan_speed"] = std::to_string(*g.fan_percent) + " %";
  } else {
    j["fan_speed"] = text(g.fan_rpm, [](const std::string& rpm) { return rpm + " RPM"; });
  }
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
  // 999 stays "999 MHz"; 1000 becomes "1.00 GHz".
  if (mhz < 1000) return std::to_string(mhz) + " MHz";
  return fixed(mhz / 1000.0, 2) + " GHz";
}

std::optional<GpuInformations> collect_gpu_informations(const SysRoot& root, std::ostream& err) {
  // NVML is opened once here to check for a device and again inside get_nvidia_gpu_informations to
  // read it.
  if (has_nvidia_gpu()) {
    auto nvidia = get_nvidia_gpu_informations();
    if (nvidia.info) return nvidia.info;
    // A failing NVIDIA card does not end the search: its reason is written and the AMD cards are
    // tried.
    err << "Failed to get NVIDIA GPU information: " + nvidia.failure + "\n";
  }
  // With no AMD card either, the answer is empty and nothing more is written.
  if (!has_amd_gpu(root)) return std::nullopt;
  auto amd = get_amd_gpu_informations(root);
  if (amd.info) return amd.info;
  // The AMD reason is quoted on the error line; the NVIDIA one is not.
  err << "Failed to get AMD GPU information: \"" + amd.failure + "\"\n";
  return std::nullopt;
}

}  // namespace qv
