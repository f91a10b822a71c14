// The machine's shared readings: one reading per instant for every consumer, the table's rates
// from two readings, the first call that has no earlier reading, and what a reading keeps from
// one instant to the next (open files, names, users).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <thread>

#include "child_process.hpp"
#include "processes/reading.hpp"
#include "processes/shared_sampler.hpp"
#include "processes/table.hpp"
#include "system/descriptor_limit.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A reading of a fixture root at `seconds`, as the shared sampler stamps it.
qv::Reading reading_of(const fs::path& root, double seconds, size_t budget = 64) {
  qv::ReadingTaker taker(qv::SysRoot(root), budget);
  qv::Reading reading = taker.take(true);
  reading.monotonic_s = seconds;
  return reading;
}

// A sampler on a made-up clock whose readings are counted.
struct CountedSampler {
  double clock = 100;
  std::atomic<int> taken{0};
  qv::SharedSampler sampler{[this](bool with_processes) {
                              ++taken;
                              qv::Reading r;
                              r.has_processes = with_processes;
                              return r;
                            },
                            [this] { return clock; }};
};

TEST(SharedReadings, ConsumersOfOneInstantShareOneReading) {
  CountedSampler counted;
  auto& sampler = counted.sampler;
  // The table and the recorder ask within the second: one reading.
  auto table = sampler.latest(1.0, true);
  counted.clock += 0.4;
  auto recorder = sampler.latest(1.0, true);
  EXPECT_EQ(table, recorder);
  EXPECT_EQ(counted.taken, 1);
  // A reading without the processes does not serve a consumer that needs them; one with them
  // serves one that does not.
  auto totals = sampler.latest(1.0, false);
  EXPECT_EQ(totals, table);
  counted.clock += 0.7;  // 1.1 s after the first: too old
  auto next = sampler.latest(1.0, false);
  EXPECT_NE(next, table);
  EXPECT_FALSE(next->has_processes);
  EXPECT_NE(sampler.latest(1.0, true), next);
  EXPECT_EQ(counted.taken, 3);

  // The earlier reading for the rates: the newest at least the interval older.
  auto newest = sampler.latest(1.0, true);
  EXPECT_EQ(sampler.before(*newest, 1.0, true), table);
  EXPECT_EQ(sampler.before(*newest, 0.0, false), newest);
  EXPECT_EQ(sampler.before(*table, 1.0, true), nullptr);  // nothing before the first
}

thread_local bool second_caller = false;

TEST(SharedReadings, CallersArrivingWhileAReadingIsTakenWaitForIt) {
  // The first caller's reading lasts until the second caller has found no fresh reading (it
  // asks the clock then) and so goes on to take one: it must wait for the first's and share it.
  std::latch arrived(1);
  std::atomic<int> taken{0};
  std::atomic<bool> signalled{false};
  qv::SharedSampler sampler(
      [&](bool) {
        if (taken++ == 0) arrived.wait();
        return qv::Reading{};
      },
      [&] {
        if (second_caller && !signalled.exchange(true)) arrived.count_down();
        return 0.0;
      });
  std::shared_ptr<const qv::Reading> first, second;
  std::thread one([&] { first = sampler.latest(1.0, false); });
  std::thread two([&] {
    second_caller = true;
    second = sampler.latest(1.0, false);
  });
  one.join();
  two.join();
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(first, second);
}

TEST(SharedReadings, TableRatesComeFromTwoReadings) {
  // proc-sampling-before and -after, 2.5 s apart: 100 used 40 of the machine's 200 ticks;
  // 200's times went down; 300 ended; 400 read 2048 bytes and its write counter went backwards;
  // 500's io cannot be read; 600 started in between.
  auto before = reading_of(qvtest::fixture("proc-sampling-before"), 10.0);
  auto after = reading_of(qvtest::fixture("proc-sampling-after"), 12.5);
  auto rows = qv::process_rows(after, &before);
  struct Want {
    const char* pid;
    const char* state;
    std::optional<double> cpu, read_speed, write_speed;
    uint64_t write_total;
  };
  const Want want[] = {
      {"100", "Running", 20.0, 0.0, 0.0, 5000},
      {"200", "Sleeping", std::nullopt, 0.0, 0.0, 0},
      {"400", "Sleeping", 0.0, 2048.0 / 2.5, 0.0, 4000},
      {"500", "Sleeping", 0.0, 0.0, 0.0, 0},
      {"600", "Sleeping", std::nullopt, std::nullopt, std::nullopt, 0},
  };
  ASSERT_EQ(rows.size(), std::size(want));
  std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.pid < b.pid; });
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

  // Without an earlier reading every share and speed is absent; the rest is all there.
  for (const auto& row : qv::process_rows(after, nullptr)) {
    EXPECT_FALSE(row.cpu_share || row.read_speed || row.write_speed) << row.pid;
    EXPECT_EQ(row.memory_kib, 100u) << row.pid;
  }
}

