// The processes of a graph's bucket: get_processes_at with a window answers the sample where the
// view's series peaked in it (stored instants, stored minutes, samples not yet written), and its
// arguments are refused one key at a time.
#include <gtest/gtest.h>

#include <asio/thread_pool.hpp>
#include <future>

#include "history/commands.hpp"
#include "history/readers.hpp"
#include "history/store.hpp"
#include "protocol/dispatcher.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace qv::history;

constexpr int64_t kT0 = 1'000'000;

Sample sample(int64_t t, double cpu, double memory, const std::string& name) {
  Sample s;
  s.time_ms = t;
  s.machine = {{"cpu", cpu}, {"memory/used", memory}};
  s.processes = {{.pid = 42,
                  .start_time = 7,
                  .name = name,
                  .user = "ann",
                  .command = name,
                  .cpu = cpu,
                  .memory = 1000,
                  .read = 0,
                  .write = 0}};
  return s;
}

// Thirty samples 2 s apart from kT0: the processor peaks at sample 20 (by "burner"), the memory at
// sample 3 (by "hoarder"); a lesser processor bump at sample 5.
std::vector<Sample> thirty() {
  std::vector<Sample> out;
  for (int i = 0; i < 30; ++i) {
    const double cpu = i == 20 ? 90 : i == 5 ? 40 : 5;
    const double memory = i == 3 ? 8e9 : 1e9;
    out.push_back(sample(kT0 + i * 2000, cpu, memory,
                         i == 20  ? "burner"
                         : i == 3 ? "hoarder"
                                  : "idle"));
  }
  return out;
}

// Samples held by a recorder that has not written them.
struct Held : UnsavedSamples {
  std::vector<Sample> samples;
  std::vector<Sample> unsaved() const override { return samples; }
  std::string problem() const override { return ""; }
};

struct Peak {
  const char* series;
  int64_t from, to;
  int64_t time;      // 0: refused, with `name` in the error text
  const char* name;  // the busiest process then
};

void expect_peaks(const HistorySource& source, const std::vector<Peak>& cases) {
  for (const auto& c : cases) {
    auto answer = read_processes_at_peak(source, c.series, c.from, c.to);
    const std::string where =
        std::string(c.series) + " " + std::to_string(c.from) + ".." + std::to_string(c.to);
    if (c.time == 0) {
      ASSERT_TRUE(std::holds_alternative<std::string>(answer)) << where;
      EXPECT_NE(std::get<std::string>(answer).find(c.name), std::string::npos)
          << where << ": " << std::get<std::string>(answer);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<ProcessesAtTime>(answer))
        << where << ": " << std::get<std::string>(answer);
    const auto& at = std::get<ProcessesAtTime>(answer);
    EXPECT_EQ(at.time, c.time) << where;
    ASSERT_FALSE(at.processes.empty()) << where;
    EXPECT_EQ(at.processes[0].figures.name, c.name) << where;
  }
}

