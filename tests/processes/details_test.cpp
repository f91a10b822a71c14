// The details of one process: the pure parsers on text, and get_process_details on the fixture
// machines machine-full (a desktop's processes with cgroup, exe, cwd and fd entries) and
// proc-awkward-names (a cgroup v1 file, a dead process with an empty command line).
#include "processes/details.hpp"

#include <gtest/gtest.h>

#include "processes/details_parse.hpp"
#include "test_support.hpp"

namespace {

using std::string_literals::operator""s;

TEST(ProcDetailsParse, StatFieldsComeAfterTheLastParenthesis) {
  struct Case {
    const char* stat;
    const char* comm;
    std::optional<int64_t> priority, nice;
    std::optional<uint64_t> threads, start;
  };
  const Case cases[] = {
      {"2044 (firefox-esr) S 1388 2044 2044 0 -1 4194560 1200 0 0 0 160420 40110 0 0 20 0 4 0 "
       "6132 12697600000",
       "firefox-esr", 20, 0, 4, 6132},
      // A name holding ") R (" and a raised priority: the fields still line up.
      {"1600 (a) R (b) D 1 1 1 0 -1 4194560 120 0 0 0 56 31 0 0 10 -10 3 0 1234 9000000", "a) R (b",
       10, -10, 3, 1234},
      // A real-time process's priority is below zero.
      {"17 (migration/0) S 2 0 0 0 -1 69238848 0 0 0 0 0 9 0 0 -100 0 1 0 3 0", "migration/0", -100,
       0, 1, 3},
      // Cut short after the nice value: the later fields are absent, not zero.
      {"5 (short) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 5", "short", 20, 5, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto stat = qv::parse_stat_details(c.stat);
    ASSERT_TRUE(stat) << c.stat;
    EXPECT_EQ(stat->comm, c.comm);
    EXPECT_EQ(stat->priority, c.priority) << c.stat;
    EXPECT_EQ(stat->nice, c.nice) << c.stat;
    EXPECT_EQ(stat->threads, c.threads) << c.stat;
    EXPECT_EQ(stat->start_ticks, c.start) << c.stat;
  }
  EXPECT_FALSE(qv::parse_stat_details("12 no name here"));
  EXPECT_FALSE(qv::parse_stat_details(""));
}

TEST(ProcDetailsParse, CommandLineAndFullName) {
  EXPECT_EQ(qv::parse_cmdline("make\0-j2\0"s), "make -j2");
  EXPECT_EQ(qv::parse_cmdline("/bin/sleep\0"s + "600"), "/bin/sleep 600");  // no final NUL
  EXPECT_EQ(qv::parse_cmdline("a\0\0b\0\0"s), "a  b");                      // an empty argument
  EXPECT_EQ(qv::parse_cmdline("caf\xc3\0"s), "caf\uFFFD");
  EXPECT_EQ(qv::parse_cmdline(""), std::nullopt);  // a kernel thread
  EXPECT_EQ(qv::parse_cmdline("\0"s), std::nullopt);

  struct Case {
    const char* comm;
    const char* exe;
    std::string cmdline;
    const char* name;
  };
  const Case cases[] = {
      // 15 bytes: the kernel cut the name; the executable's file name is the whole of it.
      {"gnome-terminal-", "/usr/libexec/gnome-terminal-server", "", "gnome-terminal-server"},
      {"systemd-resolve", "/lib/systemd/systemd-resolved (deleted)", "", "systemd-resolved"},
      // No executable to read (another user's process): the first argument.
      {"systemd-resolve", "", "/lib/systemd/systemd-resolved\0"s, "systemd-resolved"},
      // A script: the interpreter runs, the second argument is the script the name came from.
      {"very-long-scrip", "/usr/bin/python3.11", "python3\0./very-long-script.py\0-v\0"s,
       "very-long-script.py"},
      // A name set by the program itself matches no file name: kept as it is.
      {"Web Content", "/usr/lib/firefox-esr/firefox-esr", "", "Web Content"},
      {"kworker/0:1-eve", "", "", "kworker/0:1-eve"},
      // Shorter than 15 bytes: never lengthened.
      {"bash", "/usr/bin/bash-static", "bash\0"s, "bash"},
      // Cut inside "é" (0xc3 0xa9): the executable's name begins with the same bytes.
      {"abcdefghijklmn\xc3", "/usr/sbin/abcdefghijklmn\xc3\xa9-daemon", "",
       "abcdefghijklmn\u00e9-daemon"},
      {"abcdefghijklmn\xc3", "", "/usr/sbin/abcdefghijklmn\xc3\xa9-daemon\0"s,
       "abcdefghijklmn\u00e9-daemon"},
      // Nothing to mend it with: the broken character is replaced.
      {"abcdefghijklmn\xc3", "/usr/bin/python3", "python3\0"s, "abcdefghijklmn\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::full_name(c.comm, c.exe, qv::leading_args(c.cmdline)), c.name) << c.comm;
  }
}

TEST(ProcDetailsParse, ANameCutInsideACharacter) {
  const std::pair<std::string, bool> cases[] = {
      {"abcdefghijklmn\xc3", true},        // two-byte character, one byte kept
      {"abcdefghijklm\xe2\x82", true},     // three-byte character, two kept
      {"abcdefghijkl\xf0\x9f\x98", true},  // four-byte character, three kept
      {"abcdefghijklm\xc3\xa9", false},    // ends on a whole character
      {"abcdefghijklmn\xa9", false},       // a stray continuation byte: nothing was cut
      {"abcdefghijklmnopq", false},        // not the kernel's length
      {"caf\xc3", false},                  // shorter than the kernel keeps
      {"abcdefghijklmno", false},
  };
  for (const auto& [comm, cut] : cases) EXPECT_EQ(qv::cut_mid_character(comm), cut) << comm;
}

TEST(ProcDetailsParse, TimesFromBootTimeUptimeAndStartTicks) {
  EXPECT_EQ(qv::parse_boot_time("cpu  1 2 3\nctxt 99\nbtime 1734200000\nprocesses 5\n"),
            1734200000u);
  EXPECT_EQ(qv::parse_boot_time("cpu  1 2 3\n"), std::nullopt);
  EXPECT_EQ(qv::parse_uptime("400000.53 1500000.12\n"), 400000.53);
  EXPECT_EQ(qv::parse_uptime(""), std::nullopt);
  // 6132 ticks of 1/100 s after boot: 61.32 s.
  EXPECT_EQ(qv::start_time_ms(1734200000, 6132, 100), 1734200061320);
  EXPECT_EQ(qv::start_time_ms(1734200000, 7, 1000), 1734200000007);
  EXPECT_EQ(qv::elapsed_seconds(400000.53, 6132, 100), 399939);
  EXPECT_EQ(qv::elapsed_seconds(10.0, 6132, 100), 0);  // a clock behind the start: not negative
}

TEST(ProcDetailsParse, ControlGroupUnitAndSlice) {
  EXPECT_EQ(qv::parse_cgroup_path("0::/system.slice/ssh.service\n"), "/system.slice/ssh.service");
  // cgroup v1: systemd's named hierarchy, not a controller's.
  EXPECT_EQ(qv::parse_cgroup_path("12:pids:/user.slice\n1:name=systemd:/user.slice/a.scope\n"),
            "/user.slice/a.scope");
  // Both (the hybrid layout): the unified one.
  EXPECT_EQ(qv::parse_cgroup_path("1:name=systemd:/x.scope\n0::/y.scope\n"), "/y.scope");
  EXPECT_EQ(qv::parse_cgroup_path("5:cpu,cpuacct:/\n"), std::nullopt);
  EXPECT_EQ(qv::parse_cgroup_path(""), std::nullopt);

  struct Case {
    const char* path;
    std::optional<std::string> unit, slice;
  };
  const Case cases[] = {
      {"/system.slice/ssh.service", "ssh.service", "system.slice"},
      {"/user.slice/user-1000.slice/session-2.scope", "session-2.scope", "user-1000.slice"},
      {"/user.slice/user-1000.slice/user@1000.service/app.slice/app-firefox\\x2desr-2044.scope",
       "app-firefox\\x2desr-2044.scope", "app.slice"},
      // The user's manager itself runs in its init.scope.
      {"/user.slice/user-1000.slice/user@1000.service/init.scope", "user@1000.service",
       "user-1000.slice"},
      // A container's own groups below its unit are not units of this machine.
      {"/system.slice/docker-4f1c.scope/init.scope", "docker-4f1c.scope", "system.slice"},
      {"/init.scope", "init.scope", std::nullopt},
      {"/", std::nullopt, std::nullopt},
      {"/docker/4f1c", std::nullopt, std::nullopt},  // no systemd
      {"/machine.slice/.service", std::nullopt, "machine.slice"},
  };
  for (const auto& c : cases) {
    auto got = qv::unit_and_slice(c.path);
    EXPECT_EQ(got.unit, c.unit) << c.path;
    EXPECT_EQ(got.slice, c.slice) << c.path;
  }
}

qv::Json details(const std::string& fixture, const std::string& pid) {
  auto answer = qv::read_process_details(qv::SysRoot(qvtest::fixture(fixture)), pid, 100);
  if (auto* error = std::get_if<std::string>(&answer)) return qv::Json(*error);
  return qv::to_json(std::get<qv::ProcessDetails>(answer));
}

TEST(ProcDetails, ReadsEveryFieldOfAFixtureProcess) {
  // machine-full/proc/2044: stat "… 20 0 4 0 6132 …", proc/stat "btime 1734200000", uptime
  // "400000.53", cgroup of the user's manager, exe, cwd and five fd entries.
  EXPECT_EQ(details("machine-full", "2044").dump(),
            qv::Json({
                         {"pid", "2044"},
                         {"name", "firefox-esr"},
                         {"command_line", "/usr/lib/firefox-esr/firefox-esr"},
                         {"executable", "/usr/lib/firefox-esr/firefox-esr"},
                         {"start_time", 1734200061320},
                         {"start_ticks", 6132},
                         {"elapsed_seconds", 399939},
                         {"threads", 4},
                         {"nice", 0},
                         {"priority", 20},
                         {"cgroup",
                          "/user.slice/user-1000.slice/user@1000.service/app.slice/"
                          "app-firefox\\x2desr-2044.scope"},
                         {"unit", "app-firefox\\x2desr-2044.scope"},
                         {"slice", "app.slice"},
                         {"open_files", 5},
                         {"working_directory", "/home/alice"},
                     })
                .dump());
}

TEST(ProcDetails, AbsentFilesGiveNullsAndGoneProcessesAnError) {
  struct Case {
    const char* fixture;
    const char* pid;
    const char* key;
    qv::Json value;
  };
  const Case cases[] = {
      // proc/2230: comm "gnome-terminal-" (15 bytes), exe -> /usr/libexec/gnome-terminal-server.
      {"machine-full", "2230", "name", "gnome-terminal-server"},
      {"machine-full", "2230", "unit", "gnome-terminal-server.service"},
      {"machine-full", "2230", "slice", "app-org.gnome.Terminal.slice"},
      // proc/588: no cwd and no fd directory (another user's process).
      {"machine-full", "588", "name", "systemd-resolved"},
      {"machine-full", "588", "slice", "system.slice"},
      {"machine-full", "588", "working_directory", nullptr},
      {"machine-full", "588", "open_files", nullptr},
      // proc/2101 "Web Content": no cgroup, no exe.
      {"machine-full", "2101", "name", "Web Content"},
      {"machine-full", "2101", "cgroup", nullptr},
      {"machine-full", "2101", "unit", nullptr},
      {"machine-full", "2101", "executable", nullptr},
      // proc-awkward-names/proc/1234: cgroup v1 with name=systemd; cmdline "tmux\0new-session…".
      {"proc-awkward-names", "1234", "name", "tmux: server"},
      {"proc-awkward-names", "1234", "command_line", "tmux new-session -s work"},
      {"proc-awkward-names", "1234", "unit", "session-2.scope"},
      // proc/2200: a dead process, empty cmdline, cgroup "0::/".
      {"proc-awkward-names", "2200", "command_line", nullptr},
      {"proc-awkward-names", "2200", "cgroup", "/"},
      {"proc-awkward-names", "2200", "unit", nullptr},
      // proc-awkward-names has no btime line in proc/stat and no uptime.
      {"proc-awkward-names", "1234", "start_time", nullptr},
      {"proc-awkward-names", "1234", "elapsed_seconds", nullptr},
  };
  for (const auto& c : cases) {
    auto got = details(c.fixture, c.pid);
    ASSERT_TRUE(got.is_object()) << c.fixture << " " << c.pid << ": " << got.dump();
    EXPECT_EQ(got[c.key], c.value) << c.fixture << " " << c.pid << " " << c.key;
  }
  for (std::string gone : {"4711", "4294967296", "net"}) {
    EXPECT_EQ(details("machine-full", gone),
              gone == "net" ? "Invalid PID: net" : "No process found with PID " + gone);
  }
  EXPECT_EQ(details("machine-full", "-5"), "Invalid PID: -5");
  EXPECT_EQ(details("machine-full", ""), "Invalid PID: ");
}

}  // namespace
