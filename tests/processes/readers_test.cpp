// The process readers and unit texts: pure parsers on text, and the readers on the fixture
// tree proc-awkward-names (names with spaces and parentheses, a uid missing from passwd, a
// two-letter state, an io that cannot be read).
#include "processes/readers.hpp"

#include <gtest/gtest.h>

#include "processes/process_dirs.hpp"
#include "processes/record.hpp"
#include "test_support.hpp"

namespace {

const auto kAwkward = qvtest::fixture("proc-awkward-names");

TEST(ProcUnitTexts, FollowTheirThreeRules) {
  struct Case {
    const char* kind;
    double input;
    const char* text;
  };
  const Case cases[] = {
      // memory text: KiB, decimal thresholds strictly above, binary divisions
      {"memory", 0, "0 Kb"},
      {"memory", 1000, "1000 Kb"},
      {"memory", 1004, "0.98 Mb"},
      {"memory", 1152, "1.12 Mb"},  // 1.125: an exact half goes to the even digit
      {"memory", 4000, "3.91 Mb"},
      {"memory", 1000000, "976.56 Mb"},
      {"memory", 1200000, "1.14 Gb"},
      {"memory", 1000004, "0.95 Gb"},
      // byte-total text: binary thresholds strictly above, two decimals even for bytes
      {"bytes", 0, "0.00 B"},
      {"bytes", 512, "512.00 B"},
      {"bytes", 1024, "1024.00 B"},
      {"bytes", 1536, "1.50 Kb"},
      {"bytes", 1048576, "1024.00 Kb"},
      {"bytes", 1048577, "1.00 Mb"},
      {"bytes", 1073741824, "1024.00 Mb"},
      {"bytes", 1073741825, "1.00 Gb"},
      // speed text: binary thresholds, at or above
      {"speed", 0, "0.00 B/s"},
      {"speed", 1023, "1023.00 B/s"},
      {"speed", 1024, "1.00 Kb/s"},
      {"speed", 1048576, "1.00 Mb/s"},
      {"speed", 1073741824, "1.00 Gb/s"},
  };
  for (const auto& c : cases) {
    std::string kind = c.kind;
    std::string got = kind == "memory"  ? qv::memory_text(static_cast<uint64_t>(c.input))
                      : kind == "bytes" ? qv::byte_total_text(static_cast<uint64_t>(c.input))
                                        : qv::speed_text(c.input);
    EXPECT_EQ(got, c.text) << kind << " " << c.input;
  }
}

TEST(ProcReaders, StatmResidentPagesAreFourKib) {
  struct Case {
    const char* statm;
    std::optional<uint64_t> kib;
  };
  const Case cases[] = {
      {"2710 250 925 227 0 218 0\n", 1000},
      {"2710 251 925 227 0 218 0\n", 1004},
      {"5433 1000 2051 240 0 600 0\n", 4000},
      {"1 300000 0 0 0 0 0\n", 1200000},
      {"0 0 0 0 0 0 0\n", 0},  // a kernel thread
      {"2710\n", std::nullopt},
      {"2710 -3 0\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::parse_statm_resident_kib(c.statm), c.kib) << c.statm;
}

TEST(ProcReaders, StatFieldsComeAfterTheLastParenthesis) {
  struct Case {
    const char* stat;
    const char* state;  // nullptr: no reading
    uint64_t user, system;
  };
  const Case cases[] = {
      {"42 (bash) S 1 42 42 0 -1 4194560 120 0 0 0 52 31 0 0 20 0 1 0", "S", 52, 31},
      {"42 (tmux: server) S 1 42 42 0 -1 4194560 120 0 0 0 52 31 0", "S", 52, 31},
      {"42 ((sd-pam)) S 1 42 42 0 -1 4194560 120 0 0 0 7 8 0", "S", 7, 8},
      {"42 (a) R (b) D 1 42 42 0 -1 4194560 120 0 0 0 9 10 0", "D", 9, 10},
      {"42 (x) RS 1 42 42 0 -1 0 0 0 0 0 9 10", "RS", 9, 10},
      {"42 (short) Z 1", "Z", 0, 0},  // missing times count 0
      {"42 (bad) S 1 42 42 0 -1 0 0 0 0 0 ab -1", "S", 0, 0},
      {"42 (gone)", nullptr, 0, 0},
      {"", nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    auto stat = qv::parse_proc_stat(c.stat);
    if (c.state == nullptr) {
      EXPECT_FALSE(stat) << c.stat;
      continue;
    }
    ASSERT_TRUE(stat) << c.stat;
    EXPECT_EQ(stat->state, c.state) << c.stat;
    EXPECT_EQ(stat->user, c.user) << c.stat;
    EXPECT_EQ(stat->system, c.system) << c.stat;
  }
}

TEST(ProcReaders, StateWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"R", "Running"}, {"S", "Sleeping"},     {"D", "Disk sleep"}, {"Z", "Zombie"},
      {"T", "Stopped"}, {"t", "Tracing stop"}, {"W", "Paging"},     {"X", "Dead"},
      {"x", "Dead"},    {"K", "Wakekill"},     {"P", "Parked"},     {"I", "Idle"},
      {"Q", "N/A"},     {"RS", "N/A"},         {"", "N/A"},
  };
  for (const auto& [field, word] : cases) EXPECT_EQ(qv::state_word(field), word) << field;
}

TEST(ProcReaders, PasswdFirstMatchingLineWins) {
  qv::UserNames users(
      "root:x:0:0:root:/root:/bin/bash\n"
      "two:fields\n"
      "letters:x:abc:0::/:/bin/sh\n"
      "alice:x:1000:1000::/home/alice:/bin/bash\r\n"
      "alice-again:x:1000:1000::/:/bin/sh\n"
      ":x:1001:1001::/:/bin/sh\n"
      "short:x:1002\n"
      // Latin-1 bytes: in a full name they are never looked at, in a login name they become
      // U+FFFD; a lone continuation byte in a field after the id changes nothing either.
      "juergen:x:1003:1003:J\xfcrgen M\xfcller:/home/j\x80:/bin/sh\n"
      "s\xf8ren:x:1004:1004::/:/bin/sh\n");
  EXPECT_EQ(users.find(0), "root");
  EXPECT_EQ(users.find(1000), "alice");
  EXPECT_EQ(users.find(1001), "");
  EXPECT_EQ(users.find(1002), "short");
  EXPECT_EQ(users.find(1003), "juergen");
  EXPECT_EQ(users.find(1004), "s\uFFFDren");
  EXPECT_EQ(users.find(4242), std::nullopt);
}

TEST(ProcReaders, UnknownIdsAskTheDatabaseOncePerIdElseShowTheNumber) {
  std::vector<uint32_t> asked;
  qv::UserNames users("root:x:0:0::/:/bin/sh\n", [&asked](uint32_t uid) {
    asked.push_back(uid);
    return uid == 5000 ? std::optional<std::string>("ldap-user") : std::nullopt;
  });
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(users.name(0), "root");
    EXPECT_EQ(users.name(5000), "ldap-user");
    EXPECT_EQ(users.name(4242), "4242");
  }
  EXPECT_EQ(asked, (std::vector<uint32_t>{5000, 4242}));  // never for a passwd id, once each
  // Without a database (a re-rooted machine) the id is the name.
  EXPECT_EQ(qv::UserNames("").name(4294967295u), "4294967295");
  // The live database knows root through NSS even when asked directly.
  EXPECT_EQ(qv::system_user_name(0), "root");
}

TEST(ProcReaders, StatusNeedsNameParentAndUserId) {
  qv::UserNames users("root:x:0:0::/:/bin/sh\nalice:x:1000:1000::/:/bin/sh\n");
  struct Case {
    const char* status;
    std::optional<std::string> name, ppid, user;  // all empty: nothing
  };
  const Case cases[] = {
      // The whole name, spaces and parentheses included.
      {"Name:\ttmux: server\nPPid:\t1\nUid:\t1000\t0\t0\t0\n", "tmux: server", "1", "alice"},
      {"Name:\tIsolated Web Co\nPPid:\t1\nUid:\t0\t0\t0\t0\n", "Isolated Web Co", "1", "root"},
      {"Name:\tx) R 99\nPPid:\t1\nUid:\t0\t0\t0\t0\n", "x) R 99", "1", "root"},
      {"Name:\t  two spaces  \nPPid:\t1\nUid:\t0\t0\t0\t0\n", "  two spaces  ", "1", "root"},
      // The kernel writes a line feed in a name as \n and a backslash as \\.
      {"Name:\ta\\\\b\\nc\\t\nPPid:\t1\nUid:\t0\t0\t0\t0\n", "a\\b\nc\\t", "1", "root"},
      {"Name:\tbash\r\nPPid:\t7\r\nUid:\t0\t1000\t1000\t1000\r\n", "bash", "7", "root"},
      {"Name:\tbash\nPPid:\t7\nUid:\t4242\t4242\t4242\t4242\n", "bash", "7", "4242"},
      // a name the kernel cut inside a character at 15 bytes
      {"Name:\t\xc3\x9c\x62\x65r\xc3\nPPid:\t7\nUid:\t0\t0\t0\t0\n", "\u00dcber\uFFFD", "7",
       "root"},
      {"Name:\tbash\nUid:\t0\t0\t0\t0\n", {}, {}, {}},      // no parent
      {"Name:\nPPid:\t7\nUid:\t0\t0\t0\t0\n", {}, {}, {}},  // no name
      {"Name:\tbash\nPPid:\t7\nUid:\tzero\n", {}, {}, {}},  // uid not a number
  };
  for (const auto& c : cases) {
    auto status = qv::parse_proc_status(c.status, users);
    if (!c.name) {
      EXPECT_FALSE(status) << c.status;
      continue;
    }
    ASSERT_TRUE(status) << c.status;
    EXPECT_EQ(status->name, *c.name);
    EXPECT_EQ(status->ppid, *c.ppid);
    EXPECT_EQ(status->user, *c.user);
  }
}

TEST(ProcReaders, ReadTheFixtureTreeThroughProcessHandles) {
  qv::SysRoot root(kAwkward);
  // self and thread-self are links, sys and net are not numbers, 7 is a plain file.
  auto ids = qv::list_proc_pid(root);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "1234", "1500", "1600", "2000", "2100", "2200"}));

  auto users = qv::UserNames::read(root);
  qv::sysinfo::ProcFs proc(root);
  qv::sysinfo::ProcessSnapshot snapshot(proc, ids);
  snapshot.refresh();
  std::string buffer;
  struct Row {
    const char* pid;
    const char* name;  // nullptr: left out of the table (status reader answers nothing)
    const char* user;
    const char* state;
    std::optional<uint64_t> memory_kib;
    uint64_t read_total;
    uint64_t write_total;
  };
  const Row rows[] = {
      {"1", "systemd", "root", "Sleeping", 12480, 1536, 1048577},
      {"1234", "tmux: server", "alice", "Sleeping", 1000, 1024, 0},
      {"1500", "(sd-pam)", "alice", "Sleeping", 1004, 0, 0},
      {"1600", "a) R (b", "root", "Disk sleep", 4000, 0, 0},
      {"2000", "orphan-uid", "4242", "Sleeping", 4, 0, 0},  // uid not in passwd
      {"2100", "two-letters", "root", "N/A", 1200000, 0, 0},
      // passwd gives uid 1001 an empty name; the io is unreadable, so both totals are 0
      {"2200", "io-unreadable", "", "Dead", std::nullopt, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.pid);
    ASSERT_TRUE(proc.open_process(r.pid));
    auto status = qv::read_proc_status_file(proc, r.pid, users, buffer);
    if (r.name == nullptr) {
      EXPECT_FALSE(status);
    } else {
      ASSERT_TRUE(status);
      EXPECT_EQ(status->name, r.name);
      EXPECT_EQ(status->user, r.user);
    }
    EXPECT_EQ(qv::get_proc_state(proc, r.pid, buffer), r.state);
    EXPECT_EQ(qv::get_proc_mem(proc, r.pid, buffer), r.memory_kib);
    EXPECT_EQ(qv::get_total_proc_disk_usage(r.pid, snapshot, true), r.read_total);
    EXPECT_EQ(qv::get_total_proc_disk_usage(r.pid, snapshot, false), r.write_total);
  }
  EXPECT_FALSE(proc.open_process("9999"));
  EXPECT_FALSE(qv::get_total_proc_disk_usage("9999", snapshot, true));
  EXPECT_FALSE(qv::get_total_proc_disk_usage("abc", snapshot, true));
}

