// signal_process and get_process_details against real child processes of this test, through
// the dispatcher with the real command table: the arguments at the top level of the message.
#include "processes/signal.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "child_process.hpp"
#include "processes/process_dirs.hpp"
#include "test_support.hpp"

namespace {

using qvtest::Child;
using qvtest::wait_forever;

// The kernel's name of a process, as the error texts name it.
std::string comm_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

qvtest::Reply send(const std::string& pid, const qv::Json& signal) {
  return qvtest::call("signal_process", {{"pid", pid}, {"signal", signal}});
}

TEST(SignalProcess, EachNameSendsItsSignal) {
  const std::pair<const char*, int> cases[] = {
      {"term", SIGTERM}, {"kill", SIGKILL}, {"hup", SIGHUP}, {"int", SIGINT}};
  for (auto [name, number] : cases) {
    Child child([] { wait_forever(); });
    auto reply = send(std::to_string(child.pid()), name);
    EXPECT_TRUE(reply.ok) << name << ": " << reply.value.dump();
    EXPECT_EQ(reply.value, nullptr);
    int status = child.reap();
    ASSERT_TRUE(WIFSIGNALED(status)) << name;
    EXPECT_EQ(WTERMSIG(status), number) << name;
  }
}

TEST(SignalProcess, EndReachesAProcessThatHandlesIt) {
  // The child cleans up and leaves with its own code when asked to end.
  Child child([] {
    struct sigaction action {};
    action.sa_handler = [](int) { ::_exit(7); };
    ::sigaction(SIGTERM, &action, nullptr);
    ::kill(::getpid(), SIGSTOP);  // tells the test that the handler is in place
    wait_forever();
  });
  int status = 0;
  ASSERT_EQ(::waitpid(child.pid(), &status, WUNTRACED), child.pid());
  ASSERT_TRUE(WIFSTOPPED(status));
  std::string pid = std::to_string(child.pid());
  EXPECT_TRUE(send(pid, "term").ok);  // pending while it is stopped
  EXPECT_TRUE(send(pid, "cont").ok);
  status = child.reap();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(SignalProcess, StopThenContinue) {
  Child child([] { wait_forever(); });
  std::string pid = std::to_string(child.pid());
  int status = 0;
  EXPECT_TRUE(send(pid, "stop").ok);
  ASSERT_EQ(::waitpid(child.pid(), &status, WUNTRACED), child.pid());
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(WSTOPSIG(status), SIGSTOP);
  EXPECT_TRUE(send(pid, "cont").ok);
  ASSERT_EQ(::waitpid(child.pid(), &status, WCONTINUED), child.pid());
  EXPECT_TRUE(WIFCONTINUED(status));
}

TEST(SignalProcess, ErrorsNameThePidAndTheSignal) {
  Child child([] { wait_forever(); });
  std::string pid = std::to_string(child.pid());
  child.end();
  const std::string sig = "invalid args `signal` for command `signal_process`: ";
  const std::string arg_pid = "invalid args `pid` for command `signal_process`: ";
  struct Case {
    qv::Json args;
    std::string error;
  };
  const Case cases[] = {
      {{{"pid", pid}, {"signal", "term"}}, "No process found with PID " + pid},
      {{{"pid", "4294967296"}, {"signal", "stop"}}, "No process found with PID 4294967296"},
      {{{"pid", "abc"}, {"signal", "term"}}, "Invalid PID: abc"},
      {{{"pid", "-5"}, {"signal", "cont"}}, "Invalid PID: -5"},
      {{{"pid", ""}, {"signal", "kill"}}, "Invalid PID: "},
      // Refused by the bridge before any process is looked up.
      {{{"pid", "1"}, {"signal", "quit"}},
       sig + "invalid value: string \"quit\", expected one of `term`, `kill`, `stop`, `cont`, "
             "`hup`, `int`"},
      {{{"pid", "1"}, {"signal", "TERM"}},
       sig + "invalid value: string \"TERM\", expected one of `term`, `kill`, `stop`, `cont`, "
             "`hup`, `int`"},
      {{{"pid", "1"}, {"signal", 15}}, sig + "invalid type: integer `15`, expected a string"},
      {{{"pid", "1"}}, sig + "command signal_process missing required key signal"},
      {{{"signal", "term"}}, arg_pid + "command signal_process missing required key pid"},
      {{{"pid", 1}, {"signal", "term"}}, arg_pid + "invalid type: integer `1`, expected a string"},
      // The old shape, one object under one key, is not these commands' shape.
      {{{"process", {{"pid", "1"}}}}, arg_pid + "command signal_process missing required key pid"},
  };
  for (const auto& c : cases) {
    auto reply = qvtest::call("signal_process", c.args);
    EXPECT_FALSE(reply.ok) << c.args.dump();
    EXPECT_EQ(reply.value, c.error) << c.args.dump();
  }
}

TEST(SignalProcess, WithoutTheRightIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  Child target([] { wait_forever(); });
  std::string pid = std::to_string(target.pid());
  std::string expected = "Failed to send SIGSTOP to process with PID " + pid + " (" +
                         comm_of(target.pid()) + "): permission denied";
  Child asker([&pid, &expected] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    auto error = qv::signal_process(qv::SysRoot("/"), pid, *qv::signal_named("stop"));
    ::_exit(error == expected ? 0 : 1);
  });
  int status = asker.reap();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(::kill(target.pid(), 0), 0);  // still alive
}

TEST(SignalProcess, KernelThreadsAndZombiesAreNotSaidToTakeASignal) {
  // desktop-browser-kthreads: kthreadd (2) and a kworker (58) carry PF_KTHREAD in field 9 of
  // their stat; 2500 "updater" is a zombie. These answers come before any signal is sent.
  const auto root = qvtest::fixture("desktop-browser-kthreads");
  const std::string thread = ": it is a kernel thread, which ignores signals";
  const std::string zombie =
      ": it has already ended and waits for its parent to collect it (a zombie)";
  const std::pair<qv::Json, std::string> cases[] = {
      {{{"pid", "2"}, {"signal", "kill"}},
       "Failed to send SIGKILL to process with PID 2 (kthreadd)" + thread},
      {{{"pid", "58"}, {"signal", "term"}},
       "Failed to send SIGTERM to process with PID 58 (kworker/1:2-events)" + thread},
      {{{"pid", "2500"}, {"signal", "cont"}},
       "Failed to send SIGCONT to process with PID 2500 (updater)" + zombie},
      // A process that runs, on a machine that is only a picture: the plain failure, as before.
      {{{"pid", "2044"}, {"signal", "term"}}, "Failed to send SIGTERM to process with PID 2044"},
  };
  for (const auto& [args, error] : cases) {
    auto reply = qvtest::call("signal_process", args, root);
    EXPECT_EQ(reply.value, error) << args.dump();
  }
  auto kill = qvtest::call("kill_process", {{"process", {{"pid", "2500"}}}}, root);
  EXPECT_EQ(kill.value, "Failed to kill process with PID 2500 (updater)" + zombie);

  // The same on this machine: a child that has exited and is not reaped yet...
  Child child([] { ::_exit(0); });
  std::string pid = std::to_string(child.pid());
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOWAIT), 0);
  auto reply = send(pid, "term");
  EXPECT_EQ(reply.value, "Failed to send SIGTERM to process with PID " + pid + " (" +
                             comm_of(child.pid()) + ")" + zombie);
  // ...and the kernel's thread daemon, where this machine shows it.
  std::ifstream stat("/proc/2/stat");
  std::string line;
  std::getline(stat, line);
  auto parsed = qv::sysinfo::parse_proc_stat(line);
  if (parsed && (parsed->flags & 0x00200000) != 0) {
    EXPECT_EQ(send("2", "cont").value,
              "Failed to send SIGCONT to process with PID 2 (" + comm_of(2) + ")" + thread);
  }
}

