// The process snapshot on live child processes: files kept open between two refreshes read the
// same figures as files opened afresh, a process that ends in between is gone from the second
// reading, and an id taken over by a new process in between is not read as the old one.
#include "sysinfo_snapshot.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A forked child running `body`; killed and reaped by the destructor unless reaped before.
class Child {
 public:
  template <typename Body>
  explicit Child(Body body) {
    pid_ = ::fork();
    if (pid_ == 0) {
      body();
      ::_exit(0);
    }
  }
  ~Child() { end(); }
  void end() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

[[noreturn]] void spin_forever() {
  volatile uint64_t spin = 0;
  for (;;) spin = spin + 1;
}

[[noreturn]] void wait_forever() {
  for (;;) ::pause();
}

size_t open_descriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

uint64_t busy_ticks(const qv::sysinfo::ProcessInfo& p) {
  return p.stat.user + p.stat.system;
}

// Both ways of taking the second reading: through the kept files and by opening them again.
constexpr size_t kKeepAll = SIZE_MAX;
constexpr size_t kKeepNone = 0;

TEST(ProcessSnapshot, SecondReadingThroughKeptFilesSeesTheProcessWork) {
  Child busy([] { spin_forever(); });
  qv::SysRoot root("/");
  qv::sysinfo::ProcFs proc(root);
  std::vector<std::string> ids = {std::to_string(busy.pid()), std::to_string(::getpid())};
  for (size_t keep : {kKeepAll, kKeepNone}) {
    SCOPED_TRACE(keep == kKeepAll ? "kept files" : "files opened again");
    size_t before = open_descriptors();
    qv::sysinfo::ProcessSnapshot snapshot(proc, ids, keep);
    snapshot.refresh(/*keep_open=*/true);
    const auto* first = snapshot.find(static_cast<uint32_t>(busy.pid()));
    ASSERT_NE(first, nullptr);
    uint64_t ticks = busy_ticks(*first);
    EXPECT_EQ(open_descriptors(), before + (keep == kKeepAll ? 4 : 0));  // stat and io of two

    // Until the child has used at least a few ticks (a loaded machine may take a while).
    const auto* second = first;
    for (int attempt = 0; attempt < 50 && busy_ticks(*second) < ticks + 3; ++attempt) {
      ::usleep(100'000);
      snapshot.refresh(/*keep_open=*/true);
      second = snapshot.find(static_cast<uint32_t>(busy.pid()));
      ASSERT_NE(second, nullptr);
    }
    EXPECT_GE(busy_ticks(*second), ticks + 3);
    EXPECT_EQ(second->stat.state.size(), 1u);
    ASSERT_NE(snapshot.find(static_cast<uint32_t>(::getpid())), nullptr);

    snapshot.refresh();  // the last reading closes what was kept
    EXPECT_EQ(open_descriptors(), before);
  }
}

TEST(ProcessSnapshot, ProcessThatEndsBetweenReadingsIsGone) {
  qv::SysRoot root("/");
  qv::sysinfo::ProcFs proc(root);
  for (size_t keep : {kKeepAll, kKeepNone}) {
    SCOPED_TRACE(keep == kKeepAll ? "kept files" : "files opened again");
    Child child([] { wait_forever(); });
    auto pid = static_cast<uint32_t>(child.pid());
    size_t before = open_descriptors();
    {
      qv::sysinfo::ProcessSnapshot snapshot(proc, {std::to_string(pid), "not-a-pid"}, keep);
      EXPECT_EQ(snapshot.processes().size(), 1u);
      snapshot.refresh(/*keep_open=*/true);
      ASSERT_NE(snapshot.find(pid), nullptr);
      child.end();
      snapshot.refresh(/*keep_open=*/true);
      EXPECT_EQ(snapshot.find(pid), nullptr);
    }
    EXPECT_EQ(open_descriptors(), before);  // the destructor closes whatever was still kept
  }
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
  snapshot.refresh(/*keep_open=*/true);
  ASSERT_NE(snapshot.find(static_cast<uint32_t>(pid)), nullptr);
  old->end();
  auto newcomer = child_with_pid(pid);
  if (!newcomer) GTEST_SKIP() << "could not get process id " << pid << " again";
  // The kept files still name the process that ended: no reading, so no share or speed is
  // made from two different processes' counters.
  snapshot.refresh();
  EXPECT_EQ(snapshot.find(static_cast<uint32_t>(pid)), nullptr);
}

}  // namespace
