#pragma once
// The mounted file systems, from the mount table /proc/mounts, in mount-table order, with the
// sizes of the file systems mounted from block devices.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/sysroot.hpp"

namespace qv {

struct MountedFileSystem {
  std::string device;       // the source as written in the table, for example /dev/sda1
  std::string file_system;  // for example ext4
  std::string mount_point;
  // Only for sources under /dev/ whose file system could be queried.
  std::optional<uint64_t> total_bytes;
  std::optional<uint64_t> available_bytes;  // available to unprivileged users
};

// Parses the mount table. Each line is "source mount-point type options dump pass"; the kernel
// writes space, tab, line feed and backslash inside a field as \040, \011, \012 and \134.
// Octal escapes are decoded and text that is then not valid UTF-8 gets U+FFFD. Sizes are left
// empty. Lines with fewer than three fields are skipped.
std::vector<MountedFileSystem> parse_mount_table(std::string_view text);

// Reads the mount table under the root and asks the file system (statvfs) at each mount point,
// re-rooted, for its sizes when the source is a /dev/ device. An unreadable table gives an
// empty list.
std::vector<MountedFileSystem> read_mounted_file_systems(const SysRoot& root);

}  // namespace qv
