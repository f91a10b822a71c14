// The DRM clients' fdinfo: parsing the drm- lines, and the busy shares and memory per process
// from two readings of the fixture machines drm-<driver>-before and drm-<driver>-after, one
// second apart.
#include "hardware/drm_fdinfo.hpp"

#include <gtest/gtest.h>

#include <unordered_map>

#include "hardware/drm_holders.hpp"
#include "processes/process_dirs.hpp"
#include "test_support.hpp"

namespace {

constexpr uint64_t kSecond = 1'000'000'000;
constexpr uint64_t kMiB = uint64_t{1} << 20;

std::vector<qv::DrmHolder> holders_of(const std::string& fixture) {
  qv::SysRoot root(qvtest::fixture(fixture));
  qv::sysinfo::ProcFs proc(root);
  std::unordered_map<int32_t, double> quiet;
  std::map<std::string, std::string> nodes;
  return qv::read_drm_holders(root, proc, 0, quiet, nodes);
}

// The use per process between the fixture's two readings.
std::vector<qv::DrmProcessUse> use_between(const std::string& driver) {
  qv::DrmPreviousReadings none, first, second;
  qv::drm_process_use(holders_of("drm-" + driver + "-before"), none, 0, first);
  return qv::drm_process_use(holders_of("drm-" + driver + "-after"), first, kSecond, second);
}

struct Expected {
  int32_t pid;
  std::string pdev;
  std::optional<double> busy;
  std::map<std::string, double> engines;
  std::optional<uint64_t> memory;
};

void expect_uses(const std::vector<qv::DrmProcessUse>& got, const std::vector<Expected>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("pid " + std::to_string(want[i].pid));
    EXPECT_EQ(got[i].pid, want[i].pid);
    EXPECT_EQ(got[i].pdev, want[i].pdev);
    ASSERT_EQ(got[i].busy.has_value(), want[i].busy.has_value());
    if (want[i].busy) {
      EXPECT_NEAR(*got[i].busy, *want[i].busy, 1e-9);
    }
    ASSERT_EQ(got[i].engines.size(), want[i].engines.size());
    for (const auto& [engine, percent] : want[i].engines) {
      ASSERT_TRUE(got[i].engines.contains(engine)) << engine;
      EXPECT_NEAR(got[i].engines.at(engine), percent, 1e-9) << engine;
    }
    EXPECT_EQ(got[i].memory, want[i].memory);
  }
}

TEST(DrmFdinfo, ParsesTheDrmLines) {
  auto r = qv::parse_drm_fdinfo(
      "pos:\t0\nflags:\t02100002\n"
      "drm-driver:\tamdgpu\ndrm-pdev:\t0000:0a:00.0\ndrm-client-id:\t7\n"
      "drm-engine-gfx:\t20350000000 ns\ndrm-engine-capacity-vcs:\t2\ndrm-engine-vcs:\t5 ns\n"
      "drm-engine-broken:\tlots ns\ndrm-engine-capacity-lonely:\t4\n"
      "drm-cycles-rcs:\t100\ndrm-total-cycles-rcs:\t400\ndrm-cycles-half:\t3\n"
      "drm-memory-vram:\t262144 KiB\ndrm-total-gtt:\t8 MiB\ndrm-resident-gtt:\t4 MiB\n"
      "drm-total-cpu:\t12\ndrm-resident-odd:\t5 KB\namd-memory-visible-vram:\t1024 KiB\n");
  EXPECT_EQ(r.driver, "amdgpu");
  EXPECT_EQ(r.pdev, "0000:0a:00.0");
  EXPECT_EQ(r.client_id, 7u);
  // An engine needs a counter: the unparsable one, the capacity alone and cycles without their
  // total are left out.
  ASSERT_EQ(r.engines.size(), 3u);
  EXPECT_EQ(r.engines["gfx"].ns, 20350000000u);
  EXPECT_EQ(r.engines["vcs"].capacity, 2u);
  EXPECT_EQ(r.engines["rcs"].cycles, 100u);
  EXPECT_EQ(r.engines["rcs"].total_cycles, 400u);
  // Resident before the older drm-memory form before the total; a size in an unknown unit is
  // no size.
  std::map<std::string, uint64_t> memory{{"cpu", 12}, {"gtt", 4 * kMiB}, {"vram", 256 * kMiB}};
  EXPECT_EQ(r.memory, memory);
}

