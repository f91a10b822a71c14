#pragma once
// get_gpu_processes: the processes using a graphics card now, from the DRM clients' fdinfo
// (drm_fdinfo.hpp, drm_holders.hpp) and from NVML for NVIDIA's cards (gpu_nvml_processes.hpp).
// The busy shares are over the interval since the collector's previous reading, so the
// collector keeps that reading: each caller that wants its own interval (the window's page, a
// --serve session, the recorder) holds its own collector.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hardware/drm_fdinfo.hpp"
#include "hardware/gpu_nvml.hpp"
#include "hardware/gpu_nvml_processes.hpp"
#include "hardware/gpu_vulkan.hpp"
#include "system/json.hpp"
#include "system/sysroot.hpp"

namespace qv {

struct GpuProcess {
  int32_t pid = 0;
  std::string card;
  std::optional<double> busy;             // percent of the interval, engines summed
  std::map<std::string, double> engines;  // percent per engine
  std::optional<uint64_t> memory;         // bytes
};
// {"pid", "card", "busy", "engines", "memory"}, absent figures as null.
Json to_json(const GpuProcess& p);
Json to_json(const std::vector<GpuProcess>& list);

// The card's name for a DRM device: what get_gpu_informations calls it when it describes that
// card (the first AMD card, named through Vulkan, when no NVIDIA card is described), else the
// driver and the device ("i915 0000:00:02.0").
std::string drm_card_name(const std::string& driver, const std::string& pdev,
                          const std::optional<std::string>& described_pdev,
                          const std::optional<std::string>& described_name);

// NVML's figures as entries: busy is the streaming multiprocessors', encoder's and decoder's
// shares summed (at most 100), engines "sm", "enc" and "dec".
GpuProcess gpu_process_of(const NvmlProcessUse& use);

class GpuProcessCollector {
 public:
  using Clock = std::chrono::steady_clock;
  explicit GpuProcessCollector(VulkanNamer namer = vulkan_first_device_name);
  ~GpuProcessCollector();
  GpuProcessCollector(const GpuProcessCollector&) = delete;
  GpuProcessCollector& operator=(const GpuProcessCollector&) = delete;

  // The processes using a card now under `root`, by process id then card. Calls from several
  // threads are taken one at a time; a call within kReuseWithin of the previous reading answers
  // that reading again (an interval that short would give noise, and it costs nothing). A call
  // under another root than the previous one starts afresh.
  std::vector<GpuProcess> collect(const SysRoot& root, Clock::time_point now = Clock::now());

  static constexpr auto kReuseWithin = std::chrono::milliseconds(500);

 private:
  bool has_drm_card();
  std::vector<GpuProcess> read_drm(Clock::time_point now);
  std::vector<GpuProcess> read_nvml();
  const nvml::Context* nvml_context(Clock::time_point now);

  SysRoot root_{""};
  VulkanNamer namer_;
  std::mutex mutex_;
  std::optional<Clock::time_point> last_reading_;
  std::vector<GpuProcess> last_answer_;
  DrmPreviousReadings previous_;
  std::unordered_map<int32_t, double> quiet_until_;
  std::map<std::string, std::string> node_pdev_;
  // The card get_gpu_informations describes among the DRM ones, found once.
  bool described_known_ = false;
  std::optional<std::string> described_pdev_, described_name_;
  std::unique_ptr<nvml::Context> nvml_;
  std::optional<Clock::time_point> nvml_tried_at_;
  NvmlLastSeen nvml_last_seen_;
};

}  // namespace qv
