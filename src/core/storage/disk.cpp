/*
 * Computes disk speeds and totals from /proc/diskstats counters, adds usage from mounted file
 * systems, and builds each disk's JSON form. read_diskstats reads the file and parse_diskstats
 * maps each device name to its sector counts. apply_disk_stats compares two such snapshots, and
 * apply_mounts fills partition usage through a caller-supplied path resolver.
 */
#include "storage/disk.hpp"

#include <cmath>

#include "system/sysroot_links.hpp"
#include "system/text.hpp"

namespace qv {

Json to_json(const Partition& p) {
  Json j = Json::object();
  j["name"] = p.name;
  j["size"] = p.size;
  j["available_space"] = or_null(p.available_space);
  j["total_space"] = or_null(p.total_space);
  j["used_space"] = or_null(p.used_space);
  j["file_system"] = or_null(p.file_system);
  j["mount_point"] = or_null(p.mount_point);
  return j;
}

Json to_json(const Disk& d) {
  Json j = Json::object();
  j["name"] = d.name;
  j["size"] = d.size;
  j["partitions"] = Json::array();
  for (const auto& p : d.partitions) j["partitions"].push_back(to_json(p));
  // Speeds leave as KiB/s text with one decimal, while totals stay plain byte counts.
  j["read_speed"] = disk_speed_text(d.read_speed);
  j["write_speed"] = disk_speed_text(d.write_speed);
  j["total_read"] = d.total_read;
  j["total_write"] = d.total_write;
  return j;
}

// Words 2, 5 and 9 of each line are the device name, sectors read and sectors written. A repeated
// name keeps its last line, and empty text gives an empty map. Errors name the line counting from
// 1.
std::optional<DiskStats> parse_diskstats(std::string_view text, std::string& error) {
  DiskStats stats;
  size_t number = 0;
  for (auto line : split_lines(text)) {
    ++number;
    auto words = split_words(line);
    std::string where = "/proc/diskstats line " + std::to_string(number) + ": ";
    if (words.size() < 10) {
      error = where + "expected at least 10 fields, found " + std::to_string(words.size());
      return std::nullopt;
    }
    auto read = parse_u64(words[5]);
    auto written = parse_u64(words[9]);
    if (!read.value || !written.value) {
      // When both numbers are bad, the sectors-read error is reported.
      error = where + (read.value ? written.error : read.error);
      return std::nullopt;
    }
    stats.insert_or_assign(std::string(words[2]), SectorCounts{*read.value, *written.value});
  }
  return stats;
}

uint64_t disk_bytes_per_second(uint64_t sectors_before, uint64_t sectors_after) {
  // A counter that stays put or goes backwards gives 0 instead of wrapping; for example 100 to 108
  // sectors is 8 × 512 = 4096 bytes.
  return sectors_after > sectors_before ? (sectors_after - sectors_before) * 512 : 0;
}

std::string disk_speed_text(uint64_t bytes_per_second) {
  double kib = static_cast<double>(bytes_per_second) / 1024.0;
  // Rounds to a tenth of a KiB; for example 1000 bytes is 0.9765625 KiB, times 10 is 9.77, which
  // rounds to 10, giving 1.0.
  return fixed(std::round(kib * 10.0) / 10.0, 1);
}

void apply_disk_stats(std::vector<Disk>& disks, const DiskStats& first, const DiskStats& second) {
  for (auto& d : disks) {
    auto a = first.find(d.name);
    auto b = second.find(d.name);
    // A disk absent from either snapshot keeps the speed and total values it already had.
    if (a == first.end() || b == second.end()) continue;
    d.read_speed = disk_bytes_per_second(a->second.read, b->second.read);
    d.write_speed = disk_bytes_per_second(a->second.written, b->second.written);
    // Totals come from the later snapshot, converted from 512-byte sectors to bytes.
    d.total_read = b->second.read * 512;
    d.total_write = b->second.written * 512;
  }
}

void apply_mounts(std::vector<Disk>& disks, const std::vector<MountedFileSystem>& mounts,
                  const std::function<std::string(std::string_view)>& resolve) {
  // Only file systems mounted from a device, with known sizes, can belong to a device here.
  struct Candidate {
    const MountedFileSystem* mount;
    std::string resolved;
  };
  std::vector<Candidate> candidates;
  for (const auto& m : mounts) {
    if (!m.device.starts_with("/dev/") || !m.total_bytes || !m.available_bytes) continue;
    // Each mount's device is resolved once here, not again for every disk lookup.
    candidates.push_back({&m, resolve(m.device)});
  }
  // The first file system in table order mounted from /dev/<name> or a link resolving to it.
  auto mounted_from = [&](const std::string& name) -> const MountedFileSystem* {
    std::string node = "/dev/" + name;
    std::string resolved = resolve(node);
    for (const auto& c : candidates) {
      // Matches either the literal device path or the same resolved target, so a mount through a
      // link still counts.
      if (c.mount->device == node || c.resolved == resolved) return c.mount;
    }
    return nullptr;
  };
  auto fill = [](Partition& p, const MountedFileSystem& m) {
    uint64_t total = *m.total_bytes;
    uint64_t available = *m.available_bytes;
    p.total_space = total;
    p.available_space = available;
    // Used space is clamped to 0 when the reported free space exceeds the total.
    p.used_space = total > available ? total - available : 0;
    p.file_system = m.file_system;
    p.mount_point = m.mount_point;
  };
  for (auto& d : disks) {
    if (d.partitions.empty()) {
      // A file system on the whole device (a device-mapper volume, a disk formatted whole):
      // the disk is listed once more as its own partition, so its usage is shown.
      if (const auto* m = mounted_from(d.name)) {
        // The usage fields start empty and fill sets them from the mount.
        Partition whole{d.name, d.size, {}, {}, {}, {}, {}};
        fill(whole, *m);
        d.partitions.push_back(std::move(whole));
      }
      continue;
    }
    for (auto& p : d.partitions) {
      // Partitions with no matching mount are left unchanged.
      if (const auto* m = mounted_from(p.name)) fill(p, *m);
    }
  }
}

std::optional<DiskStats> read_diskstats(const SysRoot& root, std::string& error) {
  std::string why;
  auto text = root.read("/proc/diskstats", &why);
  if (!text) {
    error = "Failed to read /proc/diskstats: " + why;
    return std::nullopt;
  }
  return parse_diskstats(*text, error);
}

}  // namespace qv