TEST(HistoryMoment, TheWindowAnswersWhereItsSeriesPeaked) {
  qvtest::ScratchDir scratch;
  HistorySource source{scratch.path / "h.sqlite", nullptr};
  {
    std::string error;
    auto store = Store::open(source.database, true, error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->write(thirty()), WriteResult::Ok);
  }
  expect_peaks(source, {
                           // The whole stretch: the processor's spike, not the window's start.
                           {"cpu", kT0, kT0 + 60'000, kT0 + 40'000, "burner"},
                           // The memory's peak is elsewhere.
                           {"memory/used", kT0, kT0 + 60'000, kT0 + 6'000, "hoarder"},
                           // A window that stops before the spike has its own, lesser peak;
                           // its end is left out.
                           {"cpu", kT0, kT0 + 40'000, kT0 + 10'000, "idle"},
                           // Equal values: the earliest.
                           {"cpu", kT0 + 12'000, kT0 + 30'000, kT0 + 12'000, "idle"},
                           {"cpu", kT0 + 70'000, kT0 + 90'000, 0, "no sample of `cpu` between"},
                           {"gpu/utilization", kT0, kT0 + 60'000, 0, "`gpu/utilization`"},
                       });
  // The one-instant form still answers the sample nearest its time.
  auto nearest = read_processes_at(source, kT0 + 1000);
  ASSERT_TRUE(std::holds_alternative<ProcessesAtTime>(nearest));
  EXPECT_EQ(std::get<ProcessesAtTime>(nearest).time, kT0);

  HistorySource missing{scratch.path / "none/h.sqlite", nullptr};
  expect_peaks(missing, {{"cpu", kT0, kT0 + 60'000, 0, "no history"}});
}

TEST(HistoryMoment, MinutesPeakByTheirGreatestValueAndUnsavedSamplesCount) {
  qvtest::ScratchDir scratch;
  Held held;
  HistorySource source{scratch.path / "h.sqlite", &held};
  const int64_t day = 24 * 3600 * 1000;
  const int64_t now = 10 * day;
  const int64_t old = now - 3 * day;  // a whole minute
  {
    std::string error;
    auto store = Store::open(source.database, true, error);
    ASSERT_TRUE(store) << error;
    // Two minutes of instants, made minutes by retention: the first calm (10) with one sample at
    // 95, the second steady at 50. By their means the second is higher; by their tops the first,
    // whose busiest process by the minute's means is "calm".
    std::vector<Sample> batch;
    for (int i = 0; i < 60; ++i) {
      const bool spike = i == 7;
      const double cpu = i < 30 ? (spike ? 95 : 10) : 50;
      batch.push_back(sample(old + i * 2000, cpu, 1e9, spike ? "spiky" : i < 30 ? "calm" : "busy"));
    }
    ASSERT_EQ(store->write(batch), WriteResult::Ok);
    ASSERT_TRUE(store->apply_retention(now, 2 * day, 30 * day, int64_t{1} << 30)) << store->error();
  }
  // Written ones and, after them, the recorder's unsaved ones.
  held.samples = {sample(now, 20, 1e9, "idle"), sample(now + 2000, 70, 1e9, "fresh"),
                  sample(now + 4000, 30, 1e9, "idle")};
  expect_peaks(source, {
                           {"cpu", old, old + 120'000, old, "calm"},
                           {"cpu", old + 60'000, old + 120'000, old + 60'000, "busy"},
                           {"cpu", now - 60'000, now + 60'000, now + 2000, "fresh"},
                       });
}

// Through the dispatcher: the window form's arguments, refused one key at a time.
TEST(HistoryMoment, WindowArgumentsAtTheTopLevel) {
  qvtest::ScratchDir scratch;
  auto source = std::make_shared<HistorySource>();
  source->database = scratch.path / "h.sqlite";
  {
    std::string error;
    auto store = Store::open(source->database, true, error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->write(thirty()), WriteResult::Ok);
  }
  asio::thread_pool pool(1);
  auto send = [&](const std::string& args) {
    std::promise<std::pair<uint32_t, std::string>> answer;
    qv::Dispatcher dispatcher(history_commands(source), {qv::SysRoot("/"), pool.get_executor()},
                              [&](uint32_t id, std::string text) {
                                answer.set_value({id, std::move(text)});
                              });
    dispatcher.handle(
        qvtest::message(R"({"cmd":"get_processes_at","callback":1,"error":2,)" + args + "}"));
    return answer.get_future().get();
  };
  const std::string prefix = "invalid args `";
  struct Case {
    const char* args;
    uint32_t id;
    const char* text;
  } cases[] = {
      {R"("from":1000000,"to":1060000,"series":"cpu")", 1,
       R"({"time":1040000,"processes":[{"rank":1,"pid":"42","name":"burner")"},
      {R"("to":1060000,"series":"cpu")", 2, "invalid args `from`"},
      {R"("from":1000000,"series":"cpu")", 2, "invalid args `to`"},
      {R"("from":1000000,"to":1000000,"series":"cpu")", 2,
       "invalid args `to` for command `get_processes_at`: `to` must be after `from`"},
      {R"("from":1000000,"to":1060000)", 2, "invalid args `series`"},
      {R"("from":1000000,"to":1060000,"series":["cpu"])", 2,
       "invalid args `series` for command `get_processes_at`: invalid type: sequence"},
      {R"("time":1000000,"from":1000000,"to":1060000,"series":"cpu")", 2,
       "invalid args `time` for command `get_processes_at`: give either"},
      {R"("from":1200000,"to":1260000,"series":"cpu")", 2, R"("no sample of `cpu` between)"},
  };
  for (const auto& c : cases) {
    auto [id, text] = send(c.args);
    EXPECT_EQ(id, c.id) << c.args << " -> " << text;
    const std::string expected = c.id == 2 && std::string(c.text).starts_with(prefix)
                                     ? "\"" + std::string(c.text)
                                     : std::string(c.text);
    EXPECT_TRUE(text.starts_with(expected)) << c.args << " -> " << text;
  }
  pool.join();
}

}  // namespace
