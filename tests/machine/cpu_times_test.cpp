// Per-processor usage from two readings of /proc/stat.
#include "machine/cpu_times.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "test_support.hpp"

TEST(ProcStatCpus, ParsesPerProcessorLinesOnly) {
  auto cpus = qv::processor_times_of(
      qv::parse_stat_cpu_lines("cpu  12868 0 4113 76990 437 0 100 44 0 0\n"
                               "cpu0 5625 0 1523 40046 40 0 15 24 7 0\n"
                               "cpu1 1 2 3 4\n"     // an old kernel: four counters only
                               "cpu2 1 2 3\n"       // too short
                               "cpu3 1 2 x 4 5\n"   // broken
                               "cpufreq 1 2 3 4\n"  // not a processor
                               "intr 272353 0 0\n"));
  ASSERT_EQ(cpus.size(), 2u);
  EXPECT_EQ(cpus[0].name, "cpu0");
  EXPECT_EQ(cpus[0].busy, 5625u + 1523 + 15 + 24);  // guest time is inside user already
  EXPECT_EQ(cpus[0].idle, 40046u + 40);
  EXPECT_EQ(cpus[1].busy, 6u);
  EXPECT_EQ(cpus[1].idle, 4u);
}

TEST(ProcStatCpus, UsageBetweenTwoReadings) {
  using T = qv::ProcessorTimes;
  std::vector<T> before = {
      {"cpu0", 100, 900}, {"cpu1", 500, 500}, {"cpu2", 10, 10}, {"cpu3", 50, 50}};
  std::vector<T> after = {{"cpu0", 125, 975},   // 25 busy of 100
                          {"cpu2", 10, 10},     // cpu1 went offline; cpu2 did not advance
                          {"cpu3", 40, 100},    // busy went backwards
                          {"cpu4", 5, 5},       // new processor
                          {"cpu1", 600, 500}};  // back, out of place: all busy
  auto u = qv::cpu_usages(before, after);
  ASSERT_EQ(u.size(), 5u);
  EXPECT_FLOAT_EQ(u[0], 25.0f);
  EXPECT_FLOAT_EQ(u[1], 0.0f);
  EXPECT_FLOAT_EQ(u[2], 0.0f);
  EXPECT_FLOAT_EQ(u[3], 0.0f);
  EXPECT_FLOAT_EQ(u[4], 100.0f);
  // Idle counters that go backwards (iowait can) never push usage above 100.
  EXPECT_FLOAT_EQ(qv::cpu_usages({{"cpu0", 0, 100}}, {{"cpu0", 50, 60}})[0], 100.0f);
}

TEST(CpuSnapshot, RefreshComparesWithThePreviousReading) {
  qvtest::ScratchDir dir;
  std::filesystem::create_directories(dir.path / "proc");
  auto write = [&](const char* text) { std::ofstream(dir.path / "proc/stat") << text; };
  write("cpu 0 0 0 0\ncpu0 10 0 0 90\ncpu1 0 0 0 100\n");
  qv::CpuSnapshot snapshot{qv::SysRoot(dir.path)};
  ASSERT_EQ(snapshot.cpus().size(), 2u);
  EXPECT_EQ(snapshot.cpus()[0].usage, 0.0f);  // nothing to compare with yet
  write("cpu 0 0 0 0\ncpu0 60 0 0 140\ncpu1 0 0 0 200\n");
  snapshot.refresh();
  EXPECT_FLOAT_EQ(snapshot.cpus()[0].usage, 50.0f);
  EXPECT_FLOAT_EQ(snapshot.cpus()[1].usage, 0.0f);
  EXPECT_EQ(snapshot.cpus()[1].name, "cpu1");
  std::filesystem::remove(dir.path / "proc/stat");
  snapshot.refresh();
  EXPECT_TRUE(snapshot.cpus().empty());
}
