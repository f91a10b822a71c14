// The export's texts: CSV cells a spreadsheet would run as formulas, and JSON left as stored.
#include "history/export.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "history/store.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace qv::history;

// A stored history of one sample whose busiest processes are named `names` (and whose command
// lines are the same texts), in that order.
fs::path history_with_processes(const fs::path& dir, const std::vector<std::string>& names) {
  const auto path = dir / "h.sqlite";
  std::string error;
  auto store = Store::open(path, true, error);
  EXPECT_TRUE(store) << error;
  Sample s;
  s.time_ms = 1'000'000;
  s.machine = {{"cpu", -1.5}};
  for (const auto& name : names) {
    ProcessFigures p;
    p.pid = static_cast<uint32_t>(s.processes.size() + 1);
    p.name = p.user = p.command = name;
    s.processes.push_back(p);
  }
  EXPECT_EQ(store->write({s}), WriteResult::Ok);
  return path;
}

TEST(HistoryExport, CsvTextsThatASpreadsheetWouldRunArePlainText) {
  struct Case {
    std::string stored;
    std::string cell;
  };
  const std::vector<Case> cases = {
      {"=cmd|' /c calc'!A0", "'=cmd|' /c calc'!A0"},
      {"+1+2", "'+1+2"},
      {"-bash", "'-bash"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"=a,b", "\"'=a,b\""},
      {"a=b", "a=b"},
      {"firefox-esr", "firefox-esr"},
      {"'quoted", "'quoted"},
  };
  qvtest::ScratchDir scratch;
  std::vector<std::string> names;
  for (const auto& c : cases) names.push_back(c.stored);
  HistorySource source{history_with_processes(scratch.path, names), nullptr};
  ExportRequest request;
  request.to = 2'000'000;
  request.processes = true;

  std::ostringstream csv;
  ASSERT_EQ(export_history(source, request, csv), std::nullopt);
  const std::string text = csv.str();
  // The machine's figures are numbers and stay as they are, a negative one too.
  EXPECT_NE(text.find(",2000,-1.5\n"), std::string::npos) << text;
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // rank, pid, name, user, command: the same cell three times.
    const std::string line = "," + std::to_string(i + 1) + "," + std::to_string(i + 1) + "," +
                             c.cell + "," + c.cell + "," + c.cell + ",0,0,0,0\n";
    EXPECT_NE(text.find(line), std::string::npos) << c.stored << " in\n" << text;
  }

  request.format = ExportFormat::Json;
  std::ostringstream json;
  ASSERT_EQ(export_history(source, request, json), std::nullopt);
  const auto doc = qv::Json::parse(json.str());
  const auto& processes = doc["rows"][0]["processes"];
  ASSERT_EQ(processes.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(processes[i]["name"], cases[i].stored);
    EXPECT_EQ(processes[i]["command"], cases[i].stored);
  }
}

}  // namespace
