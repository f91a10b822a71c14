// The history database: its schema version, retention (minutes after 48 hours, nothing after 30
// days, a size cap), and the answers of the commands over it.
#include "history/store.hpp"

#include <gtest/gtest.h>

#include <asio/thread_pool.hpp>
#include <future>

#include "history/commands.hpp"
#include "history/readers.hpp"
#include "protocol/dispatcher.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace qv::history;

constexpr int64_t kHour = 3600 * 1000;
constexpr int64_t kDay = 24 * kHour;

// A sample whose cpu figure is `cpu` and whose busiest process is `name` at that share.
Sample sample_at(int64_t t, double cpu, const std::string& name = "worker") {
  Sample s;
  s.time_ms = t;
  s.machine = {{"cpu", cpu}, {"memory/used", 1e9}};
  s.processes = {{.pid = 42,
                  .start_time = 7,
                  .name = name,
                  .user = "ann",
                  .command = name + " -x",
                  .cpu = cpu,
                  .memory = 1000,
                  .read = 0,
                  .write = 0}};
  return s;
}

Store open_store(const fs::path& path) {
  std::string error;
  auto store = Store::open(path, true, error);
  EXPECT_TRUE(store) << error;
  return std::move(*store);
}

TEST(HistoryStore, SchemaVersionAndNewerFilesRefused) {
  qvtest::ScratchDir scratch;
  auto path = scratch.path / "h.sqlite";
  {
    Store store = open_store(path);
    EXPECT_EQ(store.database().query_int("PRAGMA user_version"), kSchemaVersion);
    EXPECT_EQ(store.database().query_int("PRAGMA auto_vacuum"), 2);  // incremental
    // WAL: readers see committed batches while the writer goes on.
    Statement mode = store.database().prepare("PRAGMA journal_mode");
    ASSERT_EQ(mode.step(), SQLITE_ROW);
    EXPECT_EQ(mode.column_text(0), "wal");
    store.database().exec("PRAGMA user_version = 99");
  }
  std::string error;
  EXPECT_FALSE(Store::open(path, true, error));
  EXPECT_NE(error.find("schema version 99"), std::string::npos) << error;
  EXPECT_TRUE(fs::exists(path));  // a newer file is left alone, not moved aside
}

// A file the first version wrote (its index of process samples by process included) is brought
// up to date when the recorder opens it, and keeps every sample and process.
TEST(HistoryStore, FirstVersionFilesAreMigratedWithTheirData) {
  qvtest::ScratchDir scratch;
  auto path = scratch.path / "h.sqlite";
  {
    Store store = open_store(path);
    std::vector<Sample> batch;
    for (int i = 0; i < 5; ++i) batch.push_back(sample_at(1'000'000 + i * 2000, 10.0 + i));
    ASSERT_EQ(store.write(batch), WriteResult::Ok);
    // Back to what the first version left: its schema number, its index and no gpu column.
    Database& db = store.database();
    ASSERT_EQ(db.exec("CREATE INDEX process_samples_process ON process_samples(process);"
                      "ALTER TABLE process_samples DROP COLUMN gpu;"
                      "PRAGMA user_version = 1"),
              SQLITE_OK)
        << db.error();
  }
  Store store = open_store(path);
  Database& db = store.database();
  EXPECT_EQ(db.query_int("PRAGMA user_version"), kSchemaVersion);
  EXPECT_EQ(
      db.query_int("SELECT count(*) FROM sqlite_master WHERE name = 'process_samples_process'"), 0);
  EXPECT_EQ(db.query_int("SELECT count(*) FROM samples"), 5);
  const auto at = store.processes_at(1'004'000);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0].figures.name, "worker");
  EXPECT_EQ(at[0].figures.cpu, 12.0);
}

