// The recorder on the fixture machine (tests/fixtures/machine-full), made to run: between two
// samples the test advances its counters by known amounts, as a running machine's kernel would,
// and the recorded figures are the ones those amounts give.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "hardware/gpu.hpp"
#include "history/readers.hpp"
#include "history/recorder.hpp"
#include "history/sampler.hpp"
#include "processes/reading.hpp"
#include "processes/shared_sampler.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace qv::history;

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::trunc);
  out << text;
}

// Adds `deltas` to the numbers of the line starting with `key` (words after the key, in order).
void add_to_line(const fs::path& file, const std::string& key, std::vector<uint64_t> deltas,
                 size_t first_word = 1) {
  std::istringstream in(read_file(file));
  std::string out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    size_t at = 0;
    while (at < w.size() && w[at] != key) ++at;
    if (at < w.size() && at <= 2) {
      for (size_t i = 0; i < deltas.size(); ++i) {
        auto& word = w[at + first_word + i];
        word = std::to_string(std::stoull(word) + deltas[i]);
      }
      line.clear();
      for (size_t i = 0; i < w.size(); ++i) line += (i ? " " : "") + w[i];
    }
    out += line + '\n';
  }
  write_file(file, out);
}

void add_to_number_file(const fs::path& file, uint64_t delta) {
  write_file(file, std::to_string(std::stoull(read_file(file)) + delta) + "\n");
}

// The figures the test gives the machine between the two samples, 2 s apart.
void advance_two_seconds(const fs::path& root) {
  // Processors: cpu0 fully busy (200 user ticks), cpu1-3 idle (200 idle ticks each).
  add_to_line(root / "proc/stat", "cpu", {200, 0, 0, 600});
  add_to_line(root / "proc/stat", "cpu0", {200});
  for (const char* cpu : {"cpu1", "cpu2", "cpu3"})
    add_to_line(root / "proc/stat", cpu, {0, 0, 0, 200});
  // Firefox (2044): 80 user ticks of the machine's 800, 2 MB read, 1 MB written.
  std::string stat = read_file(root / "proc/2044/stat");
  write_file(root / "proc/2044/stat",
             std::regex_replace(stat, std::regex(" 160420 40110 "), " 160500 40110 "));
  std::string io = read_file(root / "proc/2044/io");
  io = std::regex_replace(io, std::regex("read_bytes: 820510720"), "read_bytes: 822510720");
  io = std::regex_replace(io, std::regex("write_bytes: 310378496"), "write_bytes: 311378496");
  write_file(root / "proc/2044/io", io);
  // nvme0n1: 4,000 sectors read and 2,000 written; wlp2s0: 200 kB in, 50 kB out.
  add_to_line(root / "proc/diskstats", "nvme0n1", {4000, 0, 0, 0, 2000}, 3);
  add_to_number_file(root / "sys/class/net/wlp2s0/statistics/rx_bytes", 200000);
  add_to_number_file(root / "sys/class/net/wlp2s0/statistics/tx_bytes", 50000);
}

std::optional<double> figure(const Sample& s, const std::string& name) {
  for (const auto& v : s.machine) {
    if (v.name == name) return v.value;
  }
  return std::nullopt;
}

