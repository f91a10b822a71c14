// The fixture machine desktop-browser-kthreads: a desktop with a browser's content processes
// (names the program gave itself, with spaces), a program named "a b", one named "x) R 99", a
// daemon whose name the kernel cut inside "é", kernel threads and a zombie. The rows carry the
// kernel's whole name, so each can be found by the name the user knows.
#include <gtest/gtest.h>

#include <map>

#include "test_support.hpp"

namespace {

const auto kMachine = qvtest::fixture("desktop-browser-kthreads");

TEST(BrowserKthreads, RowsCarryTheWholeName) {
  auto table = qvtest::call("get_processes", qv::Json::object(), kMachine);
  ASSERT_TRUE(table.ok) << table.value.dump();
  std::map<std::string, std::pair<std::string, std::string>> rows;  // pid: name, state
  for (const auto& row : table.value) {
    rows[row["pid"].get<std::string>()] = {row["name"].get<std::string>(),
                                           row["state"].get<std::string>()};
  }
  const std::map<std::string, std::pair<std::string, std::string>> expected = {
      {"1", {"systemd", "Sleeping"}},
      {"2", {"kthreadd", "Sleeping"}},
      {"58", {"kworker/1:2-events", "Idle"}},  // a workqueue's name, past 15 bytes
      {"2044", {"firefox-esr", "Sleeping"}},
      {"2101", {"Web Content", "Sleeping"}},
      {"2140", {"Isolated Web Co", "Sleeping"}},
      {"2188", {"Privileged Cont", "Sleeping"}},
      {"2300", {"a b", "Sleeping"}},
      // stat: "2301 (x) R 99) S 1 …": the state after the last ")".
      {"2301", {"x) R 99", "Sleeping"}},
      // comm "abcdefghijklmn\xc3", exe /usr/sbin/abcdefghijklmné-daemon.
      {"2400", {"abcdefghijklmn\u00e9-daemon", "Sleeping"}},
      {"2500", {"updater", "Zombie"}},
  };
  EXPECT_EQ(rows, expected);

  // The details name the cut daemon the same way.
  auto details = qvtest::call("get_process_details", {{"pid", "2400"}}, kMachine);
  ASSERT_TRUE(details.ok) << details.value.dump();
  EXPECT_EQ(details.value["name"], "abcdefghijklmn\u00e9-daemon");
  EXPECT_EQ(details.value["command_line"], "/usr/sbin/abcdefghijklmn\u00e9-daemon --foreground");
}

}  // namespace
