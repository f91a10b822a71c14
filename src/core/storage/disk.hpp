#pragma once
// get_disks: every block device of /proc/partitions grouped into disks and their partitions,
// with one-second read and write speeds, byte totals since boot, and the file system mounted
// from each partition.
#include <asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/command.hpp"
#include "storage/mounts.hpp"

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
  std::string read_speed = "0.0";  // KiB/s with one decimal
  std::string write_speed = "0.0";
  uint64_t total_read = 0;  // bytes since boot
  uint64_t total_write = 0;
};

Json to_json(const Partition& p);
Json to_json(const Disk& d);

// ---- grouping (disk_layout.cpp)

// What sysfs says about one block device of /proc/partitions.
struct BlockDevice {
  enum class Kind { Undescribed, Disk, Partition };
  Kind kind = Kind::Undescribed;
  std::string disk;  // for a partition: the disk it belongs to
};
using BlockLookup = std::function<BlockDevice(std::string_view name)>;

// /sys/class/block/<name>: a partition when it has a `partition` file, belonging to the disk
// whose directory holds it; a disk otherwise; undescribed when the entry is missing.
BlockDevice describe_block_device(const SysRoot& root, std::string_view name);

// Groups the text of /proc/partitions:
//   major minor  #blocks  name
//
//      8        0  500107608 sda
//      8        1     524288 sda1
// A device sysfs calls a partition goes under its disk; a device it calls a disk starts a new
// disk. Only for a device sysfs does not describe, a name starting with the current disk's name
// makes it a partition of that disk.
std::vector<Disk> group_partitions(std::string_view partitions_text, const BlockLookup& lookup);

// Reads /proc/partitions and sysfs under the root. When the file cannot be opened, writes
// "Failed to open /proc/partitions." to standard error and gives an empty list.
std::vector<Disk> get_disk_partition_info(const SysRoot& root);

// ---- speeds and mounts (disk.cpp)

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

// KiB per second over the one-second window from two readings of a sector counter, rounded
// half away from zero to one decimal; "0.0" when the counter did not grow.
std::string disk_speed_text(uint64_t sectors_before, uint64_t sectors_after);

// Fills the speeds and totals of every disk found in both readings.
void apply_disk_stats(std::vector<Disk>& disks, const DiskStats& first, const DiskStats& second);

// Gives each partition the first mounted file system, in table order, whose source is
// /dev/<name> or a link that resolves to it. A disk without partitions whose own device is
// mounted that way gets one partition describing itself (its name and size, the mount's
// fields). `resolve` maps a /dev path to what it names.
void apply_mounts(std::vector<Disk>& disks, const std::vector<MountedFileSystem>& mounts,
                  const std::function<std::string(std::string_view)>& resolve);

asio::awaitable<Outcome> get_disks(Json arg, CommandEnv env);

}  // namespace qv