TEST(SharedReadings, FirstTableCallAnswersAtOnceWithoutShares) {
  qvtest::ScratchDir dir;
  write(dir.path / "proc/stat", "cpu  10 0 10 80 0 0 0 0 0 0\n");
  write(dir.path / "etc/passwd", "root:x:0:0::/:/bin/sh\n");
  write(dir.path / "proc/42/status", "Name:\tsh\nPPid:\t1\nUid:\t0\t0\t0\t0\n");
  write(dir.path / "proc/42/stat", "42 (sh) S 1 42 42 0 -1 0 0 0 0 0 1 1 0 0 20 0 1 0 77\n");
  write(dir.path / "proc/42/io", "read_bytes: 100\nwrite_bytes: 0\n");
  auto& sampler = qv::shared_sampler(qv::SysRoot(dir.path));
  auto first = qvtest::call("get_processes", qv::Json::object(), dir.path);
  ASSERT_TRUE(first.ok) << first.value.dump();
  ASSERT_EQ(first.value.size(), 1u);
  const auto& row = first.value[0];
  EXPECT_TRUE(row["cpu_usage"].is_null());
  EXPECT_TRUE(row["read_disk_speed"].is_null());
  EXPECT_TRUE(row["write_disk_speed"].is_null());
  EXPECT_EQ(row["read_disk_usage"], "100.00 B");
  EXPECT_EQ(row["start_ticks"], 77);
  EXPECT_EQ(sampler.readings_taken(), 1u);  // one reading, no second one a second later
}

TEST(SharedReadings, StatusIsReadOnlyForTheUserAndTheCutNameIsMended) {
  // 31's stat name is the kernel's 15 bytes, cut inside "é"; its executable has the whole name.
  qvtest::ScratchDir dir;
  const std::string cut = "abcdefghijklmn\xc3";
  write(dir.path / "etc/passwd", "root:x:0:0::/:/bin/sh\nann:x:1000:1000::/:/bin/sh\n");
  write(dir.path / "proc/stat", "cpu  10 0 10 80 0 0 0 0 0 0\n");
  write(dir.path / "proc/31/stat",
        "31 (" + cut + ") S 1 31 31 0 -1 0 0 0 0 0 1 1 0 0 20 0 1 0 5\n");
  // status says another name: it must not be the one shown (the name comes from stat).
  write(dir.path / "proc/31/status", "Name:\tstale\nPPid:\t1\nUid:\t1000\t1000\t1000\t1000\n");
  fs::create_symlink("/usr/sbin/abcdefghijklmn\xc3\xa9-daemon", dir.path / "proc/31/exe");
  write(dir.path / "proc/32/stat", "32 (short) S 31 32 32 0 -1 0 0 0 0 0 1 1 0 0 20 0 1 0 6\n");
  write(dir.path / "proc/32/status", "Name:\tshort\nPPid:\t31\nUid:\t0\t0\t0\t0\n");

  qv::ReadingTaker taker(qv::SysRoot(dir.path), 64);
  auto first = taker.take(true);
  ASSERT_EQ(first.processes.size(), 2u);
  const auto* daemon = first.find(31);
  ASSERT_NE(daemon, nullptr);
  EXPECT_EQ(daemon->name, "abcdefghijklmn\xc3\xa9-daemon");
  EXPECT_EQ(daemon->user, "ann");
  EXPECT_EQ(first.find(32)->name, "short");
  EXPECT_EQ(first.find(32)->stat.ppid, "31");
  EXPECT_EQ(taker.status_reads(), 2u);

  // Later readings read no status while the processes live; a new name in stat is followed.
  write(dir.path / "proc/32/stat", "32 (renamed) S 31 32 32 0 -1 0 0 0 0 0 1 1 0 0 20 0 1 0 6\n");
  auto second = taker.take(true);
  EXPECT_EQ(taker.status_reads(), 2u);
  EXPECT_EQ(second.find(32)->name, "renamed");
  EXPECT_EQ(second.find(31)->user, "ann");

  // A new process under a known id (another start) is read as new: its status is read.
  write(dir.path / "proc/32/stat", "32 (other) S 1 32 32 0 -1 0 0 0 0 0 1 1 0 0 20 0 1 0 900\n");
  write(dir.path / "proc/32/status", "Name:\tother\nPPid:\t1\nUid:\t1000\t1000\t1000\t1000\n");
  auto third = taker.take(true);
  EXPECT_EQ(taker.status_reads(), 3u);
  EXPECT_EQ(third.find(32)->user, "ann");
  EXPECT_EQ(third.find(32, 6), nullptr);  // the process of start 6 is not found as the new one

  // Its directory's owner changes (new credentials) while its stat stays the same: status is
  // read again at its next whole reading, within kFullReadEvery readings.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir.path / "proc/31").c_str(), 1000, 1000), 0);
    write(dir.path / "proc/31/status", "Name:\tx\nPPid:\t1\nUid:\t0\t0\t0\t0\n");
    qv::Reading later;
    for (uint64_t i = 0; i < qv::ReadingTaker::kFullReadEvery && taker.status_reads() == 3; ++i) {
      later = taker.take(true);
    }
    EXPECT_EQ(taker.status_reads(), 4u);
    EXPECT_EQ(later.find(31)->user, "root");
  }
}

