// The process snapshot on live child processes: a later refresh sees the work a process did, a
// process that ends in between is gone from the second reading, and an id taken over by a new
// process in between is not read as the old one.
#include "processes/snapshot.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.hpp"

namespace {

using qvtest::Child;
using qvtest::wait_forever;

[[noreturn]] void spin_forever() {
  volatile uint64_t spin = 0;
  for (;;) spin = spin + 1;
}

uint64_t busy_ticks(const qv::sysinfo::ProcessInfo& p) {
  return p.stat.user + p.stat.system;
}

TEST(ProcessSnapshot, LaterRefreshSeesTheProcessWork) {
  Child busy([] { spin_forever(); });
  qv::SysRoot root("/");
  qv::sysinfo::ProcFs proc(root);
  qv::sysinfo::ProcessSnapshot snapshot(proc, {std::to_string(busy.pid()), "not-a-pid"});
  EXPECT_EQ(snapshot.processes().size(), 1u);
  snapshot.refresh();
  const auto* first = snapshot.find(static_cast<uint32_t>(busy.pid()));
  ASSERT_NE(first, nullptr);
  uint64_t ticks = busy_ticks(*first);
  uint64_t started = first->stat.start_time;
  EXPECT_GT(started, 0u);

  // Until the child has used at least a few ticks (a loaded machine may take a while).
  const auto* later = first;
  for (int attempt = 0; attempt < 50 && busy_ticks(*later) < ticks + 3; ++attempt) {
    ::usleep(100'000);
    snapshot.refresh();
    later = snapshot.find(static_cast<uint32_t>(busy.pid()));
    ASSERT_NE(later, nullptr);
  }
  EXPECT_GE(busy_ticks(*later), ticks + 3);
  EXPECT_EQ(later->stat.start_time, started);
  EXPECT_EQ(later->stat.state.size(), 1u);
}

TEST(ProcessSnapshot, ProcessThatEndsBetweenReadingsIsGone) {
  qv::SysRoot root("/");
  qv::sysinfo::ProcFs proc(root);
  Child child([] { wait_forever(); });
  auto pid = static_cast<uint32_t>(child.pid());
  qv::sysinfo::ProcessSnapshot snapshot(proc, {std::to_string(pid)});
  snapshot.refresh();
  ASSERT_NE(snapshot.find(pid), nullptr);
  child.end();
  snapshot.refresh();
  EXPECT_EQ(snapshot.find(pid), nullptr);
}

// Makes the next process id the system hands out equal to `pid` (root only; racy on a busy
// machine, hence the attempts). Answers the child that got it, or nothing.
std::unique_ptr<Child> child_with_pid(pid_t pid) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    {
      std::ofstream last("/proc/sys/kernel/ns_last_pid");
      if (!last) return nullptr;
      last << pid - 1;
      if (!last.flush()) return nullptr;
    }
    auto child = std::make_unique<Child>([] { wait_forever(); });
    if (child->pid() == pid) return child;
  }
  return nullptr;
}

TEST(ProcessSnapshot, IdTakenOverBetweenReadingsIsNotReadAsTheOldProcess) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to choose the next process id";
  qv::SysRoot root("/");
  qv::sysinfo::ProcFs proc(root);
  auto old = std::make_unique<Child>([] { spin_forever(); });
  pid_t pid = old->pid();
  qv::sysinfo::ProcessSnapshot snapshot(proc, {std::to_string(pid)});
  snapshot.refresh();
  ASSERT_NE(snapshot.find(static_cast<uint32_t>(pid)), nullptr);
  ::usleep(50'000);  // start times are counted in clock ticks: the newcomer's must differ
  old->end();
  auto newcomer = child_with_pid(pid);
  if (!newcomer) GTEST_SKIP() << "could not get process id " << pid << " again";
  // The newcomer started later: it is not read as the process that ended, so no share or speed
  // is made from two different processes' counters.
  snapshot.refresh();
  EXPECT_EQ(snapshot.find(static_cast<uint32_t>(pid)), nullptr);
}

}  // namespace
