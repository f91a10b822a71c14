// get_total_usages: memory share, CPU busy share between two readings, process count.
#include "machine/total_usages.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace {

TEST(TotalUsages, MemoryPercentageRoundsDown) {
  struct Case {
    const char* meminfo;
    std::optional<uint64_t> percent;
  };
  const Case cases[] = {
      {"MemTotal: 16000000 kB\nMemAvailable: 4000000 kB\n", 75},
      {"MemTotal: 16000000 kB\nMemAvailable: 4000001 kB\n", 74},
      {"MemTotal: 16000000 kB\nMemFree: 1 kB\n", 100},  // no MemAvailable: counts 0
      {"MemTotal: 0 kB\nMemAvailable: 0 kB\n", std::nullopt},
      {"MemAvailable: 5 kB\n", std::nullopt},
      {"MemTotal: lots kB\n", std::nullopt},
      {"MemTotal: 100 kB\nMemAvailable: 400 kB\n", 0},  // a broken file does not wrap
  };
  for (const auto& c : cases) EXPECT_EQ(qv::memory_usage_percentage(c.meminfo), c.percent);
}

TEST(TotalUsages, CpuTimesAndBusyShare) {
  struct Parse {
    const char* stat;
    uint64_t total, idle;
    const char* error;
  };
  const Parse parses[] = {
      {"cpu  100 0 50 800 10 0 0 0 40 0\ncpu0 1 1 1 1\n", 1000, 800, ""},
      {"cpu0 1 2 3 4\nintr 1\n", 0, 0, "Failed to find cpu line"},
      {"cpu  1 2 x 4\n", 0, 0, "Failed to parse CPU field"},
      {"cpu  1 2 3\n", 0, 0, "Failed to parse CPU field"},  // fewer than four numbers
  };
  for (const auto& p : parses) {
    auto r = qv::cpu_times_of(qv::parse_stat_cpu_lines(p.stat));
    EXPECT_EQ(r.error, p.error) << p.stat;
    if (r.times) {
      EXPECT_EQ(r.times->total, p.total);
      EXPECT_EQ(r.times->idle, p.idle);
    }
  }
  struct Share {
    qv::TotalCpuTimes first, second;
    uint64_t percent;
  };
  const Share shares[] = {
      {{1000, 800}, {1200, 950}, 25},
      {{1000, 800}, {1200, 899}, 51},  // 50.5, half away from zero
      {{1000, 800}, {1000, 800}, 0},   // no ticks: not a number, so 0
      {{1000, 800}, {900, 850}, 0},    // counters that went backwards are not measured
  };
  for (const auto& s : shares) EXPECT_EQ(qv::cpu_usage_percentage(s.first, s.second), s.percent);
  auto unreadable = qv::read_cpu_times(qv::SysRoot(qvtest::fixture("no-such-tree")));
  EXPECT_EQ(unreadable.error, "Failed to read /proc/stat");
}

TEST(TotalUsages, CountsEveryAllDigitEntryOfProc) {
  // 1, 1234, 1500, 1600, 2000, 2100, 2200 and the plain file 7; not self, thread-self, sys, net.
  EXPECT_EQ(qv::get_running_processes_count(qv::SysRoot(qvtest::fixture("proc-awkward-names"))),
            8u);
  EXPECT_EQ(qv::get_running_processes_count(qv::SysRoot(qvtest::fixture("no-such-tree"))),
            std::nullopt);
}

TEST(TotalUsages, AnswerWritesTheNumbersAsDecimalTexts) {
  EXPECT_EQ(qv::to_json(qv::TotalUsage{75, 0, 18446744073709551615u}).dump(),
            R"({"memory":"75","cpu":"0","processes":"18446744073709551615"})");
}

TEST(TotalUsages, CommandAnswers) {
  // No /proc/meminfo: null, without sampling.
  auto none =
      qvtest::call("get_total_usages", qv::Json::object(), qvtest::fixture("proc-awkward-names"));
  ASSERT_TRUE(none.ok);
  EXPECT_TRUE(none.value.is_null());

  // A meminfo but a /proc/stat with no all-processor line: the matching error text.
  qvtest::ScratchDir dir;
  std::filesystem::create_directories(dir.path / "proc");
  FILE* f = std::fopen((dir.path / "proc/meminfo").c_str(), "w");
  std::fputs("MemTotal: 100 kB\nMemAvailable: 25 kB\n", f);
  std::fclose(f);
  f = std::fopen((dir.path / "proc/stat").c_str(), "w");
  std::fputs("cpu0 1 2 3 4\n", f);
  std::fclose(f);
  auto error = qvtest::call("get_total_usages", qv::Json::object(), dir.path);
  EXPECT_FALSE(error.ok);
  EXPECT_EQ(error.value, "Failed to find cpu line");
}

}  // namespace
