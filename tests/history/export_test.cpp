// The export's texts (CSV cells a spreadsheet would run as formulas, JSON left as stored) and
// its memory, which stays that of a row however long the range.
#include "history/export.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

#include <sstream>
#include <streambuf>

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
    // rank, pid, name, user, command: the same cell three times; then cpu, memory, read, write
    // and gpu.
    const std::string line = "," + std::to_string(i + 1) + "," + std::to_string(i + 1) + "," +
                             c.cell + "," + c.cell + "," + c.cell + ",0,0,0,0,0\n";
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

// Counts what is written and, every 64 KB, how much the heap holds: the most seen.
class HeapWatchingSink : public std::streambuf {
 public:
  size_t written = 0;
  size_t most_held = 0;
  HeapWatchingSink() { setp(buffer_, buffer_ + sizeof buffer_); }

 protected:
  int_type overflow(int_type c) override {
    written += static_cast<size_t>(pptr() - pbase());
    const struct mallinfo2 info = mallinfo2();
    most_held = std::max(most_held, info.uordblks + info.hblkhd);
    setp(buffer_, buffer_ + sizeof buffer_);
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

 private:
  char buffer_[64 * 1024];
};

TEST(HistoryExport, ALongRangeIsWrittenInTheMemoryOfARow) {
  qvtest::ScratchDir scratch;
  const auto path = scratch.path / "h.sqlite";
  {
    std::string error;
    auto store = Store::open(path, true, error);
    ASSERT_TRUE(store) << error;
    // 6,000 samples of 20 processes with long command lines: about 50 MB of export text.
    for (int batch = 0; batch < 6; ++batch) {
      std::vector<Sample> samples;
      for (int i = 0; i < 1000; ++i) {
        Sample s;
        s.time_ms = 1'000'000 + (batch * 1000 + i) * int64_t{2000};
        s.machine = {{"cpu", 1.0 * i}, {"memory/used", 1e9 + i}};
        for (uint32_t p = 0; p < 20; ++p) {
          ProcessFigures f;
          f.pid = p + 1;
          f.name = "worker";
          f.user = "ann";
          f.command = "/usr/bin/worker " + std::string(400, static_cast<char>('a' + p));
          f.cpu = 1.0 * p;
          s.processes.push_back(std::move(f));
        }
        samples.push_back(std::move(s));
      }
      ASSERT_EQ(store->write(samples), WriteResult::Ok) << store->error();
    }
  }
  HistorySource source{path, nullptr};
  for (auto format : {ExportFormat::Csv, ExportFormat::Json}) {
    HeapWatchingSink sink;
    std::ostream out(&sink);
    const struct mallinfo2 before = mallinfo2();
    ExportRequest request;
    request.to = 20'000'000;
    request.format = format;
    request.processes = true;
    ASSERT_EQ(export_history(source, request, out), std::nullopt);
    EXPECT_GT(sink.written, size_t{50'000'000});
    const size_t grew = sink.most_held - std::min(sink.most_held, before.uordblks + before.hblkhd);
    // SQLite's page cache (2 MB) and one row's texts, never the range.
    EXPECT_LT(grew, size_t{8'000'000}) << (format == ExportFormat::Csv ? "csv" : "json");
  }
}

}  // namespace
