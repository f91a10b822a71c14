// The Export of a window on another machine: the far history read with get_history_span and
// get_history (the real commands, through a dispatcher, as quorvane-call --serve answers them)
// and written as the CSV a local export writes of the same database.
#include "remote_export.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <asio/thread_pool.hpp>
#include <future>
#include <sstream>

#include "history/commands.hpp"
#include "history/export.hpp"
#include "history/readers.hpp"
#include "history/time_text.hpp"
#include "protocol/dispatcher.hpp"
#include "test_support.hpp"

namespace {

using namespace qv::history;
using qv::Json;

constexpr int64_t kHour = 3600 * 1000;
// A whole minute, as the history's minutes start on one.
constexpr int64_t kStart = int64_t{29'000'000} * 60000;

Sample sample_at(int64_t t, double cpu, double used) {
  Sample s;
  s.time_ms = t;
  s.machine = {{"cpu", cpu}, {"memory/used", used}};
  return s;
}

// The history commands of `source`, answered through a dispatcher: what the far machine's
// quorvane-call --serve answers, JSON text and all. Counts the calls of each command.
struct FarMachine {
  std::shared_ptr<HistorySource> source = std::make_shared<HistorySource>();
  asio::thread_pool pool{1};
  std::map<std::string, int> calls;

  qv::app::FarCall call() {
    return [this](const std::string& cmd, Json args) -> std::variant<Json, std::string> {
      ++calls[cmd];
      std::promise<std::pair<bool, std::string>> answer;
      qv::Dispatcher dispatcher(history_commands(source), {qv::SysRoot("/"), pool.get_executor()},
                                [&](uint32_t id, std::string text) {
                                  answer.set_value({id == 1, std::move(text)});
                                });
      dispatcher.handle({cmd, 1, 2, std::move(args)});
      auto [ok, text] = answer.get_future().get();
      Json value = Json::parse(text);
      if (!ok) return value.get<std::string>();
      return value;
    };
  }
};

std::string local_csv(const HistorySource& source, int64_t from, int64_t to) {
  std::ostringstream out;
  ExportRequest request;
  request.from = from;
  request.to = to;
  EXPECT_FALSE(export_history(source, request, out));
  return out.str();
}

TEST(RemoteExport, WritesTheCsvALocalExportWritesOfTheSameHistory) {
  qvtest::ScratchDir scratch;
  FarMachine far;
  far.source->database = scratch.path / "h.sqlite";
  {
    std::string error;
    auto store = Store::open(far.source->database, true, error);
    ASSERT_TRUE(store) << error;
    // 33 minutes that retention makes minute rows, then instants with a gap of 400 s, and a few
    // instants three hours later (the stretches between hold nothing).
    std::vector<Sample> batch;
    for (int k = 0; k < 2190; ++k) {
      if (k >= 1500 && k < 1700) continue;
      batch.push_back(sample_at(kStart + k * 2000, (k % 7) * 1.5, 1e9 + k));
    }
    for (int k = 0; k < 10; ++k) batch.push_back(sample_at(kStart + 3 * kHour + k * 2000, 2, 5e8));
    ASSERT_EQ(store->write(batch), WriteResult::Ok);
    const int64_t minutes_end = kStart + 33 * 60000;
    ASSERT_TRUE(store->apply_retention(minutes_end + 48 * kHour, 48 * kHour, 30 * 24 * kHour,
                                       int64_t{1} << 30))
        << store->error();
    ASSERT_EQ(store->database().query_int("SELECT count(*) FROM samples WHERE period = 60000"), 33);
  }
  struct Range {
    const char* what;
    int64_t from, to;
  };
  const Range ranges[] = {
      {"everything, and more on both sides", kStart - kHour, kStart + 5 * kHour},
      {"instants from the middle", kStart + 1980000 + 100 * 2000,
       kStart + 1980000 + 400 * 2000 + 1000},
      {"into the minutes", kStart + 10 * 60000, kStart + 40 * 60000 + 1000},
  };
  for (const auto& r : ranges) {
    std::ostringstream out;
    const auto error = qv::app::export_far_history_csv(far.call(), r.from, r.to, out);
    EXPECT_FALSE(error) << r.what << ": " << error.value_or("");
    const std::string expected = local_csv(*far.source, r.from, r.to);
    EXPECT_GT(std::count(expected.begin(), expected.end(), '\n'), 10) << r.what;
    EXPECT_EQ(out.str(), expected) << r.what;
  }
  // The empty hours between the instants and the last ones are not asked for: the five hours
  // take one look at the range, the four stretches (of ten) that hold something, and the
  // 33 minutes of the first read again as the instants begin after it.
  far.calls.clear();
  std::ostringstream out;
  ASSERT_FALSE(qv::app::export_far_history_csv(far.call(), kStart, kStart + 5 * kHour, out));
  EXPECT_EQ(far.calls["get_history"], 1 + 4 + 33);
  far.pool.join();
}

TEST(RemoteExport, TheFarEndsRefusalIsTheExportsError) {
  qvtest::ScratchDir scratch;
  FarMachine far;
  far.source->database = scratch.path / "none.sqlite";
  std::ostringstream out;
  const auto error = qv::app::export_far_history_csv(far.call(), kStart, kStart + kHour, out);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("no history"), std::string::npos) << *error;
  // An answer of another shape is an error too, not a crash.
  auto odd = [](const std::string&, Json) -> std::variant<Json, std::string> {
    return Json{{"oldest", 1}, {"newest", 2}, {"series", "cpu"}, {"problem", nullptr}};
  };
  EXPECT_TRUE(qv::app::export_far_history_csv(odd, 0, 10, out));
  far.pool.join();
}

TEST(RemoteExport, RowsOfPoints) {
  // Two series over a stretch from 1000: a gap at 3000 (no row), a point where one series has no
  // value (an empty cell).
  const Json answer = Json::parse(R"([
    {"name":"cpu","points":[{"t":1000,"avg":1.5,"min":1,"max":2},
                            {"t":3000,"avg":null,"min":null,"max":null},
                            {"t":5000,"avg":4,"min":4,"max":4}]},
    {"name":"gpu","points":[{"t":1000,"avg":null,"min":null,"max":null},
                            {"t":3000,"avg":null,"min":null,"max":null},
                            {"t":5000,"avg":9,"min":8,"max":10}]}])");
  std::ostringstream out;
  for (const auto& row : qv::app::rows_of_points(answer, 2, 1000, 60000)) write_csv_row(row, out);
  const auto line = [](int64_t t, const char* values) {
    return format_local_time(t / 1000, "%Y-%m-%dT%H:%M:%S%z").insert(22, ":") + "," +
           std::to_string(t) + ",2000," + values + "\n";
  };
  EXPECT_EQ(out.str(), line(1000, "1.5,") + line(5000, "4,9"));
}

}  // namespace
