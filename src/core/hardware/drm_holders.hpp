#pragma once
// Finding the processes' descriptors of DRM devices under the root: each process's fd folder
// listed through the /proc handle, each link read, and the fdinfo of every descriptor that is a
// DRM device. A process holding none is looked at again only after a pause, so a machine of
// thousands of processes and descriptors costs little per call.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "hardware/drm_fdinfo.hpp"
#include "processes/process_dirs.hpp"
#include "system/sysroot.hpp"

namespace qv {

// Seconds before a process seen without a DRM descriptor is listed again.
inline constexpr double kDrmQuietRecheckSeconds = 5.0;

// True when a descriptor's link target names a DRM device node ("/dev/dri/renderD128",
// "/dev/dri/card0"). The node's name is written to `node` ("renderD128").
bool is_drm_node_path(std::string_view target, std::string& node);

// Reads the DRM holders of every process under the root. `quiet_until` keeps, per process id,
// the time (on the caller's clock `now_s`) before which a process that held no DRM descriptor is
// skipped; ids no longer listed are dropped from it. `node_pdev` maps a device node's name to
// its device ("renderD128" -> "0000:0a:00.0", through /sys/class/drm/<node>/device) for
// descriptors whose fdinfo names none; it is filled as nodes are met.
//
// A descriptor is a DRM device when its link points under /dev/dri/. Other targets under /dev
// are checked with stat (a character device of major 226); stat alone cannot tell under a
// fixture root, whose links name the real machine's /dev.
std::vector<DrmHolder> read_drm_holders(const SysRoot& root, const sysinfo::ProcFs& proc,
                                        double now_s,
                                        std::unordered_map<int32_t, double>& quiet_until,
                                        std::map<std::string, std::string>& node_pdev);

// The device ("0000:0a:00.0") of /sys/class/drm/<entry>/device, or empty when it has none.
std::string drm_entry_device(const SysRoot& root, const std::string& entry);

}  // namespace qv
