#pragma once
// The disks as get_disks answers them: every block device of /proc/partitions grouped into disks
// and their partitions, with one-second read and write speeds, byte totals since boot, and the file
// system mounted from each partition.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/mounts.hpp"
#include "system/json.hpp"
#include "system/sysroot.hpp"

namespace qv {

struct Partition {
  std::string name;
  uint64_t size = 0;  // bytes: /proc/partitions' blocks of 1,024 bytes
  std::optional<uint64_t> available_space;
  std::optional<uint64_t> total_space;
  std::optional<uint64_t> used_space;
  std::optional<std::string> file_system;
  std::optional<std::string> mount_point;
};

struct Disk {
  std::string name;
  uint64_t size = 0;  // bytes: /proc/partitions' blocks of 1,024 bytes
  std::vector<Partition> partitions;
  uint64_t read_speed = 0;  // bytes per second over the window
  uint64_t write_speed = 0;
  uint64_t total_read = 0;  // bytes since boot
  uint64_t total_write = 0;
};

Json to_json(const Partition& p);
Json to_json(const Disk& d);

struct SectorCounts {
  uint64_t read = 0;     // sectors of 512 bytes read since boot
  uint64_t written = 0;  // sectors written
};
using DiskStats = std::map<std::string, SectorCounts, std::less<>>;

// Indexes /proc/diskstats by device name:
//    8       0 sda 12345 678 2469134 9012 3456 789 1234567 8901 0 12345 21913
// field 5 is sectors read and field 9 sectors written (counting from 0). Nothing, with `error`
// set, when a line has too few fields or a number does not parse.
std::optional<DiskStats> parse_diskstats(std::string_view text, std::string& error);

// Bytes per second over the one-second window from two readings of a sector counter; 0 when
// the counter did not grow.
uint64_t disk_bytes_per_second(uint64_t sectors_before, uint64_t sectors_after);
// The speed as the answer writes it: KiB per second rounded half away from zero to one decimal,
// no unit ("0.0", "0.3" for 256 bytes, "1024.0").
std::string disk_speed_text(uint64_t bytes_per_second);

// Fills the speeds and totals of every disk found in both readings.
void apply_disk_stats(std::vector<Disk>& disks, const DiskStats& first, const DiskStats& second);

// Gives each partition the first mounted file system, in table order, whose source is
// /dev/<name> or a link that resolves to it. A disk without partitions whose own device is
// mounted that way gets one partition describing itself (its name and size, the mount's
// fields). `resolve` maps a /dev path to what it names.
void apply_mounts(std::vector<Disk>& disks, const std::vector<MountedFileSystem>& mounts,
                  const std::function<std::string(std::string_view)>& resolve);

// Reads /proc/diskstats under the root and indexes it; nothing, with `error` set to "Failed to
// read /proc/diskstats: " and the reason or to the parse error, when that fails.
std::optional<DiskStats> read_diskstats(const SysRoot& root, std::string& error);

}  // namespace qv
