// The disk and network commands against the system's own tools on the machine running the
// tests: lsblk and df for the block devices and file systems, the network class counters.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "network/interfaces.hpp"
#include "storage/mounts.hpp"
#include "system/text.hpp"
#include "test_support.hpp"

namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

struct DfLine {
  std::string fstype, target;
  uint64_t size = 0, avail = 0;
};

std::optional<DfLine> df(const std::string& mount_point) {
  const std::string out =
      run("df -B1 --output=fstype,size,avail,target '" + mount_point + "' 2>/dev/null");
  auto lines = qv::split_lines(out);
  if (lines.size() < 2) return std::nullopt;
  auto w = qv::split_words(lines[1]);
  if (w.size() < 4) return std::nullopt;
  DfLine d{std::string(w[0]), std::string(w[3]), qv::to_u64(w[1]).value_or(0),
           qv::to_u64(w[2]).value_or(0)};
  return d;
}

uint64_t sum_counters(const char* counter) {
  auto list = qv::NetworkInterfaces::read(qv::SysRoot("/"));
  uint64_t sum = 0;
  for (const auto& [name, c] : list.interfaces()) {
    sum += std::string_view(counter) == "rx" ? c.rx_bytes : c.tx_bytes;
  }
  return sum;
}

// Checks one file system against df; the free space of a busy disk moves, so a few tries are
// allowed before a small difference is accepted.
void expect_like_df(const std::string& mount_point, const std::string& fstype, uint64_t total,
                    uint64_t available) {
  auto d = df(mount_point);
  ASSERT_TRUE(d) << mount_point;
  EXPECT_EQ(d->target, mount_point);
  EXPECT_EQ(d->fstype, fstype) << mount_point;
  EXPECT_EQ(d->size, total) << mount_point;
  const uint64_t slack = 64ull << 20;
  EXPECT_LE(d->avail > available ? d->avail - available : available - d->avail, slack)
      << mount_point << ": df " << d->avail << ", ours " << available;
}

}  // namespace

TEST(LiveMachine, DisksAndPartitionsAsLsblkSeesThem) {
  auto reply = qvtest::call("get_disks");
  ASSERT_TRUE(reply.ok) << reply.value;
  // name -> (disk it belongs to or "", size in bytes: whole blocks of 1,024 bytes)
  std::map<std::string, std::pair<std::string, uint64_t>> ours;
  for (const auto& d : reply.value) {
    ours[d["name"]] = {"", d["size"].get<uint64_t>()};
    for (const auto& p : d["partitions"]) {
      // A disk mounted whole describes itself as its one partition; lsblk lists it once.
      if (p["name"] == d["name"]) {
        EXPECT_EQ(d["partitions"].size(), 1u) << d.dump();
        EXPECT_EQ(p["size"], d["size"]) << d.dump();
        continue;
      }
      ours[p["name"]] = {d["name"], p["size"].get<uint64_t>()};
    }
  }
  std::map<std::string, std::pair<std::string, uint64_t>> theirs;
  const std::string lsblk = run("lsblk -b -n -r -o KNAME,SIZE,TYPE,PKNAME");
  for (auto line : qv::split_lines(lsblk)) {
    auto w = qv::split_words(line);
    if (w.size() < 3) continue;
    uint64_t bytes = qv::to_u64(w[1]).value_or(0);
    // The kernel leaves empty devices (an unused zram, a loop without a file) out of
    // /proc/partitions; lsblk still lists some of them.
    if (bytes < 1024) continue;
    std::string parent = w[2] == "part" && w.size() >= 4 ? std::string(w[3]) : "";
    theirs[std::string(w[0])] = {parent, bytes / 1024 * 1024};
  }
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(ours, theirs);

  for (const auto& d : reply.value) {
    for (const auto& p : d["partitions"]) {
      if (p["mount_point"].is_null()) continue;
      expect_like_df(p["mount_point"], p["file_system"], p["total_space"], p["available_space"]);
    }
  }
}

TEST(LiveMachine, RootFileSystemOnAWholeDiskIsListedWithItsMountPoint) {
  // The device mounted at / as the system names it, when it is a whole disk (no `partition`
  // file in its sysfs folder): this machine's vda, formatted whole.
  std::string root_disk;
  for (const auto& m : qv::read_mounted_file_systems(qv::SysRoot("/"))) {
    if (m.mount_point != "/" || !m.device.starts_with("/dev/")) continue;
    std::error_code ec;
    auto name = std::filesystem::canonical(m.device, ec).filename().string();
    if (ec || !std::filesystem::exists("/sys/class/block/" + name, ec) ||
        std::filesystem::exists("/sys/class/block/" + name + "/partition", ec)) {
      continue;
    }
    root_disk = name;
  }
  if (root_disk.empty()) GTEST_SKIP() << "the root file system is not on a whole disk here";
  auto reply = qvtest::call("get_disks");
  ASSERT_TRUE(reply.ok) << reply.value;
  const qv::Json* disk = nullptr;
  for (const auto& d : reply.value) {
    if (d["name"] == root_disk) disk = &d;
  }
  ASSERT_NE(disk, nullptr) << root_disk << " not listed";
  ASSERT_EQ((*disk)["partitions"].size(), 1u) << disk->dump();
  const auto& self = (*disk)["partitions"][0];
  EXPECT_EQ(self["name"], root_disk);
  EXPECT_EQ(self["size"], (*disk)["size"]);
  EXPECT_EQ(self["mount_point"], "/");
  expect_like_df("/", self["file_system"], self["total_space"], self["available_space"]);
}

TEST(LiveMachine, MountedDevicesAsDfSeesThem) {
  std::set<std::string> seen;
  for (const auto& m : qv::read_mounted_file_systems(qv::SysRoot("/"))) {
    if (!m.total_bytes || !seen.insert(m.mount_point).second) continue;
    // df reports the file system mounted last at a point; compare only the points mounted once.
    int times = 0;
    for (const auto& o : qv::read_mounted_file_systems(qv::SysRoot("/")))
      times += o.mount_point == m.mount_point;
    if (times != 1) continue;
    expect_like_df(m.mount_point, m.file_system, *m.total_bytes, *m.available_bytes);
  }
  EXPECT_FALSE(seen.empty()) << "no file system mounted from a /dev/ device";
}

TEST(LiveMachine, NetworkTotalsAreTheCountersOfThatSecond) {
  uint64_t rx_before = sum_counters("rx");
  uint64_t tx_before = sum_counters("tx");
  auto reply = qvtest::call("get_network");
  uint64_t rx_after = sum_counters("rx");
  uint64_t tx_after = sum_counters("tx");
  ASSERT_TRUE(reply.ok);
  if (reply.value.empty()) GTEST_SKIP() << "no wireless or Ethernet interface here";
  for (const auto& n : reply.value) {
    uint64_t down = n["total_download"], up = n["total_upload"];
    EXPECT_LE(rx_before, down);
    EXPECT_LE(down, rx_after);
    EXPECT_LE(tx_before, up);
    EXPECT_LE(up, tx_after);
    // The window's own bytes cannot exceed what all interfaces moved around the call.
    EXPECT_LE(qv::to_u64(n["download"].get<std::string>()).value(), rx_after - rx_before);
  }
}
