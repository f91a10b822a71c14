// get_disks: grouping by what sysfs says, speeds from two diskstats readings, and the file
// system of each partition by exact device or by link. Fixture:
// fixtures/disks-sata-nvme-mmc-loop (SATA disk with sda1/sda2/sda10, NVMe, eMMC with boot
// areas, loop0/loop1/loop10, and sdb/sdb1 that sysfs does not describe).
#include "storage/disk.hpp"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <fstream>

#include "system/sysroot_links.hpp"
#include "test_support.hpp"

namespace {

const char* const kFixture = "disks-sata-nvme-mmc-loop";

std::string layout(const std::vector<qv::Disk>& disks) {
  std::string out;
  for (const auto& d : disks) {
    out += d.name + "(" + std::to_string(d.size) + ")[";
    for (const auto& p : d.partitions) out += p.name + "(" + std::to_string(p.size) + ")";
    out += "] ";
  }
  return out;
}

}  // namespace

TEST(DiskLayout, FollowsSysfsThenTheNamePrefix) {
  qv::SysRoot root(qvtest::fixture(kFixture));
  // loop10 is its own disk (sysfs has no `partition` file), the eMMC boot areas are disks,
  // sdb1 (not in sysfs) falls back to the name rule, "x12" blocks give 0, the short line is
  // skipped.
  EXPECT_EQ(layout(qv::get_disk_partition_info(root)),
            "sda(1024000)[sda1(524288)sda2(262144)sda10(131072)] "
            "nvme0n1(512000000)[nvme0n1p1(102400000)nvme0n1p2(409600000)] "
            "mmcblk0(3072000000)[mmcblk0p1(3072000000)] mmcblk0boot0(4194304)[] "
            "mmcblk0boot1(4194304)[] loop0(102400)[] loop1(102400)[] loop10(102400)[] "
            "sdb(2048000)[sdb1(0)] ");
}

TEST(DiskLayout, NameRuleWhenSysfsSaysNothing) {
  auto undescribed = [](std::string_view) { return qv::BlockDevice{}; };
  const std::string head = "major minor  #blocks  name\n\n";
  struct Case {
    const char* lines;
    const char* expected;
  };
  const Case cases[] = {
      {"8 0 1000 sda\n8 1 1 sda1\n8 2 2 sda2\n8 16 3 sdb\n8 17 4 sdb1\n",
       "sda(1024000)[sda1(1024)sda2(2048)] sdb(3072)[sdb1(4096)] "},
      {"7 0 1 loop0\n7 1 1 loop1\n7 10 1 loop10\n", "loop0(1024)[] loop1(1024)[loop10(1024)] "},
      {"8 0 1 sda\n8 0 1 sda\n", "sda(1024)[] "},  // a repeated disk line adds nothing
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(layout(qv::group_partitions(head + c.lines, undescribed)), c.expected) << c.lines;
  }
  // Only the two header lines are skipped, whatever they hold.
  EXPECT_EQ(layout(qv::group_partitions("8 0 1 sda\n8 1 1 sda1\n8 16 1 sdb\n", undescribed)),
            "sdb(1024)[] ");
}

TEST(DiskLayout, SysfsEntriesAreFollowedInsideTheRoot) {
  qv::SysRoot root(qvtest::fixture(kFixture));
  struct Case {
    const char* name;
    qv::BlockDevice::Kind kind;
    const char* disk;
  };
  using K = qv::BlockDevice::Kind;
  const Case cases[] = {{"sda", K::Disk, ""},
                        {"sda10", K::Partition, "sda"},
                        {"nvme0n1p2", K::Partition, "nvme0n1"},
                        {"mmcblk0boot0", K::Disk, ""},
                        {"loop10", K::Disk, ""},
                        {"sdb1", K::Undescribed, ""},
                        {"../block", K::Undescribed, ""}};
  for (const auto& c : cases) {
    auto got = qv::describe_block_device(root, c.name);
    EXPECT_EQ(got.kind, c.kind) << c.name;
    EXPECT_EQ(got.disk, c.disk) << c.name;
  }
}