struct RunningFixture : ::testing::Test {
  qvtest::ScratchDir scratch;
  fs::path root = scratch.path / "machine";
  void SetUp() override {
    fs::copy(qvtest::fixture("machine-full"), root,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
};

TEST_F(RunningFixture, SampleHasTheFixtureFigures) {
  Sampler sampler{qv::SysRoot(root)};
  EXPECT_FALSE(sampler.take(1'000'000, 100.0).has_value());  // primes only
  advance_two_seconds(root);
  auto sample = sampler.take(1'002'000, 102.0);
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->time_ms, 1'002'000);

  // proc/stat: 200 busy ticks of 800 over the machine; cpu0 all busy, cpu1 none.
  EXPECT_DOUBLE_EQ(*figure(*sample, "cpu"), 25.0);
  EXPECT_DOUBLE_EQ(*figure(*sample, "cpu/0"), 100.0);
  EXPECT_DOUBLE_EQ(*figure(*sample, "cpu/1"), 0.0);
  // meminfo: MemTotal 16248532 kB, MemAvailable 9412860, Cached 6120876, swap 8388604 - 8126460.
  EXPECT_DOUBLE_EQ(*figure(*sample, "memory/used"), (16248532.0 - 9412860.0) * 1024);
  EXPECT_DOUBLE_EQ(*figure(*sample, "memory/available"), 9412860.0 * 1024);
  EXPECT_DOUBLE_EQ(*figure(*sample, "memory/cached"), 6120876.0 * 1024);
  EXPECT_DOUBLE_EQ(*figure(*sample, "swap/used"), (8388604.0 - 8126460.0) * 1024);
  // 4,000 sectors of 512 bytes in 2 s; the disk that did nothing reads 0; loop devices are not
  // recorded.
  EXPECT_DOUBLE_EQ(*figure(*sample, "disk/nvme0n1/read"), 1'024'000.0);
  EXPECT_DOUBLE_EQ(*figure(*sample, "disk/nvme0n1/write"), 512'000.0);
  EXPECT_DOUBLE_EQ(*figure(*sample, "disk/sda/read"), 0.0);
  for (const auto& v : sample->machine) EXPECT_FALSE(v.name.starts_with("disk/loop")) << v.name;
  // Listed interfaces only (wlp2s0, enp3s0; not lo or docker0).
  EXPECT_DOUBLE_EQ(*figure(*sample, "net/wlp2s0/down"), 100'000.0);
  EXPECT_DOUBLE_EQ(*figure(*sample, "net/wlp2s0/up"), 25'000.0);
  EXPECT_DOUBLE_EQ(*figure(*sample, "net/enp3s0/down"), 0.0);
  EXPECT_FALSE(figure(*sample, "net/lo/down"));
  EXPECT_FALSE(figure(*sample, "net/docker0/down"));
  // The hottest hwmon input: hwmon4's 51000 millidegrees.
  EXPECT_DOUBLE_EQ(*figure(*sample, "sensors/hottest"), 51.0);
  // The graphics card's figures are the GPU view's.
  std::ostringstream ignored;
  auto gpu = qv::collect_gpu_informations(qv::SysRoot(root), ignored);
  ASSERT_EQ(figure(*sample, "gpu/utilization").has_value(), gpu && gpu->utilization.has_value());
  if (gpu && gpu->utilization) {
    EXPECT_DOUBLE_EQ(*figure(*sample, "gpu/utilization"), static_cast<double>(*gpu->utilization));
  }

  // Firefox is the busiest: 80 ticks of 800 is 10 %, 1 MB/s read, 0.5 MB/s written, statm's
  // 310000 resident pages of 4 KiB, its status name and user, its command line.
  ASSERT_FALSE(sample->processes.empty());
  const auto& top = sample->processes.front();
  EXPECT_EQ(top.pid, 2044u);
  EXPECT_DOUBLE_EQ(top.cpu, 10.0);
  EXPECT_DOUBLE_EQ(top.read, 1'000'000.0);
  EXPECT_DOUBLE_EQ(top.write, 500'000.0);
  EXPECT_EQ(top.memory, 310000u * 4096);
  EXPECT_EQ(top.name, "firefox-esr");
  EXPECT_EQ(top.command, "/usr/lib/firefox-esr/firefox-esr");
  EXPECT_FALSE(top.user.empty());
}

TEST_F(RunningFixture, SamplesShareTheReadingsOfOtherConsumers) {
  // The machine's shared sampler on a clock of the test's; the page's table takes a reading 1 s
  // after the recorder's first, and the recorder's next period comes 1.5 s after that.
  double clock = 100.0;
  qv::ReadingTaker taker(qv::SysRoot(root), 64);
  qv::SharedSampler shared([&](bool with) { return taker.take(with); }, [&] { return clock; });
  Sampler sampler{qv::SysRoot(root), &shared, kSharedReadingAge};
  EXPECT_FALSE(sampler.take(1'000'000, 100.0).has_value());
  advance_two_seconds(root);
  clock = 101.0;
  shared.latest(1.0, true);  // the page's
  ASSERT_EQ(shared.readings_taken(), 2u);
  clock = 102.5;
  auto sample = sampler.take(1'002'500, 102.5);
  ASSERT_TRUE(sample);
  EXPECT_EQ(shared.readings_taken(), 2u);  // the page's reading served the period
  EXPECT_EQ(sample->time_ms, 1'001'000);   // and the sample is of its instant
  // Firefox's 2 MB read over the 1 s between the two readings; its 80 ticks of the machine's 800.
  ASSERT_FALSE(sample->processes.empty());
  EXPECT_EQ(sample->processes.front().pid, 2044u);
  EXPECT_DOUBLE_EQ(sample->processes.front().read, 2'000'000.0);
  EXPECT_DOUBLE_EQ(sample->processes.front().cpu, 10.0);

  // A period that comes early, the last reading still fresh: a reading of its own, of now.
  clock = 102.6;
  auto early = sampler.take(1'002'600, 102.6);
  ASSERT_TRUE(early);
  EXPECT_EQ(shared.readings_taken(), 3u);
  EXPECT_EQ(early->time_ms, 1'002'600);
}

TEST_F(RunningFixture, SampleCarriesTheKernelsCounters) {
  Sampler sampler{qv::SysRoot(root)};
  sampler.take(1'000'000, 100.0);
  advance_two_seconds(root);
  auto sample = sampler.take(1'002'000, 102.0);
  ASSERT_TRUE(sample);
  std::map<std::string, double> counters;
  for (const auto& c : sample->counters) counters[c.name] = c.value;
  // proc/stat's "cpu  4705356 1140 1316482 59434858 44732 0 41245 0" plus 200 user and 600 idle
  // ticks, at 100 ticks a second.
  const std::pair<const char*, double> expected[] = {
      {"cpu_seconds/user", 47055.56},
      {"cpu_seconds/nice", 11.40},
      {"cpu_seconds/system", 13164.82},
      {"cpu_seconds/idle", 594354.58},
      {"cpu_seconds/iowait", 447.32},
      {"cpu_seconds/irq", 0},
      {"cpu_seconds/softirq", 412.45},
      {"cpu_seconds/steal", 0},
      // diskstats' nvme0n1: 14512350 + 4000 sectors read, 22604328 + 2000 written, 512 bytes each.
      {"disk/nvme0n1/read_bytes", 14516350.0 * 512},
      {"disk/nvme0n1/written_bytes", 22606328.0 * 512},
      // wlp2s0's rx_bytes 1873301552 and tx_bytes 204711034, plus what the test added.
      {"net/wlp2s0/received_bytes", 1873501552},
      {"net/wlp2s0/transmitted_bytes", 204761034},
  };
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(counters.contains(name)) << name;
    EXPECT_NEAR(counters[name], value, 1e-6) << name;
  }
  // As for the speeds: no loop device, and only the listed interfaces.
  EXPECT_FALSE(counters.contains("disk/loop0/read_bytes"));
  EXPECT_FALSE(counters.contains("net/lo/received_bytes"));
  EXPECT_TRUE(counters.contains("net/enp3s0/received_bytes"));
}

TEST_F(RunningFixture, RecordedSamplesReadBackThroughTheCommandsQueries) {
  RecorderOptions options{.root = qv::SysRoot(root), .database = scratch.path / "state/h.sqlite"};
  options.batch = 2;
  Recorder recorder(options);
  ASSERT_TRUE(recorder.tick(1'000'000, 100.0));
  advance_two_seconds(root);
  ASSERT_TRUE(recorder.tick(1'002'000, 102.0));
  advance_two_seconds(root);
  ASSERT_TRUE(recorder.tick(1'004'000, 104.0));  // the second sample fills the batch: written
  EXPECT_TRUE(recorder.unsaved().empty());

  HistorySource source{options.database, nullptr};  // another process: only what is written
  Span span = read_span(source);
  EXPECT_EQ(span.oldest, 1'002'000);
  EXPECT_EQ(span.newest, 1'004'000);
  EXPECT_EQ(span.recorder, "window");
  EXPECT_FALSE(span.problem);
  auto series = read_series(source, {"cpu", "disk/nvme0n1/read"}, 1'000'000, 1'010'000, 1000);
  ASSERT_TRUE(std::holds_alternative<std::vector<SeriesPoints>>(series))
      << std::get<std::string>(series);
  const auto& list = std::get<std::vector<SeriesPoints>>(series);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].unit, "percent");
  EXPECT_EQ(list[1].unit, "bytes_per_second");
  std::vector<double> cpu;
  for (const auto& p : list[0].points) {
    if (p.max) cpu.push_back(*p.max);
  }
  EXPECT_EQ(cpu, (std::vector<double>{25.0, 25.0}));
  auto at = read_processes_at(source, 1'002'900);
  ASSERT_TRUE(std::holds_alternative<ProcessesAtTime>(at));
  EXPECT_EQ(std::get<ProcessesAtTime>(at).time, 1'002'000);
  EXPECT_EQ(std::get<ProcessesAtTime>(at).processes.front().figures.name, "firefox-esr");
  EXPECT_EQ(std::get<ProcessesAtTime>(at).processes.front().rank, 1);
}

TEST_F(RunningFixture, WhileAnotherWritesOnlyTheLatestSampleIsKept) {
  const fs::path database = scratch.path / "state/h.sqlite";
  std::optional<Recorder> writer(RecorderOptions{.root = qv::SysRoot(root), .database = database});
  ASSERT_TRUE(writer->begin());
  RecorderOptions options{.root = qv::SysRoot(root), .database = database, .role = "service"};
  options.batch = 1;
  Recorder plain(options);
  options.sample_without_lock = true;
  Recorder serving(options);

  for (auto [wall, monotonic] : {std::pair{1'000'000, 100.0}, std::pair{1'002'000, 102.0}}) {
    EXPECT_FALSE(plain.tick(wall, monotonic));
    EXPECT_FALSE(serving.tick(wall, monotonic));
    advance_two_seconds(root);
  }
  EXPECT_FALSE(plain.latest());
  auto latest = serving.latest();
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->time_ms, 1'002'000);
  EXPECT_DOUBLE_EQ(*figure(*latest, "cpu"), 25.0);
  EXPECT_TRUE(serving.unsaved().empty());
  EXPECT_FALSE(serving.recording());
  EXPECT_EQ(read_span(HistorySource{database, nullptr}).newest, std::nullopt);

  // The writer goes: the next period takes the lock and records.
  writer.reset();
  EXPECT_TRUE(serving.tick(1'004'000, 104.0));
  EXPECT_TRUE(serving.recording());
  EXPECT_EQ(serving.latest()->time_ms, 1'004'000);
  EXPECT_EQ(read_span(HistorySource{database, nullptr}).newest, 1'004'000);
}

}  // namespace
