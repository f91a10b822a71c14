// The fixture machine desktop-directory-users: a desktop whose /etc/passwd has a Latin-1 full
// name and a Latin-1 login name, whose processes run as a directory-service user and a
// container's mapped id (no passwd line), one with a name the kernel cut inside a character.
// Every process is a row, so the process count and the table agree.
#include <gtest/gtest.h>

#include <map>

#include "test_support.hpp"

namespace {

const auto kMachine = qvtest::fixture("desktop-directory-users");

TEST(DirectoryUsers, EveryProcessIsARowAndTheCountsAgree) {
  auto table = qvtest::call("get_processes", qv::Json::object(), kMachine);
  ASSERT_TRUE(table.ok) << table.value.dump();
  std::map<std::string, std::pair<std::string, std::string>> rows;  // pid: name, user
  for (const auto& row : table.value) {
    rows[row["pid"].get<std::string>()] = {row["name"].get<std::string>(),
                                           row["user"].get<std::string>()};
  }
  const std::map<std::string, std::pair<std::string, std::string>> expected = {
      {"1", {"systemd", "root"}},
      {"612", {"dbus-daemon", "messagebus"}},
      {"1500", {"bash", "juergen"}},  // "J\xfcrgen M\xfcller" in field 5
      {"1501", {"nautilus", "s\uFFFDren"}},
      {"2400", {"evolution", "1234567"}},                 // a directory-service user
      {"2401", {"\u00dcbersetzungsd\uFFFD", "1234567"}},  // name cut inside "ä"
      {"3100", {"python3", "4242"}},                      // a container's mapped id
  };
  EXPECT_EQ(rows, expected);

  auto totals = qvtest::call("get_total_usages", qv::Json::object(), kMachine);
  ASSERT_TRUE(totals.ok) << totals.value.dump();
  ASSERT_TRUE(totals.value.is_object()) << totals.value.dump();
  EXPECT_EQ(totals.value["processes"], std::to_string(table.value.size()));
}

}  // namespace
