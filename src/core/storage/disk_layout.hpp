#pragma once
// Grouping the block devices of /proc/partitions into disks and their partitions, as sysfs
// describes them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/disk.hpp"
#include "system/sysroot.hpp"

namespace qv {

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

}  // namespace qv
