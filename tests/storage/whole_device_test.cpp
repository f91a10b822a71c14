// File systems made on a whole device rather than on a partition. Fixture:
// fixtures/disks-nvme-luks-lvm (an NVMe disk whose third partition holds a LUKS volume, dm-0,
// carrying LVM volumes vg-root (dm-1, mounted at / through /dev/mapper), vg-swap (dm-2, not
// mounted) and vg-home (dm-3, mounted at /home through /dev/disk/by-uuid)).
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "storage/disk.hpp"
#include "test_support.hpp"

namespace {

TEST(WholeDevice, MountedVolumesDescribeThemselvesAsTheirPartition) {
  const auto root = qvtest::fixture("disks-nvme-luks-lvm");
  auto reply = qvtest::call("get_disks", qv::Json::object(), root);
  ASSERT_TRUE(reply.ok) << reply.value;
  struct statvfs st {};
  ASSERT_EQ(::statvfs(root.c_str(), &st), 0);
  const uint64_t total = uint64_t{st.f_blocks} * st.f_frsize;

  struct Row {
    const char* disk;
    const char* partition;    // nullptr: the disk has no partition entry
    const char* mount_point;  // nullptr: not mounted
    const char* file_system;
  };
  const Row rows[] = {
      {"nvme0n1", "nvme0n1p1", "/boot/efi", "vfat"},
      {"nvme0n1", "nvme0n1p2", "/boot", "ext4"},
      {"nvme0n1", "nvme0n1p3", nullptr, nullptr},  // the LUKS container's partition
      {"dm-0", nullptr, nullptr, nullptr},         // the opened LUKS volume: LVM, not mounted
      {"dm-1", "dm-1", "/", "ext4"},               // /dev/mapper/vg-root -> ../dm-1
      {"dm-2", nullptr, nullptr, nullptr},         // swap: not in the mount table
      {"dm-3", "dm-3", "/home", "ext4"},           // /dev/disk/by-uuid/8d1e… -> ../../dm-3
  };
  std::vector<std::string> got, want;
  for (const auto& d : reply.value) {
    std::string disk = d["name"];
    if (d["partitions"].empty()) got.push_back(disk + ": -");
    for (const auto& p : d["partitions"]) {
      std::string line = disk + ": " + p["name"].get<std::string>();
      if (!p["mount_point"].is_null()) {
        line +=
            " " + p["mount_point"].get<std::string>() + " " + p["file_system"].get<std::string>();
        EXPECT_EQ(p["total_space"], total) << line;  // statvfs of the fixture's own folder
        EXPECT_EQ(p["used_space"].get<uint64_t>() + p["available_space"].get<uint64_t>(),
                  p["total_space"].get<uint64_t>())
            << line;
      } else {
        EXPECT_TRUE(p["file_system"].is_null() && p["total_space"].is_null()) << line;
      }
      // A whole-device entry carries the disk's own size.
      if (p["name"] == d["name"]) {
        EXPECT_EQ(p["size"], d["size"]) << line;
      }
      got.push_back(line);
    }
  }
  for (const auto& r : rows) {
    std::string line = std::string(r.disk) + ": " + (r.partition ? r.partition : "-");
    if (r.mount_point) line += std::string(" ") + r.mount_point + " " + r.file_system;
    want.push_back(line);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(reply.value[2]["size"],
            uint64_t{104857600} * 1024);  // dm-1's blocks in /proc/partitions
}

TEST(WholeDevice, ADiskWithPartitionsIsUnchangedEvenIfItsOwnDeviceIsMounted) {
  std::vector<qv::Disk> disks(2);
  disks[0].name = "sda";
  disks[0].size = 1000;
  disks[0].partitions.push_back({"sda1", 500, {}, {}, {}, {}, {}});
  disks[1].name = "sdb";  // a whole-disk file system mounted twice: the first mount is taken
  disks[1].size = 2000;
  std::vector<qv::MountedFileSystem> mounts = {
      {"/dev/sda", "iso9660", "/mnt/a", 100, 0},
      {"/dev/sdb", "ext4", "/mnt/b", 300, 100},
      {"/dev/sdb", "ext4", "/mnt/c", 300, 100},
      {"/dev/sdb1", "ext4", "/mnt/d", 300, 100},  // not sdb: no prefix matching
  };
  qv::apply_mounts(disks, mounts, [](std::string_view p) { return std::string(p); });
  ASSERT_EQ(disks[0].partitions.size(), 1u);
  EXPECT_EQ(disks[0].partitions[0].name, "sda1");
  EXPECT_FALSE(disks[0].partitions[0].mount_point);
  ASSERT_EQ(disks[1].partitions.size(), 1u);
  const auto& self = disks[1].partitions[0];
  EXPECT_EQ(self.name, "sdb");
  EXPECT_EQ(self.size, 2000u);
  EXPECT_EQ(self.mount_point, "/mnt/b");
  EXPECT_EQ(self.used_space, 200u);
}

}  // namespace
