/*
 * Merges two sources of per-process card use, the DRM clients and NVML, into GpuProcess entries
 * and serialises them. collect holds the lock, clears per-root state when the root changes,
 * answers the stored list again within kReuseWithin, and otherwise opens NVML if needed, reads DRM
 * when a DRM device node exists, then NVML, and sorts the merged list. read_drm turns holders into
 * busy shares over the time since last_reading_, so collect updates last_reading_ only after it
 * runs.
 */
#include "hardware/gpu_processes.hpp"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "hardware/drm_holders.hpp"
#include "hardware/gpu_amd.hpp"
#include "processes/process_dirs.hpp"

namespace qv {

namespace {

// How long a library that would not load is left alone before the next try.
constexpr auto kNvmlRetry = std::chrono::seconds(30);

}  // namespace

Json to_json(const GpuProcess& p) {
  Json j = Json::object();
  j["pid"] = p.pid;
  j["card"] = p.card;
  j["busy"] = or_null(p.busy);
  Json engines = Json::object();
  for (const auto& [name, percent] : p.engines) engines[name] = percent;
  j["engines"] = std::move(engines);
  j["memory"] = or_null(p.memory);
  return j;
}

Json to_json(const std::vector<GpuProcess>& list) {
  Json out = Json::array();
  for (const auto& p : list) out.push_back(to_json(p));
  return out;
}

std::string drm_card_name(const std::string& driver, const std::string& pdev,
                          const std::optional<std::string>& described_pdev,
                          const std::optional<std::string>& described_name) {
  // Example: with no described card, an empty driver and an empty pdev give just "DRM".
  if (described_pdev && described_name && pdev == *described_pdev) return *described_name;
  std::string name = driver.empty() ? "DRM" : driver;
  if (!pdev.empty()) name += " " + pdev;
  return name;
}

GpuProcess gpu_process_of(const NvmlProcessUse& use) {
  GpuProcess p;
  p.pid = static_cast<int32_t>(use.pid);
  p.card = use.card;
  p.memory = use.memory;
  // With no figure at all, busy stays absent and engines empty, rather than 0.
  if (use.sm || use.encoder || use.decoder) {
    double total = 0;
    for (auto [name, value] :
         {std::pair{"sm", use.sm}, std::pair{"enc", use.encoder}, std::pair{"dec", use.decoder}}) {
      if (!value) continue;
      // Each engine is clamped to 0–100 and the sum capped again. Example: sm 70 and enc 50 give
      // engines 70 and 50 and busy 100.
      double percent = std::clamp(*value, 0.0, 100.0);
      p.engines[name] = percent;
      total += percent;
    }
    p.busy = std::min(total, 100.0);
  }
  return p;
}

GpuProcessCollector::GpuProcessCollector(VulkanNamer namer) : namer_(std::move(namer)) {}

GpuProcessCollector::~GpuProcessCollector() = default;

bool GpuProcessCollector::has_drm_card() {
  auto entries = root_.list("/sys/class/drm");
  if (!entries) return false;
  return std::any_of(entries->begin(), entries->end(), [](const std::string& name) {
    // cardN and renderDN; connectors ("card1-DP-1") are not devices.
    return (name.starts_with("card") || name.starts_with("renderD")) &&
           name.find('-') == std::string::npos;
  });
}

const nvml::Context* GpuProcessCollector::nvml_context(Clock::time_point now) {
  if (nvml_) return nvml_.get();
  // After a failed open, the next try waits 30 seconds from the last one; the failure text is
  // dropped. A context once opened is kept for the collector's life.
  if (nvml_tried_at_ && now - *nvml_tried_at_ < kNvmlRetry) return nullptr;
  nvml_tried_at_ = now;
  std::string failure;
  nvml_ = nvml::Context::open(failure);
  return nvml_.get();
}

std::vector<GpuProcess> GpuProcessCollector::read_nvml() {
  std::vector<GpuProcess> out;
  if (!nvml_) return out;
  // NVML's sample time stamps are wall-clock microseconds, so the steady-clock time cannot serve
  // here.
  auto wall_us = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  for (const auto& use :
       read_nvml_processes(*nvml_, nvml_last_seen_, static_cast<unsigned long long>(wall_us))) {
    out.push_back(gpu_process_of(use));
  }
  return out;
}

std::vector<GpuProcess> GpuProcessCollector::read_drm(Clock::time_point now) {
  std::vector<GpuProcess> out;
  sysinfo::ProcFs proc(root_);
  if (!proc.is_open()) return out;
  double now_s = std::chrono::duration<double>(now.time_since_epoch()).count();
  auto holders = read_drm_holders(root_, proc, now_s, quiet_until_, node_pdev_);
  // NVIDIA's own DRM driver writes no usage figures; NVML answers for its cards.
  if (nvml_) {
    std::erase_if(holders, [](const DrmHolder& h) { return h.reading.driver == "nvidia-drm"; });
  }
  uint64_t interval_ns = 0;
  // last_reading_ still holds the previous reading's time here; the interval is 0 on the first
  // reading after construction or a root change.
  if (last_reading_) {
    interval_ns = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - *last_reading_).count());
  }
  // Decided at the first reading under a root, with NVML as it stands then; an NVML context opened
  // later does not change it until the root changes.
  if (!described_known_) {
    described_known_ = true;
    // get_gpu_informations describes NVIDIA's device 0 when NVML counts one, else the first
    // AMD card.
    unsigned int devices = 0;
    bool nvidia_described = nvml_ && nvml_->fn().device_get_count_v2 != nullptr &&
                            nvml_->fn().device_get_count_v2(&devices) == nvml::kSuccess &&
                            devices > 0;
    if (!nvidia_described) {
      if (auto card = find_amd_card(root_)) {
        // The device is looked up by the last path component of the card's path.
        described_pdev_ = drm_entry_device(root_, card->substr(card->rfind('/') + 1));
        described_name_ = namer_();
      }
    }
  }
  DrmPreviousReadings next;
  for (auto& use : drm_process_use(holders, previous_, interval_ns, next)) {
    GpuProcess p;
    p.pid = use.pid;
    p.card = drm_card_name(use.driver, use.pdev, described_pdev_, described_name_);
    p.busy = use.busy;
    p.engines = std::move(use.engines);
    p.memory = use.memory;
    out.push_back(std::move(p));
  }
  // Only this reading's state carries on, so a process that has gone is forgotten.
  previous_ = std::move(next);
  return out;
}