TEST(ProcessDetailsLive, AChildWithAKnownCommandLine) {
  qvtest::ScratchDir dir;
  // A copy of sleep under a name longer than the kernel keeps, started in the scratch folder.
  auto binary = dir.path / "qv-details-sleeper";
  std::filesystem::copy_file("/bin/sleep", binary);
  std::string path = binary.string();
  std::string cwd = dir.path.string();
  Child child([&] {
    if (::chdir(cwd.c_str()) != 0) ::_exit(2);
    ::execl(path.c_str(), path.c_str(), "600", "--", nullptr);
    ::_exit(3);
  });
  std::string pid = std::to_string(child.pid());
  // The exec has happened once the kernel's name and the command line are the new ones. Both
  // are checked: the answer reads the name before the command line, so one read can fall on
  // the exec and see the old name with the new command line.
  qv::Json got;
  for (int i = 0; i < 2000; ++i) {
    auto reply = qvtest::call("get_process_details", {{"pid", pid}});
    ASSERT_TRUE(reply.ok) << reply.value.dump();
    got = reply.value;
    if (got["name"] == "qv-details-sleeper" && got["command_line"] == path + " 600 --") break;
    ::usleep(5000);
  }
  EXPECT_EQ(got["pid"], pid);
  EXPECT_EQ(got["name"], "qv-details-sleeper");  // 18 bytes, the kernel keeps 15
  EXPECT_EQ(got["command_line"], path + " 600 --");
  EXPECT_EQ(got["executable"], path);
  EXPECT_EQ(got["working_directory"], cwd);
  EXPECT_EQ(got["threads"], 1);
  // The child keeps the nice value of the test run (not 0 when the run itself was niced); the
  // kernel's priority of a normal process is 20 plus its nice value.
  errno = 0;
  int nice = ::getpriority(PRIO_PROCESS, 0);
  ASSERT_EQ(errno, 0);
  EXPECT_EQ(got["nice"], nice);
  EXPECT_EQ(got["priority"], 20 + nice);
  ASSERT_TRUE(got["open_files"].is_number_unsigned());
  EXPECT_GE(got["open_files"].get<uint64_t>(), 3u);  // at least the three standard streams
  // Started within the last minute by the clock of this machine.
  int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  ASSERT_TRUE(got["start_time"].is_number_integer());
  EXPECT_NEAR(static_cast<double>(got["start_time"].get<int64_t>()), static_cast<double>(now_ms),
              60000.0);
  EXPECT_LE(got["elapsed_seconds"].get<int64_t>(), 60);
  EXPECT_TRUE(got["cgroup"].is_string());

  child.end();
  auto gone = qvtest::call("get_process_details", {{"pid", pid}});
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.value, "No process found with PID " + pid);
  auto missing = qvtest::call("get_process_details", qv::Json::object());
  EXPECT_EQ(missing.value,
            "invalid args `pid` for command `get_process_details`: command get_process_details "
            "missing required key pid");
}

}  // namespace