TEST(SharedReadings, ASleepingProcessIsReadWholeOnlyInItsTurn) {
  // 7 sleeps: its stat does not change, so its statm is taken over from the previous reading
  // until its turn comes, but its io is read every time (it may read or write within a tick);
  // 8 runs: its stat changes, and it is read whole at once.
  qvtest::ScratchDir dir;
  write(dir.path / "etc/passwd", "root:x:0:0::/:/bin/sh\n");
  write(dir.path / "proc/stat", "cpu  10 0 10 80 0 0 0 0 0 0\n");
  auto process = [&](int pid, int ticks, int read_bytes, int resident_pages) {
    const auto d = dir.path / "proc" / std::to_string(pid);
    write(d / "stat", std::to_string(pid) + " (p) S 1 1 1 0 -1 0 0 0 0 0 " + std::to_string(ticks) +
                          " 1 0 0 20 0 1 0 5\n");
    write(d / "status", "Name:\tp\nPPid:\t1\nUid:\t0\t0\t0\t0\n");
    write(d / "io", "read_bytes: " + std::to_string(read_bytes) + "\nwrite_bytes: 0\n");
    write(d / "statm", "100 " + std::to_string(resident_pages) + " 0 0 0 0 0\n");
  };
  process(7, 1, 100, 10);
  process(8, 1, 100, 10);
  qv::ReadingTaker taker(qv::SysRoot(dir.path), 64);
  taker.take(true);  // first seen: both read whole
  EXPECT_EQ(taker.full_reads(), 2u);

  process(7, 1, 900, 20);  // same stat, new io and statm
  process(8, 2, 900, 20);  // it ran: a tick more
  uint64_t readings = 0;
  bool seen_stale = false;  // a reading found 7's old statm
  for (; readings < qv::ReadingTaker::kFullReadEvery; ++readings) {
    auto reading = taker.take(true);
    const auto* sleeper = reading.find(7);
    const auto* runner = reading.find(8);
    ASSERT_TRUE(sleeper && runner);
    EXPECT_EQ(runner->io.read_bytes, 900u);
    EXPECT_EQ(runner->resident_kib, 80u);
    EXPECT_EQ(sleeper->io.read_bytes, 900u);
    if (sleeper->resident_kib == 80u) break;
    seen_stale = true;
    EXPECT_EQ(sleeper->resident_kib, 40u);
  }
  EXPECT_LT(readings, qv::ReadingTaker::kFullReadEvery);  // its turn came
  // Until then its statm was not read.
  EXPECT_EQ(seen_stale, taker.stat_only_reads() > 0);
}

TEST(SharedReadings, KeptFilesFollowTheProcessesAndStayWithinTheBudget) {
  qvtest::Child child([] { qvtest::wait_forever(); });
  const auto pid = static_cast<uint32_t>(child.pid());
  qv::ReadingTaker taker(qv::SysRoot("/"), qv::kept_descriptor_budget(qv::descriptor_limit()));
  auto first = taker.take(true);
  ASSERT_NE(first.find(pid), nullptr);
  EXPECT_TRUE(taker.kept().holds(pid));
  child.end();  // ended and reaped: its id is no longer listed
  auto second = taker.take(true);
  EXPECT_EQ(second.find(pid), nullptr);
  EXPECT_FALSE(taker.kept().holds(pid));

  // A taker with no room keeps nothing and reads the same figures.
  qv::ReadingTaker tight(qv::SysRoot(qvtest::fixture("proc-sampling-after")), 0);
  auto open_close = tight.take(true);
  EXPECT_EQ(tight.kept().held(), 0u);
  auto kept = reading_of(qvtest::fixture("proc-sampling-after"), 0);
  ASSERT_EQ(open_close.processes.size(), kept.processes.size());
  for (size_t i = 0; i < kept.processes.size(); ++i) {
    EXPECT_EQ(open_close.processes[i].pid, kept.processes[i].pid);
    EXPECT_EQ(open_close.processes[i].io.read_bytes, kept.processes[i].io.read_bytes);
    EXPECT_EQ(open_close.processes[i].resident_kib, kept.processes[i].resident_kib);
  }
  // A small budget is never passed.
  qv::ReadingTaker small(qv::SysRoot("/"), 5);
  small.take(true);
  small.take(true);
  EXPECT_EQ(small.kept().held(), 5u);

  EXPECT_EQ(qv::kept_descriptor_budget(256), 0u);
  EXPECT_EQ(qv::kept_descriptor_budget(1024), 256u);
  EXPECT_EQ(qv::kept_descriptor_budget(1 << 20), 16384u);
}

}  // namespace
