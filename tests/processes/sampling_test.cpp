// The sampler arithmetic and the row assembly from two readings of a fixture machine taken "one
// second apart" (proc-sampling-before and proc-sampling-after), without waiting:
//   100 used 40 of the machine's 200 ticks; 200 was reused (its times went down); 300 ended;
//   400 read 2048 bytes and its write counter went backwards; 500's io cannot be read;
//   600 started during the second.
#include "processes/sampling.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "processes/list.hpp"
#include "processes/reading.hpp"
#include "processes/table.hpp"
#include "test_support.hpp"

namespace {

qv::SysRoot before_root() {
  return qv::SysRoot(qvtest::fixture("proc-sampling-before"));
}
qv::SysRoot after_root() {
  return qv::SysRoot(qvtest::fixture("proc-sampling-after"));
}

std::vector<std::string> sorted_ids(const qv::SysRoot& root) {
  auto ids = qv::sysinfo::ProcFs(root).pids();
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST(ProcSampling, CpuTotalSumsEveryColumnOfTheAllProcessorLine) {
  auto total = [](std::string_view stat) {
    return qv::total_cpu_time_of(qv::parse_stat_cpu_lines(stat));
  };
  EXPECT_EQ(total("cpu0 1 2 3\ncpu  1 2 3 4 5 6 7 8 9 10\n").total, 55u);
  EXPECT_EQ(total("cpu  1 x 3\n").total, 4u);  // an unparsable column is 0
  auto missing = total("cpu0 1 2 3\nintr 5\n");
  EXPECT_FALSE(missing.total);
  EXPECT_EQ(missing.error, "Total CPU time not found in /proc/stat");
  auto unreadable = qv::get_total_cpu_time(qv::SysRoot(qvtest::fixture("no-such-tree")));
  EXPECT_FALSE(unreadable.total);
  EXPECT_EQ(unreadable.error, "No such file or directory");
}

TEST(ProcSampling, CpuShareOfTheWholeMachine) {
  struct Case {
    qv::CpuTimePair first, second;
    uint64_t t1, t2;
    std::optional<double> share;
  };
  const Case cases[] = {
      {{50, 10}, {80, 20}, 1000, 1200, 20.0},
      {{0, 0}, {0, 0}, 1000, 1200, 0.0},
      {{0, 0}, {100, 100}, 0, 800, 25.0},              // one of eight processors, fully busy
      {{500, 300}, {3, 1}, 1000, 1200, std::nullopt},  // the id now names another process
      {{1, 1}, {2, 2}, 1000, 1000, std::nullopt},      // the machine's total did not advance
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::cpu_share(c.first, c.second, c.t1, c.t2), c.share);
  }
}

TEST(ProcSampling, SamplersFromTwoReadings) {
  auto before = before_root();
  auto after = after_root();
  qv::sysinfo::ProcFs proc_before(before), proc_after(after);
  auto t1 = qv::get_total_cpu_time(before).total;
  auto t2 = qv::get_total_cpu_time(after).total;
  ASSERT_EQ(t1, 1000u);
  ASSERT_EQ(t2, 1200u);
  // The two readings of one call come from two fixture trees: two snapshots, one refresh each.
  auto ids = sorted_ids(before);
  ids.push_back("not-a-pid");
  qv::sysinfo::ProcessSnapshot first(proc_before, ids), second(proc_after, sorted_ids(after));
  first.refresh();
  second.refresh();

  auto firsts = qv::read_cpu_firsts(ids, first);
  ASSERT_EQ(firsts.size(), 5u);
  auto shares = qv::read_cpu_shares(firsts, second, *t1, *t2);
  ASSERT_EQ(shares.size(), 4u);  // 300 ended; 600 had no first reading
  EXPECT_EQ(shares[0].pid, 100);
  EXPECT_EQ(shares[0].share, 20.0);
  EXPECT_EQ(shares[1].pid, 200);
  EXPECT_EQ(shares[1].share, std::nullopt);
  EXPECT_EQ(shares[2].share, 0.0);
  EXPECT_EQ(shares[3].share, 0.0);

  auto reads = qv::disk_speeds(qv::disk_first_totals(ids, first, true), second, true);
  auto writes = qv::disk_speeds(qv::disk_first_totals(ids, first, false), second, false);
  auto speed_of = [](const std::vector<qv::DiskSpeed>& v, uint32_t pid) {
    for (const auto& s : v) {
      if (s.pid == pid) return std::optional(s.bytes_per_second);
    }
    return std::optional<double>();
  };
  EXPECT_EQ(reads.size(), 4u);
  EXPECT_EQ(speed_of(reads, 400), 2048.0);
  EXPECT_EQ(speed_of(writes, 400), 0.0);  // the counter went backwards
  EXPECT_EQ(speed_of(reads, 500), 0.0);   // io unreadable: counts 0
  EXPECT_EQ(speed_of(reads, 100), 0.0);
  EXPECT_EQ(speed_of(reads, 300), std::nullopt);  // ended

  // The rows, assembled on the second reading.
  auto rows = qv::build_process_rows(after, {"100", "200", "300", "400", "500", "600"}, shares,
                                     reads, writes, second);
  ASSERT_EQ(rows.size(), 5u);  // 300 is gone before its status is read
  struct Want {
    const char* pid;
    const char* state;
    std::optional<double> cpu, read_speed, write_speed;
    uint64_t write_total;
  };
  const Want want[] = {
      {"100", "Running", 20.0, 0.0, 0.0, 5000},
      {"200", "Sleeping", std::nullopt, 0.0, 0.0, 0},
      {"400", "Sleeping", 0.0, 2048.0, 0.0, 4000},
      {"500", "Sleeping", 0.0, 0.0, 0.0, 0},
      {"600", "Sleeping", std::nullopt, std::nullopt, std::nullopt, 0},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(want[i].pid);
    EXPECT_EQ(rows[i].pid, want[i].pid);
    EXPECT_EQ(rows[i].name, std::string("p") + want[i].pid);
    EXPECT_EQ(rows[i].user, "root");
    EXPECT_EQ(rows[i].ppid, "1");
    EXPECT_EQ(rows[i].memory_kib, 100u);
    EXPECT_EQ(rows[i].state, want[i].state);
    EXPECT_EQ(rows[i].cpu_share, want[i].cpu);
    EXPECT_EQ(rows[i].read_speed, want[i].read_speed);
    EXPECT_EQ(rows[i].write_speed, want[i].write_speed);
    EXPECT_EQ(rows[i].write_total, want[i].write_total);
  }
}

TEST(ProcSampling, NoAllProcessorLineLeavesEveryShareEmpty) {
  // proc-awkward-names has a /proc/stat; a tree with an empty one must still answer rows.
  qvtest::ScratchDir dir;
  std::filesystem::create_directories(dir.path / "proc/42");
  std::filesystem::create_directories(dir.path / "etc");
  auto write = [](const std::filesystem::path& p, const std::string& text) {
    FILE* f = std::fopen(p.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  };
  write(dir.path / "proc/stat", "cpu0 1 2 3 4\n");
  write(dir.path / "etc/passwd", "root:x:0:0::/:/bin/sh\n");
  write(dir.path / "proc/42/status", "Name:\tsh\nPPid:\t1\nUid:\t0\t0\t0\t0\n");
  write(dir.path / "proc/42/stat", "42 (sh) S 1 42 42 0 -1 0 0 0 0 0 1 1 0\n");
  // Two readings of the tree a second apart give the table: no share, and no error.
  qv::ReadingTaker taker{qv::SysRoot(dir.path), 16};
  auto first = taker.take(true);
  auto second = taker.take(true);
  first.monotonic_s = 10;
  second.monotonic_s = 11;
  auto rows = qv::process_rows(second, &first);
  ASSERT_EQ(rows.size(), 1u);
  auto row = qv::to_json(qv::to_process(rows[0]));
  EXPECT_EQ(row["pid"], "42");
  EXPECT_TRUE(row["cpu_usage"].is_null());
  EXPECT_EQ(row["memory"], "N/A");              // no statm
  EXPECT_EQ(row["read_disk_usage"], "0.00 B");  // no io: counts 0
  EXPECT_EQ(row["read_disk_speed"], "0.00 B/s");
}

}  // namespace
