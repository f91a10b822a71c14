// The Export's file names: the dialog's suggestion, and the extension a typed name gets.
#include "export_file.hpp"

#include <gtest/gtest.h>

#include "history/time_text.hpp"

namespace {

// The expected day comes from the same local-time formatter the code under test relies on, not a
// written date, so the test holds in any time zone; the stamp is a whole number of minutes in
// milliseconds.
TEST(ExportFile, TheSuggestedNameNamesTheHost) {
  const int64_t ms = int64_t{29'000'000} * 60000;
  const std::string day = qv::history::format_local_time(ms / 1000, "%Y-%m-%d");
  EXPECT_EQ(qv::app::suggested_export_name(ms), "quorvane-history-" + day + ".csv");
  // Only the host goes into the far name: the user and port are dropped, and an IPv6 literal loses
  // its brackets with each colon written as a dash, so "[fe80::1]:22" becomes "fe80--1".
  const std::pair<const char*, const char*> cases[] = {
      {"box", "box"},
      {"ann@box.lan:2222", "box.lan"},
      {"[fe80::1]:22", "fe80--1"},
  };
  for (const auto& [target, host] : cases) {
    EXPECT_EQ(qv::app::suggested_far_export_name(target, ms),
              "quorvane-history-" + std::string(host) + "-" + day + ".csv");
  }
}

TEST(ExportFile, ATypedNameWithoutAnExtensionGetsCsv) {
  // Only the last path component counts, an existing extension of any kind is kept, and a name
  // that starts with a dot has none, so ".history" still gets ".csv".
  const std::pair<const char*, const char*> cases[] = {
      {"/home/ann/history", "/home/ann/history.csv"},
      {"/home/ann/history.csv", "/home/ann/history.csv"},
      {"/home/ann/history.txt", "/home/ann/history.txt"},
      // The folder's dot is not the name's.
      {"/home/ann/my.files/history", "/home/ann/my.files/history.csv"},
      {"/home/ann/.history", "/home/ann/.history.csv"},
  };
  for (const auto& [typed, written] : cases) {
    EXPECT_EQ(qv::app::with_csv_extension(typed).string(), written) << typed;
  }
}

}  // namespace
