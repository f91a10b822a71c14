// The process commands against real processes of this machine: children that burn CPU, write
// to disk or wait to be killed, and agreement with the system's own ps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "child_process.hpp"
#include "processes/kill.hpp"
#include "processes/shared_sampler.hpp"
#include "system/text.hpp"
#include "test_support.hpp"

namespace {

using qvtest::Child;
using qvtest::wait_forever;

const qv::Json* row_of(const qv::Json& rows, pid_t pid) {
  std::string id = std::to_string(pid);
  for (const auto& row : rows) {
    if (row["pid"] == id) return &row;
  }
  return nullptr;
}

// The table once the row of `pid` shows what `wanted` looks for. The table is the latest
// shared reading, up to a second old, so a child that has just started or changed is found in
// one of the next; the first call of the test program has no earlier reading for the rates.
template <typename Wanted>
qv::Json table_when(pid_t pid, Wanted wanted) {
  const std::string id = std::to_string(pid);
  qv::Json rows;
  for (int i = 0; i < 100; ++i) {
    rows = qvtest::call("get_processes").value;
    for (const auto& row : rows) {
      if (row["pid"] == id && wanted(row)) return rows;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return rows;
}

qv::Json table_with_rates_of(pid_t pid) {
  return table_when(pid, [](const qv::Json& row) { return row["cpu_usage"].is_string(); });
}

TEST(ProcLive, BusyChildShowsCpuUsage) {
  Child burner([] {
    // Raised priority so a loaded machine still gives it most of a processor.
    ::setpriority(PRIO_PROCESS, 0, -10);
    volatile uint64_t spin = 0;
    for (;;) spin = spin + 1;
  });
  auto rows = table_with_rates_of(burner.pid());
  const auto* row = row_of(rows, burner.pid());
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE((*row)["cpu_usage"].is_string());
  double usage = std::stod((*row)["cpu_usage"].get<std::string>());
  // A whole processor is 100 / (number of processors) of the machine.
  EXPECT_GT(usage, 5.0) << row->dump();
  EXPECT_EQ((*row)["state"], "Running");
}

TEST(ProcLive, WritingChildShowsWriteSpeed) {
  qvtest::ScratchDir dir;  // on a disk-backed file system: tmpfs keeps no write counter
  std::string file = (dir.path / "written").string();
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  Child writer([&file, &go] {
    // Writes once told: after a reading that found it idle.
    char c;
    if (::read(go[0], &c, 1) != 1) ::_exit(2);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char> chunk(1 << 20, 'q');
    for (int i = 0; i < 16; ++i) {
      if (::write(fd, chunk.data(), chunk.size()) < 0) break;
    }
    ::fsync(fd);
    ::close(fd);
    wait_forever();
  });
  bool listed = false;
  for (int i = 0; i < 100 && !listed; ++i) {
    listed = row_of(qvtest::call("get_processes").value, writer.pid()) != nullptr;
    if (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(listed);
  ASSERT_EQ(::write(go[1], "w", 1), 1);
  ::close(go[0]);
  ::close(go[1]);
  // The next reading, a second or more later, measures against the one that found it idle.
  auto rows = table_with_rates_of(writer.pid());
  const auto* row = row_of(rows, writer.pid());
  ASSERT_NE(row, nullptr);
  // Under load the writing may spill past the second, so only its start is certain.
  std::string speed = (*row)["write_disk_speed"].get<std::string>();
  EXPECT_NE(speed, "0.00 B/s") << row->dump();
  EXPECT_NE((*row)["write_disk_usage"], "0.00 B") << row->dump();
}

TEST(ProcLive, UnlistedUserAndCutNameKeepTheRow) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to take another user id";
  // An id no user database here knows, and a name cut inside a two-byte character.
  Child stranger([] {
    ::prctl(PR_SET_NAME, "caf\xc3", 0, 0, 0);
    if (::setgid(54321) != 0 || ::setuid(54321) != 0) ::_exit(2);
    wait_forever();
  });
  // Waits (polling, bounded) until the child has taken the id: the name is set before it.
  const std::string status_path = "/proc/" + std::to_string(stranger.pid()) + "/status";
  bool switched = false;
  for (int i = 0; i < 2000 && !switched; ++i) {
    std::ifstream in(status_path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    switched = text.find("Uid:\t54321") != std::string::npos;
    if (!switched) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(switched);
  auto rows =
      table_when(stranger.pid(), [](const qv::Json& row) { return row["user"] == "54321"; });
  const auto* row = row_of(rows, stranger.pid());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ((*row)["user"], "54321");
  EXPECT_EQ((*row)["name"], "caf\uFFFD");
}

TEST(ProcLive, KillProcessEndsAChildAndAnswersItsErrors) {
  Child victim([] { wait_forever(); });
  std::string pid = std::to_string(victim.pid());
  auto kill = [](const std::string& id) {
    return qvtest::call("kill_process", {{"process", {{"pid", id}, {"name", "victim"}}}});
  };
  auto done = kill(pid);
  EXPECT_TRUE(done.ok) << done.value.dump();
  int status = victim.reap();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  auto gone = kill(pid);
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.value, "No process found with PID " + pid);
  for (std::string bad : {"abc", "-5", ""}) {
    auto r = kill(bad);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, "Invalid PID: " + bad);
  }
  // Digits beyond the id range name no process at all.
  for (std::string big : {"4294967296", "99999999999999999999999"}) {
    auto r = kill(big);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.value, "No process found with PID " + big);
  }
  auto no_pid = qvtest::call("kill_process", {{"process", {{"name", "x"}}}});
  EXPECT_EQ(no_pid.value, "invalid args `process` for command `kill_process`: missing field `pid`");
}

TEST(ProcLive, KillWithoutTheRightIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  Child target([] { wait_forever(); });
  std::string pid = std::to_string(target.pid());
  std::ifstream comm("/proc/" + pid + "/comm");
  std::string name;
  std::getline(comm, name);
  std::string expected =
      "Failed to kill process with PID " + pid + " (" + name + "): permission denied";
  // A child that gives up root asks to kill a root-owned process.
  Child asker([&pid, &expected] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    auto error = qv::kill_process(qv::SysRoot("/"),
                                  qv::Process{pid, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}});
    ::_exit(error == expected ? 0 : 1);
  });
  int status = asker.reap();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(::kill(target.pid(), 0), 0);  // still alive
}

// One ps row: pid, ppid, user, command name (may hold spaces), state letter, rss in KiB.
struct PsRow {
  std::string ppid, user, comm, state;
  uint64_t rss = 0;
};

std::map<std::string, PsRow> run_ps() {
  std::map<std::string, PsRow> rows;
  FILE* p = ::popen("ps -eo pid,ppid,user:32,comm,state,rss", "r");
  if (p == nullptr) return rows;
  std::string out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  auto lines = qv::split_lines(out);
  for (size_t i = 1; i < lines.size(); ++i) {
    auto words = qv::split_words(lines[i]);
    if (words.size() < 6) continue;
    PsRow r;
    r.ppid = words[1];
    r.user = words[2];
    r.comm = words[3];  // the first word of the name is all the table keeps
    r.state = words[words.size() - 2];
    r.rss = qv::to_u64(words.back()).value_or(0);
    rows[std::string(words[0])] = r;
  }
  return rows;
}

char state_letter(const std::string& word) {
  static const std::map<std::string, char> letters = {
      {"Running", 'R'},  {"Sleeping", 'S'},     {"Disk sleep", 'D'}, {"Zombie", 'Z'},
      {"Stopped", 'T'},  {"Tracing stop", 't'}, {"Paging", 'W'},     {"Dead", 'X'},
      {"Wakekill", 'K'}, {"Parked", 'P'},       {"Idle", 'I'}};
  auto it = letters.find(word);
  return it == letters.end() ? '?' : it->second;
}

// The KiB range a memory text stands for, given its two-decimal rounding.
std::pair<double, double> kib_range(const std::string& text) {
  auto words = qv::split_words(text);
  double v = std::stod(std::string(words.at(0)));
  if (words.at(1) == "Kb") return {v, v};
  double unit = words.at(1) == "Mb" ? 1024.0 : 1024.0 * 1024.0;
  return {(v - 0.005) * unit, (v + 0.005) * unit};
}

TEST(ProcLive, AgreesWithPs) {
  // A process may change between the readings, so a figure agrees when it matches what ps
  // showed just before or just after the call; ps's name is cut to 15 bytes. A few busy
  // processes still change faster than that (worker threads rename themselves, memory grows),
  // so each field may disagree for a few processes; a reader that is wrong disagrees for most.
  auto before = run_ps();
  auto reply = qvtest::call("get_processes");
  auto after = run_ps();
  ASSERT_TRUE(reply.ok);
  size_t compared = 0;
  std::map<std::string, std::vector<std::string>> disagreements;
  for (const auto& row : reply.value) {
    std::string pid = row["pid"];
    auto b = before.find(pid);
    auto a = after.find(pid);
    if (b == before.end() || a == after.end()) continue;
    ++compared;
    auto check = [&](const char* field, bool agrees) {
      if (!agrees) disagreements[field].push_back(row.dump());
    };
    auto either = [&](const std::string& ours, auto member) {
      return ours == b->second.*member || ours == a->second.*member;
    };
    check("ppid", either(row["ppid"], &PsRow::ppid));
    check("user", either(row["user"], &PsRow::user));
    std::string name = row["name"].get<std::string>().substr(0, 15);
    check("name", either(std::string(qv::split_words(name).at(0)), &PsRow::comm));
    check("state", either(std::string(1, state_letter(row["state"])), &PsRow::state));
    auto [low, high] = kib_range(row["memory"]);
    double ps_low = static_cast<double>(std::min(b->second.rss, a->second.rss));
    double ps_high = static_cast<double>(std::max(b->second.rss, a->second.rss));
    check("memory", high >= ps_low && low <= ps_high);
  }
  EXPECT_GE(compared, 20u);
  size_t allowed = std::max<size_t>(3, compared / 20);
  for (const auto& [field, rows] : disagreements) {
    std::string listed;
    for (const auto& r : rows) listed += r + "\n";
    EXPECT_LE(rows.size(), allowed) << field << " disagrees with ps for " << rows.size() << " of "
                                    << compared << " processes:\n"
                                    << listed;
  }
}

TEST(ProcLive, TotalUsagesCountsTheProcesses) {
  // Processes start and end during the second (the machine may be building): the answer is
  // counted at the end of the call, so it must lie between the counts of /proc entries just
  // before and just after the call. Within eight attempts one whose counts are close (at most
  // 3 apart) must hold the answer; a miscount falls outside every such range.
  auto count = [] {
    uint64_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
      std::string name = e.path().filename().string();
      n += std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
    return n;
  };
  bool matched = false;
  std::string last;
  for (int attempt = 0; attempt < 8 && !matched; ++attempt) {
    uint64_t before = count();
    // A reading taken now, which the command shares (it serves readings up to a second old).
    qv::shared_sampler(qv::SysRoot("/")).latest(0.0, false);
    auto reply = qvtest::call("get_total_usages");
    uint64_t after = count();
    ASSERT_TRUE(reply.ok);
    ASSERT_TRUE(reply.value.is_object());
    last = reply.value.dump() + " before " + std::to_string(before) + " after " +
           std::to_string(after);
    auto cpu = qv::to_u64(reply.value["cpu"].get<std::string>());
    ASSERT_TRUE(cpu && *cpu <= 100) << last;
    uint64_t low = std::min(before, after), high = std::max(before, after);
    if (high - low > 3) continue;
    auto answer = qv::to_u64(reply.value["processes"].get<std::string>());
    ASSERT_TRUE(answer) << last;
    matched = *answer >= low && *answer <= high;
  }
  EXPECT_TRUE(matched) << last;
}

}  // namespace