TEST(ProcRecord, DecodesTheRowThePageSendsBack) {
  struct Case {
    const char* json;
    const char* pid;      // nullptr: refused
    const char* problem;  // the decoder's description when refused
  };
  const Case cases[] = {
      {R"({"pid":"42"})", "42", ""},
      {R"({"pid":"42","name":null,"cpu_usage":"1.00","extra":[1]})", "42", ""},
      {R"({"pid":"42","start_ticks":null})", "42", ""},
      {R"({"pid":"42","start_ticks":"6132"})", nullptr,
       "invalid type: string \"6132\", expected u64"},
      {R"(["42",null,null,null,null,null,null,null,null,null,null])", "42", ""},
      {R"({"name":"bash"})", nullptr, "missing field `pid`"},
      {R"({"pid":42})", nullptr, "invalid type: integer `42`, expected a string"},
      {R"({"pid":null})", nullptr, "invalid type: null, expected a string"},
      {R"({"pid":"42","name":7})", nullptr, "invalid type: integer `7`, expected a string"},
      {R"(["42"])", nullptr, "invalid length 1, expected struct Process with 11 elements"},
      {R"("42")", nullptr, "invalid type: string \"42\", expected struct Process"},
      // Worded as for the settings: numbers never in exponent form, control characters as \u{…}.
      {R"({"pid":1e20})", nullptr,
       "invalid type: floating point `100000000000000000000.0`, expected a string"},
      {R"("4\u00072")", nullptr, "invalid type: string \"4\\u{7}2\", expected struct Process"},
  };
  for (const auto& c : cases) {
    std::string problem;
    auto p = qv::process_from_json(qv::Json::parse(c.json), problem);
    if (c.pid == nullptr) {
      EXPECT_FALSE(p) << c.json;
      EXPECT_EQ(problem, c.problem) << c.json;
    } else {
      ASSERT_TRUE(p) << c.json;
      EXPECT_EQ(p->pid, c.pid);
    }
  }
  std::string none;
  auto with_start =
      qv::process_from_json(qv::Json::parse(R"({"pid":"42","start_ticks":6132})"), none);
  ASSERT_TRUE(with_start);
  EXPECT_EQ(with_start->start_ticks, 6132u);

  // A built row's numbers become the unit texts; absent figures null, an absent size "N/A".
  qv::ProcessRow built;
  built.pid = "9";
  built.name = "sh";
  built.ppid = "1";
  built.user = "root";
  built.state = "Sleeping";
  built.cpu_share = 0.125;  // an exact half goes to the even digit
  built.read_total = 1536;
  built.write_total = 1024;
  built.read_speed = 1024.0;
  EXPECT_EQ(qv::to_json(qv::to_process(built)).dump(),
            R"({"pid":"9","name":"sh","ppid":"1","state":"Sleeping","user":"root",)"
            R"("memory":"N/A","cpu_usage":"0.12","read_disk_usage":"1.50 Kb",)"
            R"("write_disk_usage":"1024.00 B","read_disk_speed":"1.00 Kb/s",)"
            R"("write_disk_speed":null,"start_ticks":null})");
  built.memory_kib = 1000;
  built.cpu_share = std::nullopt;
  built.write_speed = 1023.995;  // below the unit boundary, rounds up to it in its own unit
  auto texts = qv::to_process(built);
  EXPECT_EQ(texts.memory, "1000 Kb");
  EXPECT_EQ(texts.cpu_usage, std::nullopt);
  EXPECT_EQ(texts.write_disk_speed, "1024.00 B/s");

  // Written with every key in order, null for the absent ones.
  qv::Process row;
  row.pid = "7";
  row.cpu_usage = "0.50";
  EXPECT_EQ(qv::to_json(row).dump(),
            R"({"pid":"7","name":null,"ppid":null,"state":null,"user":null,"memory":null,)"
            R"("cpu_usage":"0.50","read_disk_usage":null,"write_disk_usage":null,)"
            R"("read_disk_speed":null,"write_disk_speed":null,"start_ticks":null})");
}

}  // namespace
