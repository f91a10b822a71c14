// /proc/partitions grouped into disks, then matched with the mount table's devices, which are
// followed through the links of an encrypted laptop's /dev (a fixture machine). The input is the
// partitions text, then optionally a NUL and the mount table.
#include <filesystem>

#include "fuzz_support.hpp"
#include "storage/disk_layout.hpp"
#include "system/json_write.hpp"
#include "system/sysroot_links.hpp"

namespace {

// A stand-in for sysfs that needs no files: "nvme0n1p2" and "sda1" are partitions of
// "nvme0n1" and "sda", names starting with "x" are unknown to it, the rest are disks.
qv::BlockDevice describe(std::string_view name) {
  using Kind = qv::BlockDevice::Kind;
  if (name.starts_with("x")) return {};
  size_t end = name.find_last_not_of("0123456789");
  if (end == std::string_view::npos || end + 1 == name.size()) return {Kind::Disk, {}};
  std::string_view disk = name.substr(0, end + 1);
  if (disk.size() > 1 && disk.back() == 'p') disk.remove_suffix(1);
  return {Kind::Partition, std::string(disk)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qv;
  static const SysRoot laptop(std::filesystem::path(__FILE__).parent_path() /
                              "../fixtures/disks-nvme-luks-lvm");
  auto pieces = fuzz::split_at_nul(fuzz::as_text(data, size));
  std::vector<Disk> disks = group_partitions(pieces[0], describe);

  std::vector<MountedFileSystem> mounts;
  if (pieces.size() > 1) mounts = parse_mount_table(pieces[1]);
  for (auto& m : mounts) {
    m.total_bytes = 1000;
    m.available_bytes = 400;
  }
  apply_mounts(disks, mounts, [](std::string_view path) {
    std::string resolved = resolve_in_root(laptop, path);
    fuzz::require(resolved.starts_with("/"), "a resolved path is absolute");
    fuzz::require(resolved.find("/../") == std::string::npos && !resolved.ends_with("/.."),
                  "a resolved path stays in the root");
    return resolved;
  });
  for (const Disk& d : disks) {
    fuzz::require(!to_json_text(to_json(d)).empty(), "the disk writes as JSON");
  }
  return 0;
}
