#pragma once
// The graphics card use of one DRM client, from the `drm-*` lines the kernel writes into
// /proc/<pid>/fdinfo/<fd> for a descriptor of a DRM device (the drm-usage-stats format that
// amdgpu, i915, xe, msm, panfrost and v3d follow), and the busy shares between two readings:
//
//   drm-driver:     amdgpu
//   drm-pdev:       0000:0a:00.0
//   drm-client-id:  42
//   drm-engine-gfx: 1234567890 ns
//   drm-engine-capacity-vcs: 2
//   drm-cycles-rcs: 28257900          (xe: busy GPU cycles ...
//   drm-total-cycles-rcs: 7655183225  ... and the cycles that passed)
//   drm-memory-vram: 2048 KiB         (older form of the resident size)
//   drm-total-vram0: 8192 KiB
//   drm-resident-vram0: 4096 KiB
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One engine's counters; each is absent when the driver does not write it.
struct DrmEngineCounters {
  std::optional<uint64_t> ns;            // drm-engine-<name>: busy nanoseconds
  std::optional<uint64_t> cycles;        // drm-cycles-<name>: busy cycles (xe)
  std::optional<uint64_t> total_cycles;  // drm-total-cycles-<name>: cycles that passed (xe)
  uint64_t capacity = 1;                 // drm-engine-capacity-<name>: engines of this class
};

// What one descriptor's fdinfo says. A DRM descriptor of a driver that writes none of these
// lines gives an empty reading (no driver, no client id, no engines, no memory).
struct DrmClientReading {
  std::string driver;
  std::string pdev;  // the PCI slot ("0000:0a:00.0"), or the platform device's name
  std::optional<uint64_t> client_id;
  std::map<std::string, DrmEngineCounters> engines;
  // Bytes per memory region: drm-resident-<region>, else drm-memory-<region>, else
  // drm-total-<region>.
  std::map<std::string, uint64_t> memory;
};

DrmClientReading parse_drm_fdinfo(std::string_view text);

// A value with its optional unit ("4096 KiB"): bytes, or nothing when it does not parse.
std::optional<uint64_t> parse_drm_memory_size(std::string_view value);

// The same client seen a moment later, its counters never below the earlier reading's: a
// counter that went backwards keeps the larger earlier value, so it neither counts as a huge
// increase now nor as a second increase later.
DrmClientReading keep_larger_counters(const DrmClientReading& earlier,
                                      const DrmClientReading& later);

// Each engine's busy share of the interval between two readings of one client, in percent of
// the engine class's capacity (0 to 100): the increase of its nanoseconds over `interval_ns`,
// or for xe the increase of its busy cycles over the increase of its total cycles. Engines
// without counters in both readings are left out.
std::map<std::string, double> drm_engine_busy(const DrmClientReading& earlier,
                                              const DrmClientReading& later, uint64_t interval_ns);

// One descriptor of a DRM device held by a process, with what its fdinfo says; `pdev` is filled
// from the device node when the fdinfo does not give it.
struct DrmHolder {
  int32_t pid = 0;
  DrmClientReading reading;
};

// How a client is known across descriptors and processes: its device and its client id.
struct DrmClientKey {
  std::string pdev;
  uint64_t id = 0;
  auto operator<=>(const DrmClientKey&) const = default;
};
using DrmPreviousReadings = std::map<DrmClientKey, DrmClientReading>;

// One process's use of one device, its clients summed.
struct DrmProcessUse {
  int32_t pid = 0;
  std::string pdev;
  std::string driver;
  std::optional<double> busy;             // percent; absent without counters or earlier reading
  std::map<std::string, double> engines;  // percent per engine
  std::optional<uint64_t> memory;         // bytes over every region; absent when not given
};

// The use per (process, device) now. Each client counts once, for the lowest process id that
// holds it, however many descriptors and processes share it. `previous` holds the readings of
// an earlier instant `interval_ns` before (empty on the first call); `next` receives the
// readings to keep for the next call (the clients of now, counters never going backwards).
// Sorted by process id, then device.
std::vector<DrmProcessUse> drm_process_use(const std::vector<DrmHolder>& holders,
                                           const DrmPreviousReadings& previous,
                                           uint64_t interval_ns, DrmPreviousReadings& next);

}  // namespace qv
