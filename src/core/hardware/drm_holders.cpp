/*
 * Scans each process's fd folder under /proc for descriptors of DRM devices and reads their
 * fdinfo. When the fdinfo names no device, it fills the device address from sysfs. Two
 * caller-owned maps carry state between calls. `quiet_until` skips processes recently found
 * without DRM descriptors, and `node_pdev` caches node-to-device lookups. The holders returned are
 * what drm_process_use consumes.
 */
#include "hardware/drm_holders.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "system/sysroot_links.hpp"
#include "system/text.hpp"

namespace qv {

namespace {

constexpr unsigned kDrmMajor = 226;

// Closes a directory stream on every way out.
struct DirCloser {
  DIR* dir;
  // closedir also closes the descriptor beneath the stream; a null stream means fdopendir failed
  // and the caller closes the raw descriptor itself.
  ~DirCloser() {
    if (dir != nullptr) ::closedir(dir);
  }
};

bool is_drm_character_device(int proc_dir, const std::string& fd_path) {
  struct stat st {};
  // Flags 0 make fstatat follow the /proc fd link to the opened file, so mode and rdev are the
  // device's, not the link's.
  if (::fstatat(proc_dir, fd_path.c_str(), &st, 0) != 0) return false;
  return S_ISCHR(st.st_mode) && ::major(st.st_rdev) == kDrmMajor;
}

// The DRM descriptors of one process: false when its fd folder cannot be opened (it ended, or
// belongs to another user).
bool read_process(const SysRoot& root, const sysinfo::ProcFs& proc, const std::string& pid,
                  int32_t id, std::vector<DrmHolder>& out,
                  std::map<std::string, std::string>& node_pdev) {
  const std::string fd_dir = pid + "/fd";
  // Opened relative to the /proc handle, so the pid list and its descriptors come from the same
  // root.
  int dir_fd = ::openat(proc.fd(), fd_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return false;
  DirCloser dir{::fdopendir(dir_fd)};
  if (dir.dir == nullptr) {
    ::close(dir_fd);
    return false;
  }
  std::string node, text;
  char target[256];
  while (dirent* entry = ::readdir(dir.dir)) {
    if (entry->d_name[0] == '.') continue;
    // One byte of the buffer is held back; readlinkat writes no terminator, so `n` alone delimits
    // the target, and longer targets are cut to 255 bytes.
    ssize_t n = ::readlinkat(dir_fd, entry->d_name, target, sizeof target - 1);
    if (n <= 0) continue;
    std::string_view link(target, static_cast<size_t>(n));
    if (!link.starts_with("/dev/")) continue;  // sockets, pipes, files: the usual descriptors
    // A /dev target outside /dev/dri is kept only when stat shows a DRM character device; `node`
    // is then cleared so a name left from an earlier descriptor is not looked up.
    if (!is_drm_node_path(link, node)) {
      if (!is_drm_character_device(proc.fd(), fd_dir + "/" + entry->d_name)) continue;
      node.clear();
    }
    DrmHolder holder;
    holder.pid = id;
    const std::string info = pid + "/fdinfo/" + entry->d_name;
    // A descriptor whose fdinfo cannot be read still counts, with an empty reading.
    if (sysinfo::read_file_at(proc.fd(), info.c_str(), text)) {
      holder.reading = parse_drm_fdinfo(text);
    }
    // The fdinfo's own drm-pdev wins. The node name is only a fallback, looked up once per name
    // and cached in `node_pdev` across calls, empty results included.
    if (holder.reading.pdev.empty() && !node.empty()) {
      auto known = node_pdev.find(node);
      if (known == node_pdev.end()) {
        known = node_pdev.emplace(node, drm_entry_device(root, node)).first;
      }
      holder.reading.pdev = known->second;
    }
    out.push_back(std::move(holder));
  }
  return true;
}

}  // namespace

bool is_drm_node_path(std::string_view target, std::string& node) {
  constexpr std::string_view kDri = "/dev/dri/";
  if (!target.starts_with(kDri) || target.size() == kDri.size()) return false;
  auto name = target.substr(kDri.size());
  if (name.find('/') != std::string_view::npos) return false;  // by-path links are folders
  node = std::string(name);
  return true;
}

std::string drm_entry_device(const SysRoot& root, const std::string& entry) {
  // An empty name or one with a slash is refused, so the lookup stays one entry below
  // /sys/class/drm.
  if (entry.empty() || entry.find('/') != std::string::npos) return {};
  std::string device = resolve_in_root(root, "/sys/class/drm/" + entry + "/device");
  std::error_code ec;
  // A class entry whose device link is missing or dangling gives empty.
  if (!std::filesystem::exists(root.path(device), ec)) return {};
  auto slash = device.rfind('/');
  // The last component of the resolved path is the device's name, such as the PCI slot
  // "0000:0a:00.0".
  return slash == std::string::npos ? device : device.substr(slash + 1);
}

std::vector<DrmHolder> read_drm_holders(const SysRoot& root, const sysinfo::ProcFs& proc,
                                        double now_s,
                                        std::unordered_map<int32_t, double>& quiet_until,
                                        std::map<std::string, std::string>& node_pdev) {
  std::vector<DrmHolder> out;
  std::unordered_map<int32_t, double> still_quiet;
  for (const auto& pid : proc.pids()) {
    auto id = to_i32(pid);
    if (!id) continue;
    // A process still inside its quiet time is skipped, and its deadline is carried over
    // unchanged.
    if (auto quiet = quiet_until.find(*id); quiet != quiet_until.end() && quiet->second > now_s) {
      still_quiet.emplace(*id, quiet->second);
      continue;
    }
    size_t before = out.size();
    // An unreadable fd folder and a folder without DRM descriptors both start a new quiet time;
    // processes holding one are never entered, so they are read on every call.
    if (!read_process(root, proc, pid, *id, out, node_pdev) || out.size() == before) {
      still_quiet.emplace(*id, now_s + kDrmQuietRecheckSeconds);
    }
  }
  // Replacing the map drops ids that no longer appear under /proc, so it does not grow with exited
  // processes.
  quiet_until = std::move(still_quiet);
  return out;
}

}  // namespace qv