// A file of the second version (no graphics card figure per process) is read as it is by a
// reader, and the writer adds the figure keeping every row: the old rows read 0.
TEST(HistoryStore, SecondVersionFilesGainTheGpuFigureAndLoseNothing) {
  qvtest::ScratchDir scratch;
  auto path = scratch.path / "h.sqlite";
  {
    Store store = open_store(path);
    std::vector<Sample> batch;
    for (int i = 0; i < 5; ++i) batch.push_back(sample_at(1'000'000 + i * 2000, 10.0 + i));
    ASSERT_EQ(store.write(batch), WriteResult::Ok);
    Database& db = store.database();
    ASSERT_EQ(db.exec("ALTER TABLE process_samples DROP COLUMN gpu; PRAGMA user_version = 2"),
              SQLITE_OK)
        << db.error();
  }
  {
    std::string error;
    auto reader = Store::open(path, false, error);
    ASSERT_TRUE(reader) << error;
    const auto at = reader->processes_at(1'002'000);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0].figures.cpu, 11.0);
    EXPECT_EQ(at[0].figures.gpu, 0.0);
    EXPECT_EQ(reader->database().query_int("PRAGMA user_version"), 2);  // a reader changes nothing
  }
  Store store = open_store(path);
  EXPECT_EQ(store.database().query_int("PRAGMA user_version"), kSchemaVersion);
  EXPECT_EQ(store.database().query_int("SELECT count(*) FROM process_samples"), 5);
  EXPECT_EQ(store.processes_at(1'008'000).at(0).figures.cpu, 14.0);
  Sample now = sample_at(1'010'000, 20.0, "game");
  now.processes[0].gpu = 42.5;
  ASSERT_EQ(store.write({now}), WriteResult::Ok);
  EXPECT_EQ(store.processes_at(1'010'000).at(0).figures.gpu, 42.5);
  EXPECT_EQ(store.processes_at(1'000'000).at(0).figures.gpu, 0.0);
}

TEST(HistoryStore, RetentionMakesMinutesThenDropsOldRows) {
  qvtest::ScratchDir scratch;
  Store store = open_store(scratch.path / "h.sqlite");
  const int64_t now = 40 * kDay;
  // Three minutes of 2 s samples 3 days ago, one of them with a 3-sample spike by "spiky";
  // two minutes 31 days ago; one recent minute.
  std::vector<Sample> batch;
  const int64_t old_start = now - 3 * kDay;
  for (int i = 0; i < 90; ++i) {
    bool spike = i >= 40 && i < 43;
    batch.push_back(sample_at(old_start + i * 2000, spike ? 95.0 : 10.0, spike ? "spiky" : "calm"));
  }
  for (int i = 0; i < 60; ++i) batch.push_back(sample_at(now - 31 * kDay + i * 2000, 1.0));
  for (int i = 0; i < 30; ++i) batch.push_back(sample_at(now - 10 * 60000 + i * 2000, 5.0));
  ASSERT_EQ(store.write(batch), WriteResult::Ok);

  ASSERT_TRUE(store.apply_retention(now, 48 * kHour, 30 * kDay, int64_t{500} * 1000 * 1000))
      << store.error();
  // The 31-day-old rows are gone; the old minutes are one row each; the recent ones untouched.
  EXPECT_EQ(store.oldest(), old_start);
  EXPECT_EQ(store.database().query_int("SELECT count(*) FROM samples WHERE period = 60000"), 3);
  EXPECT_EQ(store.database().query_int("SELECT count(*) FROM samples WHERE period = 2000"), 30);
  auto rows = store.rows({"cpu"}, old_start, old_start + 3 * 60000);
  ASSERT_EQ(rows.size(), 3u);
  // Minute 2 (samples 30-59) holds the spike: mean (27 * 10 + 3 * 95) / 30, least 10, most 95.
  EXPECT_DOUBLE_EQ(*rows[1].avg[0], 18.5);
  EXPECT_DOUBLE_EQ(*rows[1].min[0], 10.0);
  EXPECT_DOUBLE_EQ(*rows[1].max[0], 95.0);
  EXPECT_DOUBLE_EQ(*rows[0].max[0], 10.0);
  // The minute's busiest processes, by their means over the minute: spiky 3 * 95 / 30 = 9.5,
  // calm 27 * 10 / 30 = 9.
  auto procs = store.processes_at(rows[1].t);
  ASSERT_EQ(procs.size(), 2u);
  EXPECT_EQ(procs[0].figures.name, "spiky");
  EXPECT_DOUBLE_EQ(procs[0].figures.cpu, 9.5);
  EXPECT_EQ(procs[1].figures.name, "calm");
  EXPECT_DOUBLE_EQ(procs[1].figures.cpu, 9.0);
  // A second run changes nothing.
  ASSERT_TRUE(store.apply_retention(now, 48 * kHour, 30 * kDay, int64_t{500} * 1000 * 1000));
  EXPECT_EQ(store.database().query_int("SELECT count(*) FROM samples"), 33);
}

