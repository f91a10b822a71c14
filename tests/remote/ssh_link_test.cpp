// The window's end of the line protocol, against real far ends: quorvane-call --serve itself,
// and small shell scripts that greet in another version, lack the program, or drop the line.
#include "remote/ssh_link.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <asio/thread_pool.hpp>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "test_support.hpp"

namespace {

using qv::remote::LinkProblem;
using qv::remote::SshLink;
using qvtest::Replies;
using namespace std::chrono_literals;

// Polls the link's status until `ready` holds, for up to 10 s.
template <class Ready>
SshLink::Status wait_status(const SshLink& link, Ready ready) {
  SshLink::Status status = link.status();
  for (int i = 0; i < 1000 && !ready(status); ++i) {
    std::this_thread::sleep_for(10ms);
    status = link.status();
  }
  return status;
}

std::vector<std::string> shell(const std::string& script) {
  return {"/bin/sh", "-c", script};
}

qv::Message message(const char* cmd, uint32_t callback) {
  return {cmd, callback, callback + 1};
}

TEST(SshLink, SendsCommandsToTheServingSideAndRoutesAnswersById) {
  asio::thread_pool pool(2);
  Replies replies;
  const std::string serve =
      "exec env QUORVANE_SYSROOT=" + qvtest::fixture("machine-full").string() + " " + QV_CALL_TOOL +
      " --serve";
  auto link = SshLink::start(pool.get_executor(), shell(serve), "box", replies.sink());
  // Sent before the hello: they wait for it.
  link->handle(message("get_interfaces", 10));
  link->handle(message("get_nothing", 20));
  link->handle(qvtest::message(R"({"cmd":"get_batteries","callback":30,"error":31,"extra":[1]})"));
  // machine-full's /sys/class/net holds enp3s0 and wlp2s0.
  EXPECT_EQ(replies.wait(10), R"(["enp3s0","wlp2s0"])");
  EXPECT_EQ(replies.wait(21), R"("command get_nothing not found")");
  // Its two batteries, BAT0 first.
  EXPECT_TRUE(replies.wait(30).starts_with(R"([{"model":"01AV422")")) << replies.wait(30);
  EXPECT_EQ(replies.count(), 3u);
  const auto status = link->status();
  EXPECT_EQ(status.state, SshLink::State::Connected);
  EXPECT_TRUE(status.ever_connected);
  EXPECT_EQ(status.remote_version, "1.0.0");
  link->stop();
  pool.join();
}

TEST(SshLink, AFarEndThatCannotServeIsReportedAndItsCommandsFail) {
  struct Case {
    const char* script;
    LinkProblem problem;
    const char* detail;
  };
  const Case cases[] = {
      {R"(echo '{"quorvane_serve":99,"version":"9.0.0"}'; exec cat >/dev/null)",
       LinkProblem::Version,
       "quorvane-call on box speaks protocol version 99 (quorvane 9.0.0); this window speaks "
       "version 1"},
      {"echo 'sh: 1: quorvane-call: not found' >&2; exit 127", LinkProblem::Missing,
       "sh: 1: quorvane-call: not found"},
      {"echo 'ann@box: Permission denied (publickey).' >&2; exit 255", LinkProblem::AuthRefused,
       "ann@box: Permission denied (publickey)."},
      {"echo 'Welcome to box'; exit 0", LinkProblem::Version, "Welcome to box"},
  };
  for (const auto& c : cases) {
    asio::thread_pool pool(2);
    Replies replies;
    // The far end answers only once the command below has reached the link. Otherwise a test
    // thread held back on a busy machine could send it after the try had ended, and the link
    // would rightly refuse it at once as between tries.
    qvtest::ScratchDir dir;
    const std::string gate = (dir.path / "go").string();
    const std::string script =
        "while [ ! -e '" + gate + "' ]; do sleep 0.01; done; " + std::string(c.script);
    auto link = SshLink::start(pool.get_executor(), shell(script), "box", replies.sink());
    link->handle(message("get_processes", 40));
    std::ofstream{gate}.close();
    const auto status =
        wait_status(*link, [](const auto& s) { return s.state == SshLink::State::Waiting; });
    EXPECT_EQ(status.state, SshLink::State::Waiting) << c.script;
    EXPECT_FALSE(status.ever_connected) << c.script;
    EXPECT_EQ(status.problem, c.problem) << c.script;
    EXPECT_EQ(status.detail, c.detail) << c.script;
    EXPECT_EQ(replies.wait(41), qv::Json("could not connect to box: " + status.detail).dump())
        << c.script;
    // Between tries a command is refused at once.
    link->handle(message("get_processes", 50));
    EXPECT_EQ(replies.wait(51), R"("not connected to box")") << c.script;
    link->stop();
    pool.join();
  }
}

// The pid a far end's script wrote in `file`, once it has written it (for up to 10 s).
pid_t wait_pid(const std::filesystem::path& file) {
  for (int i = 0; i < 1000; ++i) {
    pid_t pid = 0;
    if (std::ifstream in{file}; in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

// Whether `pid` has gone (and been reaped), waiting up to 10 s for it.
bool ends(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    if (::kill(pid, 0) != 0) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(SshLink, ATryWithoutAHelloIsEndedAtTheGreetingLimit) {
  struct Case {
    const char* script;  // after it has written its pid
    LinkProblem problem;
    const char* detail;
  };
  const Case cases[] = {
      // ssh asking through an askpass-less prompt that nobody in the window can answer.
      {"echo \"ann@box's password: \" >&2; exec sleep 60", LinkProblem::NoGreeting,
       "ann@box's password:"},
      // A login that never runs the command, and says nothing.
      {"exec sleep 60", LinkProblem::NoGreeting,
       "no answer from quorvane-call --serve on box within 1 s"},
      // Lines that are not a hello do not hold the limit off.
      {"echo 'Welcome to box'; exec sleep 60", LinkProblem::NoGreeting,
       "no answer from quorvane-call --serve on box within 1 s"},
      // Words of ssh's that say why decide what the window says.
      {"echo 'ann@box: Permission denied (publickey).' >&2; exec sleep 60",
       LinkProblem::AuthRefused, "ann@box: Permission denied (publickey)."},
  };
  for (const auto& c : cases) {
    asio::thread_pool pool(2);
    Replies replies;
    qvtest::ScratchDir dir;
    const auto pid_file = dir.path / "pid";
    const std::string script = "echo $$ > '" + pid_file.string() + "'; " + c.script;
    auto link = SshLink::start(pool.get_executor(), shell(script), "box", replies.sink(), 300ms);
    link->handle(message("get_processes", 40));
    const pid_t pid = wait_pid(pid_file);
    ASSERT_GT(pid, 0) << c.script;
    const auto status =
        wait_status(*link, [](const auto& s) { return s.state == SshLink::State::Waiting; });
    EXPECT_EQ(status.state, SshLink::State::Waiting) << c.script;
    EXPECT_EQ(status.problem, c.problem) << c.script;
    EXPECT_EQ(status.detail, c.detail) << c.script;
    EXPECT_EQ(replies.wait(41), qv::Json("could not connect to box: " + status.detail).dump())
        << c.script;
    EXPECT_TRUE(ends(pid)) << c.script;
    link->stop();
    pool.join();
  }
}

TEST(SshLink, EndNowEndsTheRunningSshAndStartsNoOther) {
  asio::thread_pool pool(2);
  Replies replies;
  qvtest::ScratchDir dir;
  const auto pids = dir.path / "pids";
  auto link = SshLink::start(pool.get_executor(),
                             shell("echo $$ >> '" + pids.string() + "'; exec sleep 60"), "box",
                             replies.sink());
  const pid_t pid = wait_pid(pids);
  ASSERT_GT(pid, 0);
  link->end_now();
  EXPECT_TRUE(ends(pid));
  // Its end is reported as usual, and no retry follows it (the first comes after 1 s).
  wait_status(*link, [](const auto& s) { return s.state == SshLink::State::Waiting; });
  link->handle(message("get_processes", 40));
  EXPECT_EQ(replies.wait(41), R"("not connected to box")");
  pool.join();  // returns only once nothing is left to run: no retry timer waits
  std::ifstream in{pids};
  std::stringstream started;
  started << in.rdbuf();
  EXPECT_EQ(started.str(), std::to_string(pid) + "\n");
}

TEST(SshLink, ALostConnectionFailsWhatWasInFlightAndComesBack) {
  asio::thread_pool pool(2);
  Replies replies;
  // Greets, takes one request, and hangs up without answering it.
  auto link = SshLink::start(pool.get_executor(),
                             shell(R"(echo '{"quorvane_serve":1,"version":"1.0.0"}'; read x)"),
                             "box", replies.sink());
  wait_status(*link, [](const auto& s) { return s.state == SshLink::State::Connected; });
  link->handle(message("get_processes", 60));
  EXPECT_EQ(replies.wait(61), R"("the connection to box was lost")");
  auto lost = link->status();
  EXPECT_TRUE(lost.ever_connected);
  EXPECT_EQ(lost.problem, LinkProblem::Lost);
  // The next try comes a second later, and greets again.
  const auto back = wait_status(*link, [](const auto& s) {
    return s.state == SshLink::State::Connected && s.problem == LinkProblem::None;
  });
  EXPECT_EQ(back.state, SshLink::State::Connected);
  link->stop();
  pool.join();
}

TEST(SshLink, SignalsAreNeverHeldAndNeedAProcessListOfTheirConnection) {
  asio::thread_pool pool(2);
  Replies replies;
  qvtest::ScratchDir dir;
  const std::string gate = (dir.path / "go").string();
  const std::string pidfile = (dir.path / "serving").string();
  // Serves machine-full once the gate is open; writes its pid, so the test can cut the line.
  const std::string script =
      "while [ ! -e '" + gate + "' ]; do sleep 0.01; done; echo $$ > '" + pidfile +
      "'; exec env QUORVANE_SYSROOT=" + qvtest::fixture("machine-full").string() + " " +
      QV_CALL_TOOL + " --serve";
  auto link = SshLink::start(pool.get_executor(), shell(script), "box", replies.sink());
  const auto stop_2044 = [](uint32_t callback) {
    return qvtest::message("{\"cmd\":\"signal_process\",\"callback\":" + std::to_string(callback) +
                           ",\"error\":" + std::to_string(callback + 1) +
                           ",\"pid\":\"2044\",\"signal\":\"stop\"}");
  };
  // While the first try waits for its hello, a signal is refused at once (the gate is still
  // closed: a held signal would get no answer at all), and other commands wait.
  link->handle(message("get_interfaces", 10));
  link->handle(qvtest::message(
      R"({"cmd":"kill_process","callback":20,"error":21,"process":{"pid":"2044"}})"));
  EXPECT_EQ(replies.wait(21), R"("not connected to box")");
  EXPECT_EQ(replies.count(), 1u);
  std::ofstream{gate}.close();
  EXPECT_EQ(replies.wait(10), R"(["enp3s0","wlp2s0"])");

  const std::string unknown =
      R"("the processes of box are not known on this connection yet: wait for the next refresh")";
  // Connected, but no process list has come back yet.
  link->handle(stop_2044(30));
  EXPECT_EQ(replies.wait(31), unknown);
  link->handle(message("get_processes", 40));
  EXPECT_TRUE(replies.wait(40).starts_with("[{")) << replies.wait(40);
  // Now it reaches the far end, which cannot signal a fixture machine's process.
  link->handle(stop_2044(50));
  EXPECT_EQ(replies.wait(51), R"("Failed to send SIGSTOP to process with PID 2044")");

  // The line is cut; the next connection knows no process until its own list has come back.
  std::ifstream in(pidfile);
  pid_t serving = 0;
  in >> serving;
  ASSERT_GT(serving, 0);
  ASSERT_EQ(::kill(serving, SIGKILL), 0);
  wait_status(*link, [](const auto& s) { return s.problem == LinkProblem::Lost; });
  const auto back = wait_status(*link, [](const auto& s) {
    return s.state == SshLink::State::Connected && s.problem == LinkProblem::None;
  });
  ASSERT_EQ(back.state, SshLink::State::Connected);
  link->handle(stop_2044(60));
  EXPECT_EQ(replies.wait(61), unknown);
  link->handle(message("get_processes", 70));
  EXPECT_TRUE(replies.wait(70).starts_with("[{"));
  link->handle(stop_2044(80));
  EXPECT_EQ(replies.wait(81), R"("Failed to send SIGSTOP to process with PID 2044")");
  link->stop();
  pool.join();
}

}  // namespace