std::vector<GpuProcess> GpuProcessCollector::collect(const SysRoot& root, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // The NVML context and its last-seen times survive a root change; everything read from the old
  // root is cleared.
  if (root.dir() != root_.dir()) {
    root_ = root;
    last_reading_.reset();
    last_answer_.clear();
    previous_.clear();
    quiet_until_.clear();
    node_pdev_.clear();
    described_known_ = false;
    described_pdev_.reset();
    described_name_.reset();
  }
  // The now >= check makes a time earlier than the previous reading take a fresh one. Example:
  // previous reading at 0 ms; a call at 300 ms returns the same list, one at 600 ms reads again.
  if (last_reading_ && now >= *last_reading_ && now - *last_reading_ < kReuseWithin) {
    return last_answer_;
  }
  bool drm = has_drm_card();
  // Opened before read_drm, which checks nvml_ to drop nvidia-drm holders, and before read_nvml,
  // which reads nothing without it.
  nvml_context(now);
  std::vector<GpuProcess> out;
  if (drm) out = read_drm(now);
  for (auto& p : read_nvml()) out.push_back(std::move(p));
  // A pid can appear once per card, so ties are broken by card name.
  std::sort(out.begin(), out.end(), [](const GpuProcess& a, const GpuProcess& b) {
    if (a.pid != b.pid) return a.pid < b.pid;
    return a.card < b.card;
  });
  last_reading_ = now;
  last_answer_ = out;
  return out;
}

}  // namespace qv
