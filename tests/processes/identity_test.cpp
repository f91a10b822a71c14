// A process named by its id and its start (`start_ticks`, as the rows and the details give it):
// kill_process, signal_process and get_process_details act on that very process or answer that
// there is none, through the dispatcher with the real command table.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "child_process.hpp"
#include "processes/process_dirs.hpp"
#include "test_support.hpp"

namespace {

using qvtest::Child;
using qvtest::wait_forever;

uint64_t start_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream text;
  text << in.rdbuf();
  auto stat = qv::sysinfo::parse_proc_stat(text.str());
  EXPECT_TRUE(stat) << pid;
  return stat ? stat->start_time : 0;
}

bool alive(const Child& child) {
  int status = 0;
  return ::waitpid(child.pid(), &status, WNOHANG) == 0;
}

// One call of each command on process `pid` with the start `start`.
qvtest::Reply kill(const std::string& pid, uint64_t start) {
  return qvtest::call("kill_process", {{"process", {{"pid", pid}, {"start_ticks", start}}}});
}
qvtest::Reply term(const std::string& pid, uint64_t start) {
  return qvtest::call("signal_process", {{"pid", pid}, {"signal", "term"}, {"start_ticks", start}});
}
qvtest::Reply details(const std::string& pid, uint64_t start) {
  return qvtest::call("get_process_details", {{"pid", pid}, {"start_ticks", start}});
}

TEST(ProcessIdentity, AnotherStartIsAnotherProcessAndIsLeftAlone) {
  for (auto command : {kill, term, details}) {
    Child child([] { wait_forever(); });
    std::string pid = std::to_string(child.pid());
    uint64_t start = start_of(child.pid());
    // The same id under a later start: the process the caller saw has gone.
    auto refused = command(pid, start + 1);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.value, "No process found with PID " + pid);
    EXPECT_TRUE(alive(child)) << pid;
    // The true start reaches it.
    auto done = command(pid, start);
    EXPECT_TRUE(done.ok) << done.value.dump();
  }
  // The signals have landed: the child is killed, or ended by SIGTERM.
  const std::pair<decltype(&kill), int> sent[] = {{kill, SIGKILL}, {term, SIGTERM}};
  for (auto [command, signal] : sent) {
    Child child([] { wait_forever(); });
    ASSERT_TRUE(command(std::to_string(child.pid()), start_of(child.pid())).ok);
    int status = child.reap();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
  }
}

TEST(ProcessIdentity, TheRowsAndTheDetailsGiveTheStartTheCommandsTake) {
  // machine-full/proc/2044/stat: "… 20 0 4 0 6132 …" (field 22).
  auto root = qvtest::fixture("machine-full");
  auto rows = qvtest::call("get_processes", qv::Json::object(), root);
  ASSERT_TRUE(rows.ok);
  const qv::Json* firefox = nullptr;
  for (const auto& row : rows.value) {
    if (row["pid"] == "2044") firefox = &row;
  }
  ASSERT_NE(firefox, nullptr);
  EXPECT_EQ((*firefox)["start_ticks"], 6132);
  auto shown = qvtest::call("get_process_details", {{"pid", "2044"}}, root);
  EXPECT_EQ(shown.value["start_ticks"], 6132);

  struct Case {
    const char* cmd;
    qv::Json args;
    qv::Json answer;  // an error text, or true for an answer that is not one
  };
  const Case cases[] = {
      {"get_process_details", {{"pid", "2044"}, {"start_ticks", 6132}}, true},
      {"get_process_details",
       {{"pid", "2044"}, {"start_ticks", 6131}},
       "No process found with PID 2044"},
      {"get_process_details", {{"pid", "2044"}, {"start_ticks", nullptr}}, true},
      // A re-rooted machine's processes are found, but cannot be signalled from here.
      {"signal_process",
       {{"pid", "2044"}, {"signal", "stop"}, {"start_ticks", 6132}},
       "Failed to send SIGSTOP to process with PID 2044"},
      {"signal_process",
       {{"pid", "2044"}, {"signal", "stop"}, {"start_ticks", 0}},
       "No process found with PID 2044"},
      {"signal_process",
       {{"pid", "2044"}, {"signal", "stop"}},
       "Failed to send SIGSTOP to process with PID 2044"},
      {"kill_process", {{"process", *firefox}}, "Failed to kill process with PID 2044"},
      {"kill_process",
       {{"process", {{"pid", "2044"}, {"start_ticks", 99}}}},
       "No process found with PID 2044"},
      {"kill_process", {{"process", {{"pid", "2044"}}}}, "Failed to kill process with PID 2044"},
  };
  for (const auto& c : cases) {
    auto reply = qvtest::call(c.cmd, c.args, root);
    if (c.answer == true) {
      EXPECT_TRUE(reply.ok) << c.cmd << " " << c.args.dump() << ": " << reply.value.dump();
    } else {
      EXPECT_FALSE(reply.ok) << c.cmd << " " << c.args.dump();
      EXPECT_EQ(reply.value, c.answer) << c.cmd << " " << c.args.dump();
    }
  }
}

TEST(ProcessIdentity, AStartThatIsNoWholeNumberIsRefused) {
  // An id no process can have: were the argument let through, nothing would be signalled.
  const std::string kNoPid = "4294967295";
  const std::pair<qv::Json, std::string> values[] = {
      {"6132", "invalid type: string \"6132\", expected u64"},
      {-1, "invalid value: integer `-1`, expected u64"},
      {1.5, "invalid type: floating point `1.5`, expected u64"},
      {true, "invalid type: boolean `true`, expected u64"},
  };
  for (const auto& [value, problem] : values) {
    auto signal = qvtest::call("signal_process",
                               {{"pid", kNoPid}, {"signal", "cont"}, {"start_ticks", value}});
    EXPECT_EQ(signal.value, "invalid args `start_ticks` for command `signal_process`: " + problem);
    auto shown = qvtest::call("get_process_details", {{"pid", kNoPid}, {"start_ticks", value}});
    EXPECT_EQ(shown.value,
              "invalid args `start_ticks` for command `get_process_details`: " + problem);
    auto killed =
        qvtest::call("kill_process", {{"process", {{"pid", kNoPid}, {"start_ticks", value}}}});
    EXPECT_EQ(killed.value, "invalid args `process` for command `kill_process`: " + problem);
  }
}

}  // namespace
