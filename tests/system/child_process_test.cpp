// The child-process helper with real children: a read that ends at the output's end or gives up
// at its limit, a group ended whole, a reap that never waits, and a program that cannot start.
#include "system/child_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "system/sysroot.hpp"
#include "system/text.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Polls `done` until it holds, for up to 30 s; each poll is one call of it.
template <class Done>
bool eventually(Done done) {
  const auto give_up = Clock::now() + 30s;
  while (!done()) {
    if (Clock::now() >= give_up) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::vector<std::string> shell(const std::string& script) {
  return {"/bin/sh", "-c", script};
}

TEST(ChildProcess, ReadsToTheEndOrGivesUpAtTheLimit) {
  std::string problem;
  auto quick = qv::spawn_child(shell("printf 'one\\ntwo'"), {}, problem);
  ASSERT_TRUE(quick) << problem;
  std::string out;
  EXPECT_TRUE(qv::read_to_end(quick->out, out, Clock::now() + 30s));
  EXPECT_EQ(out, "one\ntwo");
  ::close(quick->out);
  EXPECT_EQ(qv::wait_for_child(*quick), 0);

  auto hung = qv::spawn_child(shell("exec /bin/sleep 600"), {}, problem);
  ASSERT_TRUE(hung) << problem;
  const auto begun = Clock::now();
  EXPECT_FALSE(qv::read_to_end(hung->out, out, begun + 200ms));
  EXPECT_GE(Clock::now() - begun, 200ms);
  EXPECT_EQ(qv::reap_if_ended(*hung), std::nullopt);  // still running
  ::close(hung->out);
  qv::signal_child(*hung, SIGKILL);
  EXPECT_EQ(qv::wait_for_child(*hung), -1);  // a signal ended it
}

// In a group of its own, a child is ended together with what it started: here a second sleep
// whose output goes elsewhere, so that the pipe ends as soon as it has named it.
TEST(ChildProcess, AGroupOfItsOwnIsEndedWhole) {
  std::string problem;
  auto child =
      qv::spawn_child(shell("/bin/sleep 600 >/dev/null & echo $!; exec /bin/sleep 600 >/dev/null"),
                      {.own_group = true}, problem);
  ASSERT_TRUE(child) << problem;
  std::string out;
  ASSERT_TRUE(qv::read_to_end(child->out, out, Clock::now() + 30s));
  ::close(child->out);
  const std::string started(qv::trim(out));
  ASSERT_TRUE(qv::to_u64(started)) << out;
  qv::signal_child(*child, SIGKILL);
  EXPECT_EQ(qv::wait_for_child(*child), -1);
  // Gone, or a zombie waiting for its new parent: the signal lands asynchronously.
  const std::filesystem::path stat = "/proc/" + started + "/stat";
  EXPECT_TRUE(eventually([&] {
    auto text = qv::read_text_file(stat);
    return !text || text->find(") Z ") != std::string::npos;
  })) << "the process the child started still runs";
}

TEST(ChildProcess, ReapsWithoutWaitingAndGivesTheExitStatus) {
  std::string problem;
  auto child =
      qv::spawn_child(shell("read line; exit 3"), {.pipe_in = true, .pipe_out = false}, problem);
  ASSERT_TRUE(child) << problem;
  EXPECT_EQ(child->out, -1);
  EXPECT_EQ(qv::reap_if_ended(*child), std::nullopt);  // it waits for its input to end
  ::close(child->in);
  std::optional<int> status;
  EXPECT_TRUE(eventually([&] { return (status = qv::reap_if_ended(*child)).has_value(); }));
  EXPECT_EQ(status, 3);
  EXPECT_EQ(qv::reap_if_ended(*child), -1);  // reaped already: nothing left to wait for

  EXPECT_FALSE(qv::spawn_child({"/no/such/program"}, {}, problem));
  EXPECT_EQ(problem, "could not start /no/such/program: No such file or directory");
}

}  // namespace