TEST(HistoryStore, SizeCapDropsTheOldestFirst) {
  qvtest::ScratchDir scratch;
  Store store = open_store(scratch.path / "h.sqlite");
  const int64_t now = 10 * kDay;
  std::vector<Sample> batch;
  for (int i = 0; i < 20000; ++i) batch.push_back(sample_at(now - kDay + i * 2000, i % 100));
  ASSERT_EQ(store.write(batch), WriteResult::Ok);
  const int64_t before = store.used_bytes();
  const int64_t cap = before / 2;
  ASSERT_TRUE(store.apply_retention(now, 48 * kHour, 30 * kDay, cap)) << store.error();
  EXPECT_LE(store.used_bytes(), cap);
  EXPECT_GT(store.used_bytes(), 0);
  // What is left is the newest end.
  EXPECT_EQ(store.newest(), now - kDay + 19999 * 2000);
  EXPECT_GT(*store.oldest(), now - kDay);
}

// A graph's read (one list of values per series) gives what the row-by-row read gives, over
// minute rows with their least and greatest values, a series that appears later (a second
// layout) and rows that lack a series.
TEST(HistoryStore, SeriesReadMatchesTheRowRead) {
  qvtest::ScratchDir scratch;
  Store store = open_store(scratch.path / "h.sqlite");
  const int64_t now = 100 * kDay;
  std::vector<Sample> batch;
  for (int i = 0; i < 200; ++i) {
    Sample s = sample_at(now - 3 * kDay + i * 2000, i % 7 * 10.0);
    if (i >= 120) s.machine.push_back({"disk/sda/read", i * 1.5});
    batch.push_back(s);
  }
  for (int i = 0; i < 50; ++i) batch.push_back(sample_at(now - kHour + i * 2000, 3.0 + i));
  ASSERT_EQ(store.write(batch), WriteResult::Ok);
  ASSERT_TRUE(store.apply_retention(now, 48 * kHour, 30 * kDay, 1'000'000'000)) << store.error();

  const std::vector<std::string> series = {"disk/sda/read", "cpu", "gone"};
  const auto rows = store.rows(series, 0, now);
  const auto lists = store.series_rows(series, 0, now);
  ASSERT_EQ(lists.size(), series.size());
  EXPECT_TRUE(lists[2].empty());
  bool minute_with_spread = false;
  for (size_t i = 0; i < series.size(); ++i) {
    std::vector<SeriesRow> expected;
    for (const auto& r : rows) {
      if (!r.avg[i]) continue;
      expected.push_back(
          {r.t, r.period, *r.avg[i], r.min[i].value_or(*r.avg[i]), r.max[i].value_or(*r.avg[i])});
      minute_with_spread |= r.period == kMinuteMs && r.min[i] != r.max[i];
    }
    ASSERT_EQ(lists[i].size(), expected.size()) << series[i];
    for (size_t k = 0; k < expected.size(); ++k) {
      const auto& a = lists[i][k];
      const auto& b = expected[k];
      EXPECT_TRUE(a.t == b.t && a.period == b.period && a.avg == b.avg && a.min == b.min &&
                  a.max == b.max)
          << series[i] << " row " << k;
    }
  }
  EXPECT_TRUE(minute_with_spread);  // the case of minute rows was there
  EXPECT_FALSE(lists[0].empty());   // and the later series
  EXPECT_LT(lists[0].size(), lists[1].size());
}

// The writer's statements are compiled once and kept for every write after: across many
// batches, a sample refused half-way and a retention pass (which forgets the cached ids), each
// row and process still lands where it belongs, and between writes no kept statement is left
// running (a query held on its row would keep its read of the file open, and the WAL growing).
TEST(HistoryStore, KeptStatementsServeEveryWrite) {
  qvtest::ScratchDir scratch;
  const fs::path path = scratch.path / "h.sqlite";
  Store store = open_store(path);
  sqlite3* db = store.database().handle();
  auto statements = [db](bool running_only) {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
      n += !running_only || sqlite3_stmt_busy(s);
    }
    return n;
  };
  // A process row with a negative share is refused by the database, after its sample's row.
  ASSERT_EQ(store.database().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON "
                                  "main.process_samples WHEN NEW.cpu < 0 BEGIN "
                                  "SELECT RAISE(ABORT, 'refused'); END"),
            SQLITE_OK);
  const int64_t t0 = 1'000'000;
  auto sample = [&](int i) {
    Sample s = sample_at(t0 + i * 2000, i % 50, "p" + std::to_string(i % 7));
    if (i % 3 == 0) s.machine.push_back({"swap/used", 1.0 * i});  // a second layout
    return s;
  };
  int kept = 0;
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(store.write({sample(i)}), WriteResult::Ok) << i << ": " << store.error();
    if (i == 0) kept = statements(false);
    if (i == 100) {
      Sample refused = sample_at(t0 + i * 2000 + 1000, -1, "new");
      refused.machine.push_back({"gpu/temperature", 50});  // a new layout, rolled back
      // The batch is written without it: set aside, nothing of it kept.
      EXPECT_EQ(store.write({refused}), WriteResult::Ok);
      ASSERT_EQ(store.set_aside().size(), 1u);
      EXPECT_EQ(store.set_aside()[0].time_ms, refused.time_ms);
      EXPECT_EQ(statements(true), 0) << "after the refused batch";
    }
    if (i == 150) {
      ASSERT_TRUE(store.apply_retention(t0 + kDay, kDay, 30 * kDay, int64_t{1} << 30));
    }
    ASSERT_EQ(statements(true), 0) << "after write " << i;
  }
  EXPECT_EQ(statements(false), kept);  // none compiled again per sample

  std::string error;
  auto reader = Store::open(path, false, error);
  ASSERT_TRUE(reader) << error;
  const auto rows = reader->rows({"cpu", "swap/used", "gpu/temperature"}, t0, t0 + 400 * 2000);
  ASSERT_EQ(rows.size(), 200u);
  for (int i = 0; i < 200; ++i) {
    const auto& row = rows[static_cast<size_t>(i)];
    EXPECT_EQ(row.t, t0 + i * 2000);
    EXPECT_EQ(row.avg[0].value_or(-1), i % 50) << i;
    EXPECT_EQ(row.avg[1].has_value(), i % 3 == 0) << i;
    EXPECT_FALSE(row.avg[2]) << i;
    const auto processes = reader->processes_at(row.t);
    ASSERT_EQ(processes.size(), 1u) << i;
    EXPECT_EQ(processes[0].figures.name, "p" + std::to_string(i % 7)) << i;
  }
}

