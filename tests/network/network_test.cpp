// get_interfaces and get_network over a scratch /sys/class/net whose counters the tests change
// between two readings.
#include "network/network.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "test_support.hpp"

namespace {

// Writes the counters under root/sys/class/net/<name>/statistics, creating the directories. A
// second call overwrites both files, which is how the tests change counters between two readings.
void set_counters(const std::filesystem::path& root, const std::string& name, uint64_t rx,
                  uint64_t tx) {
  auto dir = root / "sys/class/net" / name / "statistics";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "rx_bytes") << rx << '\n';
  std::ofstream(dir / "tx_bytes") << tx << '\n';
}

std::vector<std::string> names_of(const qv::Json& array) {
  std::vector<std::string> out;
  for (const auto& v : array)
    out.push_back(v.is_string() ? v.get<std::string>() : v["interface"].get<std::string>());
  return out;
}

}  // namespace

TEST(NetworkSelection, WirelessAndEthernetInByteOrder) {
  struct Case {
    const char* name;
    bool listed;
  };
  const Case cases[] = {{"wlan0", true}, {"wlp2s0", true},   {"enp3s0", true}, {"en", true},
                        {"eth0", true},  {"et", false},      {"lo", false},    {"docker0", false},
                        {"wg0", false},  {"br-1a2b", false}, {"Eth0", false}};
  // In these cases the listed names begin with "wl", "en" or "eth", compared case-sensitively:
  // "Eth0" and "et" are left out.
  for (const auto& c : cases) EXPECT_EQ(qv::is_listed_interface(c.name), c.listed) << c.name;

  qvtest::ScratchDir dir;
  for (const char* n : {"lo", "wlan0", "enp3s0", "eth0", "docker0", "wg0", "en", "eth0a"}) {
    set_counters(dir.path, n, 1, 1);
  }
  std::filesystem::create_directories(dir.path / "sys/class/net/bonding_masters_dir");
  // Names come back sorted by byte order: "en" < "enp3s0" < "eth0" < "eth0a" < "wlan0". Loopback,
  // docker0 and wg0 are dropped.
  const std::vector<std::string> expected{"en", "enp3s0", "eth0", "eth0a", "wlan0"};
  EXPECT_EQ(names_of(qvtest::call("get_interfaces", {}, dir.path).value), expected);
  EXPECT_EQ(names_of(qvtest::call("get_network", {}, dir.path).value), expected);
}

TEST(NetworkCounters, DeltasSinceTheLastRefreshNeverNegative) {
  qvtest::ScratchDir dir;
  qv::SysRoot root(dir.path);
  set_counters(dir.path, "lo", 1000, 1000);
  set_counters(dir.path, "wlan0", 5000, 700);
  set_counters(dir.path, "eth0", 90000, 90000);
  set_counters(dir.path, "docker0", 10, 10);

  // A freshly read list already holds a baseline, so every delta starts at zero.
  auto list = qv::NetworkInterfaces::read(root);
  // A fresh list counts as refreshed once: no traffic yet.
  for (const auto& [name, c] : list.interfaces()) {
    EXPECT_EQ(c.received(), 0u) << name;
    EXPECT_EQ(c.transmitted(), 0u) << name;
  }

  set_counters(dir.path, "lo", 1000, 1000);
  set_counters(dir.path, "wlan0", 6500, 700);  // 1500 bytes received
  // A counter that went down counts as a reset: its delta is 0, never a wrapped-around huge value.
  set_counters(dir.path, "eth0", 10, 20);      // reset: counters went down
  set_counters(dir.path, "enp3s0", 400, 300);  // came up during the window
  std::filesystem::remove_all(dir.path / "sys/class/net/docker0");
  list.refresh(root);

  // docker0 is gone and lo and docker0 are not listed, so only enp3s0, eth0 and wlan0 remain, in
  // name order.
  auto records = qv::network_records(list);
  ASSERT_EQ(records.size(), 3u);
  struct Expect {
    const char* name;
    const char* upload;
    const char* download;
  };
  const Expect expect[] = {{"enp3s0", "0", "0"}, {"eth0", "0", "0"}, {"wlan0", "0", "1500"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].interface, expect[i].name);
    EXPECT_EQ(records[i].upload, expect[i].upload) << expect[i].name;
    EXPECT_EQ(records[i].download, expect[i].download) << expect[i].name;
    // Totals over every interface still listed (lo included, docker0 gone): same in each.
    EXPECT_EQ(records[i].total_download, 1000u + 6500 + 10 + 400) << expect[i].name;
    EXPECT_EQ(records[i].total_upload, 1000u + 700 + 20 + 300) << expect[i].name;
  }
  // Per-interface rates are serialised as strings, while the totals are JSON numbers.
  EXPECT_EQ(qv::to_json(records[2]).dump(),
            R"({"interface":"wlan0","upload":"0","download":"1500","total_upload":2020,)"
            R"("total_download":7910})");
}

TEST(NetworkCounters, OnlyLoopbackOrNoClassGivesEmptyLists) {
  qvtest::ScratchDir dir;
  for (const char* cmd : {"get_interfaces", "get_network"}) {
    // With no class/net directory at all, both commands answer an empty array rather than an
    // error.
    EXPECT_EQ(qvtest::call(cmd, {}, dir.path).value, qv::Json::array()) << cmd;
  }
  set_counters(dir.path, "lo", 1000, 1000);
  for (const char* cmd : {"get_interfaces", "get_network"}) {
    auto reply = qvtest::call(cmd, {}, dir.path);
    EXPECT_TRUE(reply.ok);
    // Loopback alone is never listed, so the answer is an empty array with ok still set.
    EXPECT_EQ(reply.value, qv::Json::array()) << cmd;
  }
}
