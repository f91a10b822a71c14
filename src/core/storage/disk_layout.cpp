// Grouping the block devices of /proc/partitions into disks and their partitions.
#include <cstdint>
#include <filesystem>
#include <iostream>

#include "storage/disk.hpp"
#include "system/sysroot_links.hpp"
#include "system/text.hpp"

namespace qv {

BlockDevice describe_block_device(const SysRoot& root, std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
    return {};
  }
  // /sys/class/block/sda1 -> ../../devices/pci0000:00/.../block/sda/sda1
  std::string device = resolve_in_root(root, "/sys/class/block/" + std::string(name));
  std::error_code ec;
  if (!std::filesystem::exists(root.path(device), ec)) return {};
  if (!std::filesystem::exists(root.path(device + "/partition"), ec)) {
    return {BlockDevice::Kind::Disk, {}};
  }
  std::filesystem::path parent = std::filesystem::path(device).parent_path();
  return {BlockDevice::Kind::Partition, parent.filename().string()};
}

std::vector<Disk> group_partitions(std::string_view text, const BlockLookup& lookup) {
  std::vector<Disk> disks;
  constexpr size_t none = SIZE_MAX;
  size_t current = none;  // index of the disk the previous line belonged to
  // The header line and the blank line after it.
  for (int skip = 0; skip < 2 && !text.empty(); ++skip) {
    size_t end = text.find('\n');
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  for (auto line : split_lines(text)) {
    auto words = split_words(line);
    if (words.size() < 4) continue;
    std::string name(words[3]);
    uint64_t size = to_u64(words[2]).value_or(0) * 1024;  // blocks of 1,024 bytes
    if (current != none && name == disks[current].name) continue;  // a repeated line adds nothing

    BlockDevice what = lookup(name);
    size_t owner = none;
    if (what.kind == BlockDevice::Kind::Partition) {
      for (size_t i = disks.size(); i-- > 0;) {
        if (disks[i].name == what.disk) {
          owner = i;
          break;
        }
      }
    } else if (what.kind == BlockDevice::Kind::Undescribed && current != none &&
               name.starts_with(disks[current].name)) {
      owner = current;
    }
    if (owner != none) {
      disks[owner].partitions.push_back({name, size, {}, {}, {}, {}, {}});
      current = owner;
    } else {
      // A disk, or a partition whose disk is not listed: shown as a disk so it is not lost.
      disks.push_back({name, size, {}, "0.0", "0.0", 0, 0});
      current = disks.size() - 1;
    }
  }
  return disks;
}

std::vector<Disk> get_disk_partition_info(const SysRoot& root) {
  auto text = root.read("/proc/partitions");
  if (!text) {
    std::cerr << "Failed to open /proc/partitions.\n";
    return {};
  }
  return group_partitions(
      *text, [&root](std::string_view name) { return describe_block_device(root, name); });
}

}  // namespace qv