TEST(HistoryCommands, AnswersAndClearErrors) {
  qvtest::ScratchDir scratch;
  auto path = scratch.path / "h.sqlite";
  {
    Store store = open_store(path);
    std::vector<Sample> batch;
    for (int i = 0; i < 30; ++i) batch.push_back(sample_at(1'000'000 + i * 2000, i == 10 ? 80 : 5));
    ASSERT_EQ(store.write(batch), WriteResult::Ok);
  }
  HistorySource source{path, nullptr};
  auto span = to_json(read_span(source));
  EXPECT_EQ(span.dump(), R"({"oldest":1000000,"newest":1058000,"period_ms":2000,"recorder":"none",)"
                         R"("series":["cpu","memory/used"],"problem":null})");

  auto answer = read_series(source, {"cpu"}, 1'000'000, 1'060'000, 5);
  ASSERT_TRUE(std::holds_alternative<std::vector<SeriesPoints>>(answer));
  auto json = to_json(std::get<std::vector<SeriesPoints>>(answer));
  ASSERT_EQ(json[0]["points"].size(), 5u);
  EXPECT_EQ(json[0]["name"], "cpu");
  EXPECT_EQ(json[0]["unit"], "percent");
  EXPECT_EQ(json[0]["points"][1].dump(), R"({"t":1012000,"avg":17.5,"min":5.0,"max":80.0})");

  auto at = read_processes_at(source, 1'020'900);
  ASSERT_TRUE(std::holds_alternative<ProcessesAtTime>(at));
  EXPECT_EQ(
      to_json(std::get<ProcessesAtTime>(at)).dump(),
      R"({"time":1020000,"processes":[{"rank":1,"pid":"42","name":"worker","user":"ann",)"
      R"("command":"worker -x","cpu":80.0,"memory":1000,"read":0.0,"write":0.0,"gpu":0.0}]})");

  struct Refusal {
    std::vector<std::string> series;
    int64_t from, to;
    const char* text;
  } refusals[] = {
      {{"cpu", "disk/sdz/read"}, 1'000'000, 1'060'000, "series `disk/sdz/read`"},
      {{"bogus"}, 1'000'000, 1'060'000, "unknown series `bogus`"},
      {{"cpu"}, 5'000'000, 6'000'000, "no samples between"},
  };
  for (const auto& r : refusals) {
    auto refused = read_series(source, r.series, r.from, r.to, 100);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused)) << r.text;
    EXPECT_NE(std::get<std::string>(refused).find(r.text), std::string::npos)
        << std::get<std::string>(refused);
  }
  auto far = read_processes_at(source, 9'000'000);
  ASSERT_TRUE(std::holds_alternative<std::string>(far));
  EXPECT_NE(std::get<std::string>(far).find("no sample near"), std::string::npos);

  HistorySource missing{scratch.path / "none/h.sqlite", nullptr};
  auto nothing = read_series(missing, {"cpu"}, 0, 1000, 10);
  ASSERT_TRUE(std::holds_alternative<std::string>(nothing));
  EXPECT_NE(std::get<std::string>(nothing).find("no history"), std::string::npos);
  auto missing_span = read_span(missing);
  EXPECT_FALSE(missing_span.oldest);
  ASSERT_TRUE(missing_span.problem);
}