TEST(DrmFdinfo, MemorySizes) {
  const std::pair<const char*, std::optional<uint64_t>> cases[] = {
      {"4096", 4096},
      {"4 KiB", 4096},
      {"3 MiB", 3 * kMiB},
      {"2 GiB", 2048 * kMiB},
      {"", std::nullopt},
      {"4 kB", std::nullopt},
      {"-4 KiB", std::nullopt},
      {"1 2 KiB", std::nullopt},
      {"18446744073709551615 KiB", std::nullopt},  // would overflow
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(qv::parse_drm_memory_size(text), bytes) << text;
}

TEST(DrmFdinfo, DescriptorsFoundUnderTheRoot) {
  // amdgpu: 1200 holds one client through card0 and renderD128, 2044 and 2051 share one, 1300
  // holds a card whose driver writes no drm- lines (its device from the node's link), 3000 none.
  auto holders = holders_of("drm-amdgpu-before");
  std::multimap<int32_t, std::string> seen;
  for (const auto& h : holders) seen.emplace(h.pid, h.reading.pdev);
  std::multimap<int32_t, std::string> want{{1200, "0000:0a:00.0"},         {1200, "0000:0a:00.0"},
                                           {1300, "simple-framebuffer.0"}, {2044, "0000:0a:00.0"},
                                           {2051, "0000:0a:00.0"},         {2100, "0000:0a:00.0"}};
  EXPECT_EQ(seen, want);
}

TEST(DrmFdinfo, AmdgpuSharedClientsAndBackwardsCounter) {
  expect_uses(
      use_between("amdgpu"),
      {
          // the same client through two nodes counts once
          {1200, "0000:0a:00.0", 5.0, {{"gfx", 5.0}, {"compute", 0.0}}, 66 * kMiB},
          // a driver without statistics: absent figures, not zero
          {1300, "simple-framebuffer.0", std::nullopt, {}, std::nullopt},
          // the client 2051 inherited is counted for 2044 alone; resident sizes
          {2044, "0000:0a:00.0", 37.5, {{"gfx", 35.0}, {"compute", 2.5}, {"dma", 0.0}}, 260 * kMiB},
          // gfx went from 5 s back to 4 s: no increase, not a wrapped one
          {2100, "0000:0a:00.0", 20.0, {{"gfx", 0.0}, {"compute", 20.0}}, 1 * kMiB},
      });
}

TEST(DrmFdinfo, I915CapacityAndClientsOfOneProcessSummed) {
  const std::map<std::string, double> idle{{"copy", 0.0}, {"video-enhance", 0.0}};
  auto with = [&](std::map<std::string, double> busy) {
    busy.insert(idle.begin(), idle.end());
    return busy;
  };
  expect_uses(
      use_between("i915"),
      {
          {1500, "0000:00:02.0", 40.0, with({{"render", 40.0}, {"video", 0.0}}), 16 * kMiB},
          // one second of video across two video engines is half their capacity
          {1600, "0000:00:02.0", 60.0, with({{"render", 10.0}, {"video", 50.0}}), 16 * kMiB},
          // two clients of one process: 10 % and 15 % of render
          {1700, "0000:00:02.0", 25.0, with({{"render", 25.0}, {"video", 0.0}}), 18 * kMiB},
      });
}

TEST(DrmFdinfo, XeCyclesOverTotalCycles) {
  const std::map<std::string, double> idle{{"bcs", 0.0}, {"ccs", 0.0}, {"vecs", 0.0}};
  auto with = [&](std::map<std::string, double> busy) {
    busy.insert(idle.begin(), idle.end());
    return busy;
  };
  expect_uses(use_between("xe"),
              {
                  {4100, "0000:03:00.0", 75.0, with({{"rcs", 50.0}, {"vcs", 25.0}}), 136 * kMiB},
                  {4200, "0000:03:00.0", 10.0, with({{"rcs", 10.0}, {"vcs", 0.0}}), 136 * kMiB},
                  // busy cycles went backwards; no memory lines
                  {4300, "0000:03:00.0", 0.0, with({{"rcs", 0.0}, {"vcs", 0.0}}), std::nullopt},
              });
}

TEST(DrmFdinfo, FirstReadingHasNoBusyYet) {
  qv::DrmPreviousReadings none, next;
  auto uses = qv::drm_process_use(holders_of("drm-xe-before"), none, 0, next);
  ASSERT_EQ(uses.size(), 3u);
  for (const auto& use : uses) {
    EXPECT_FALSE(use.busy) << use.pid;
    EXPECT_TRUE(use.engines.empty()) << use.pid;
  }
  EXPECT_EQ(uses[0].memory, 136 * kMiB);
  EXPECT_EQ(next.size(), 3u);  // one kept reading per client, however many descriptors
}

TEST(DrmFdinfo, BackwardsCounterKeepsTheLargerEarlierValue) {
  // 10 s, then 4 s (went back), then 10.5 s: the second interval counts 0.5 s, not 6.5 s.
  auto reading = [](uint64_t ns) {
    qv::DrmHolder h{100, qv::parse_drm_fdinfo("drm-driver: v3d\ndrm-client-id: 1\n"
                                              "drm-engine-render: " +
                                              std::to_string(ns) + " ns\n")};
    return std::vector<qv::DrmHolder>{h};
  };
  qv::DrmPreviousReadings a, b, c, d;
  qv::drm_process_use(reading(10 * kSecond), a, 0, b);
  auto back = qv::drm_process_use(reading(4 * kSecond), b, kSecond, c);
  EXPECT_EQ(back.at(0).busy, 0.0);
  auto after = qv::drm_process_use(reading(10 * kSecond + kSecond / 2), c, kSecond, d);
  EXPECT_EQ(after.at(0).busy, 50.0);
}

}  // namespace