TEST(DiskSpeed, FromTwoSamples) {
  struct Case {
    uint64_t before, after;
    const char* text;
  };
  const Case cases[] = {
      {1000, 3048, "1024.0"},  // 2048 sectors of 512 bytes in one second
      {1000, 1001, "0.5"},    {1000, 1000, "0.0"}, {1000, 999, "0.0"},  // counter reset
      {0, 3, "1.5"},          {0, 7, "3.5"},       {5, UINT64_C(4) << 40, "2199023255549.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::disk_speed_text(c.before, c.after), c.text) << c.before << " -> " << c.after;
  }
}

TEST(DiskStats, TotalsAreTheSecondSampleAndMissingDisksKeepZero) {
  std::vector<qv::Disk> disks(3);
  disks[0].name = "sda";
  disks[1].name = "sdb";
  disks[2].name = "sdc";
  qv::DiskStats first{{"sda", {100, 50}}, {"sdb", {10, 10}}};
  qv::DiskStats second{{"sda", {100, 52}}, {"sdb", {8, 9}}, {"sdc", {1, 1}}};
  qv::apply_disk_stats(disks, first, second);
  EXPECT_EQ(disks[0].read_speed, "0.0");
  EXPECT_EQ(disks[0].write_speed, "1.0");
  EXPECT_EQ(disks[0].total_read, 51200u);  // even with no reads in the window
  EXPECT_EQ(disks[0].total_write, 52u * 512);
  EXPECT_EQ(disks[1].read_speed, "0.0");  // counters went down
  EXPECT_EQ(disks[1].total_read, 8u * 512);
  EXPECT_EQ(disks[2].read_speed, "0.0");  // not in the first sample
  EXPECT_EQ(disks[2].total_read, 0u);
}

TEST(DiskStats, ParseErrorsNameTheLine) {
  std::string error;
  auto ok = qv::parse_diskstats("   8 0 sda 1 2 30 4 5 6 70 8 9 10 11\n", error);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->at("sda").read, 30u);
  EXPECT_EQ(ok->at("sda").written, 70u);
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"8 0 sda 1 2 3 4 5 6 7 8 9\n8 1 sda1 1 2 x 4 5 6 7 8 9\n",
       "/proc/diskstats line 2: invalid digit found in string"},
      {"8 0 sda 1 2 3 4 5 6\n", "/proc/diskstats line 1: expected at least 10 fields, found 9"},
      {"8 0 sda 1 2 3 4 5 6 99999999999999999999 8 9\n",
       "/proc/diskstats line 1: number too large to fit in target type"},
  };
  for (const auto& c : cases) {
    error.clear();
    EXPECT_FALSE(qv::parse_diskstats(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

TEST(DiskMounts, ExactDeviceOrLinkNeverAPrefix) {
  qv::SysRoot root(qvtest::fixture(kFixture));
  auto disks = qv::get_disk_partition_info(root);
  auto mounts = qv::read_mounted_file_systems(root);
  qv::apply_mounts(disks, mounts,
                   [&root](std::string_view p) { return qv::resolve_in_root(root, p); });
  struct statvfs st {};
  ASSERT_EQ(::statvfs(qvtest::fixture(kFixture).c_str(), &st), 0);
  const uint64_t total = uint64_t{st.f_blocks} * st.f_frsize;

  std::map<std::string, qv::Partition> by_name;
  for (const auto& d : disks)
    for (const auto& p : d.partitions) by_name[p.name] = p;
  struct Case {
    const char* partition;
    const char* mount_point;  // nullptr: unmounted, all five fields null
    const char* file_system;
  };
  const Case cases[] = {
      {"sda1", "/", "ext4"},               // first of its two mounts
      {"sda2", "/media/my disk", "vfat"},  // \040 decoded, statvfs under the root
      {"sda10", nullptr, nullptr},         // /dev/sda1 is not sda10's device
      {"nvme0n1p2", "/home", "xfs"},       // through /dev/disk/by-uuid/…
      {"nvme0n1p1", nullptr, nullptr},
      {"mmcblk0p1", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto& p = by_name.at(c.partition);
    if (c.mount_point == nullptr) {
      EXPECT_FALSE(p.mount_point || p.file_system || p.total_space || p.available_space ||
                   p.used_space)
          << c.partition;
      continue;
    }
    EXPECT_EQ(p.mount_point, c.mount_point) << c.partition;
    EXPECT_EQ(p.file_system, c.file_system) << c.partition;
    ASSERT_TRUE(p.total_space && p.available_space && p.used_space) << c.partition;
    EXPECT_EQ(*p.total_space, total) << c.partition;  // the fixture's own file system
    EXPECT_EQ(*p.used_space, *p.total_space - *p.available_space) << c.partition;
  }
}

TEST(GetDisks, AnswersTheFixtureMachine) {
  auto reply = qvtest::call("get_disks", qv::Json::object(), qvtest::fixture(kFixture));
  ASSERT_TRUE(reply.ok) << reply.value;
  ASSERT_EQ(reply.value.size(), 9u);
  const auto& sda = reply.value[0];
  std::vector<std::string> keys;
  for (auto& [k, v] : sda.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "size", "partitions", "read_speed",
                                            "write_speed", "total_read", "total_write"}));
  EXPECT_EQ(sda["read_speed"], "0.0");  // the fixture does not change during the second
  EXPECT_EQ(sda["total_read"], 2048u * 512);
  EXPECT_EQ(sda["total_write"], 1000u * 512);
  EXPECT_EQ(sda["partitions"][0]["mount_point"], "/");
  EXPECT_TRUE(sda["partitions"][2]["file_system"].is_null());
  EXPECT_EQ(reply.value[8]["name"], "sdb");  // no statistics: zeros
  EXPECT_EQ(reply.value[8]["total_read"], 0u);
}

TEST(GetDisks, MissingFilesGiveAnEmptyListOrAnError) {
  qvtest::ScratchDir dir;
  std::filesystem::create_directories(dir.path / "proc");
  // No /proc/diskstats: an error text naming the file, not an empty list.
  auto reply = qvtest::call("get_disks", qv::Json::object(), dir.path);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value, "Failed to read /proc/diskstats: No such file or directory");
  // No /proc/partitions: one line on standard error and an empty list.
  std::ofstream(dir.path / "proc/diskstats") << "8 0 sda 1 2 3 4 5 6 7 8 9\n";
  testing::internal::CaptureStderr();
  reply = qvtest::call("get_disks", qv::Json::object(), dir.path);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to open /proc/partitions.\n");
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.value, qv::Json::array());
}