// The commands through the dispatcher: arguments at the top level of the message, refused one
// key at a time in the usual words.
TEST(HistoryCommands, ArgumentsAtTheTopLevel) {
  qvtest::ScratchDir scratch;
  auto source = std::make_shared<HistorySource>();
  source->database = scratch.path / "h.sqlite";
  {
    Store store = open_store(source->database);
    ASSERT_EQ(store.write({sample_at(1'000'000, 5)}), WriteResult::Ok);
  }
  asio::thread_pool pool(1);
  auto send = [&](const std::string& message) {
    std::promise<std::pair<uint32_t, std::string>> answer;
    qv::Dispatcher dispatcher(history_commands(source), {qv::SysRoot("/"), pool.get_executor()},
                              [&](uint32_t id, std::string text) {
                                answer.set_value({id, std::move(text)});
                              });
    dispatcher.handle(qvtest::message(message));
    return answer.get_future().get();
  };
  struct Case {
    const char* message;
    uint32_t id;
    const char* text;
  } cases[] = {
      {R"({"cmd":"get_processes_at","callback":1,"error":2,"time":1000500})", 1,
       R"({"time":1000000,"processes":[{"rank":1,"pid":"42")"},
      {R"({"cmd":"get_history","callback":1,"error":2,"series":["cpu"],"from":999000,"to":1001000,"points":2})",
       1, R"([{"name":"cpu","unit":"percent","points":[)"},
      {R"({"cmd":"get_history","callback":1,"error":2,"series":["cpu"],"to":5,"points":2})", 2,
       R"("invalid args `from` for command `get_history`: command get_history missing required key from")"},
      {R"({"cmd":"get_history","callback":1,"error":2,"series":["cpu"],"from":0,"to":5,"points":1001})",
       2,
       R"("invalid args `points` for command `get_history`: invalid value: integer `1001`, expected a whole number from 1 to 1000")"},
      {R"({"cmd":"get_history","callback":1,"error":2,"series":"cpu","from":0,"to":5,"points":1})",
       2, R"("invalid args `series` for command `get_history`: invalid type: string \"cpu\")"},
      {R"({"cmd":"get_processes_at","callback":1,"error":2,"time":"noon"})", 2,
       R"("invalid args `time` for command `get_processes_at`: invalid value: string \"noon\")"},
  };
  for (const auto& c : cases) {
    auto [id, text] = send(c.message);
    EXPECT_EQ(id, c.id) << c.message << " -> " << text;
    EXPECT_TRUE(text.starts_with(c.text)) << c.message << " -> " << text;
  }
  pool.join();
}

}  // namespace
