// What the recorded history costs and how fast it answers.
//
//   history_bench recorder [EXTRA_PROCESSES] [PERIODS]
//     Starts extra sleeping processes (1,000), then, period after period at 2 s, runs one
//     recorder period (sample + its share of the batched writes) and `ps -eo pid,user,comm,
//     pcpu,rss,args` over the same processes, alternately in the same run. Prints the CPU time
//     of each per period and the ratio. (A full-screen monitor refreshing every 2 s would be the
//     natural yardstick; ps, which reads the same files for every process, stands in for it.)
//     Also prints the database's growth per hour at full resolution from the samples written.
//   history_bench read [DAYS]
//     Builds a synthetic database of 30 days (48 hours at 2 s, minutes before), then times
//     get_history over 24 hours of one series (1,000 points) and get_processes_at.
//   history_bench export PROGRAM [DAYS]
//     Builds the same synthetic database, then runs `PROGRAM --export` of the whole range (CSV,
//     CSV with --processes, JSON with --processes) and prints each run's peak resident size
//     (getrusage of the child), what it adds to the program's own start (`--version`), its time
//     and how much it wrote. Goal: under 50 MB each.
// Prints figures; never fails on a figure.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "history/commands.hpp"
#include "history/readers.hpp"
#include "history/recorder.hpp"
#include "history/store.hpp"

namespace {

namespace fs = std::filesystem;
using namespace qv::history;

double thread_cpu() {
  return qv::bench::clock_seconds(CLOCK_THREAD_CPUTIME_ID);
}

int64_t file_bytes(const fs::path& db) {
  int64_t total = 0;
  for (const char* suffix : {"", "-wal"}) {
    std::error_code ec;
    auto size = fs::file_size(db.string() + suffix, ec);
    if (!ec) total += static_cast<int64_t>(size);
  }
  return total;
}

int recorder_bench(int extra, int periods) {
  auto scratch = fs::temp_directory_path() / ("quorvane-history-bench-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  auto sleepers = qv::bench::start_sleepers(extra);
  std::printf("recorder: %d extra sleeping processes, %d periods of 2 s\n", extra, periods);

  RecorderOptions options{.root = qv::SysRoot("/"), .database = scratch / "history.sqlite"};
  Recorder recorder(options);
  double recorder_cpu = 0;
  double ps_cpu = 0;
  auto next = std::chrono::steady_clock::now();
  auto wall_ms = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  auto mono = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  recorder.tick(wall_ms(), mono());  // primes: not counted
  for (int i = 0; i < periods; ++i) {
    next += std::chrono::seconds(2);
    std::this_thread::sleep_until(next);
    double before = thread_cpu();
    recorder.tick(wall_ms(), mono());
    recorder_cpu += thread_cpu() - before;
    ps_cpu += qv::bench::run_ps("pid,user,comm,pcpu,rss,args").cpu;
  }
  double flush_before = thread_cpu();
  recorder.flush();
  recorder_cpu += thread_cpu() - flush_before;
  qv::bench::stop_sleepers(sleepers);

  std::printf("  recorder: %.2f ms CPU per period (sample, and every 10th period a batch write)\n",
              recorder_cpu * 1000 / periods);
  std::printf("  ps:       %.2f ms CPU per run over the same processes\n", ps_cpu * 1000 / periods);
  std::printf("  ratio recorder / ps: %.2f\n", ps_cpu > 0 ? recorder_cpu / ps_cpu : 0.0);
  std::printf("  share of one processor at the 2 s period: %.3f %%\n",
              recorder_cpu / (periods * 2.0) * 100);

  // Growth: the recorded samples, and an hour of copies of them written as the recorder writes.
  std::string error;
  auto store = Store::open(options.database, true, error);
  if (!store) {
    std::printf("  growth: cannot open the database: %s\n", error.c_str());
    return 0;
  }
  auto latest = recorder.latest();
  if (latest) {
    fs::path hour_db = scratch / "hour.sqlite";
    auto hour = Store::open(hour_db, true, error);
    int64_t start = latest->time_ms;
    for (int batch = 0; batch < 180; ++batch) {
      std::vector<Sample> samples;
      for (int i = 0; i < 10; ++i) {
        Sample s = *latest;
        s.time_ms = start + (batch * 10 + i) * 2000;
        for (auto& v : s.machine) v.value *= 1.0 + 0.01 * ((batch * 10 + i) % 7);
        for (auto& p : s.processes) p.cpu += 0.1 * i;
        samples.push_back(std::move(s));
      }
      hour->write(samples);
    }
    hour->database().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    std::printf(
        "  growth: %zu series and %zu processes a sample: %.2f MB per hour at full "
        "resolution (1,800 samples written in batches of 10)\n",
        latest->machine.size(), latest->processes.size(),
        static_cast<double>(hour->used_bytes()) / 1e6);
    std::printf("  (file with its WAL after the hour: %.2f MB)\n",
                static_cast<double>(file_bytes(hour_db)) / 1e6);
  }
  fs::remove_all(scratch);
  return 0;
}

Sample synthetic(int64_t t, int i) {
  Sample s;
  s.time_ms = t;
  s.machine.push_back({"cpu", static_cast<double>(i % 100)});
  for (int c = 0; c < 8; ++c)
    s.machine.push_back({"cpu/" + std::to_string(c), (i * (c + 3)) % 100 * 1.0});
  s.machine.push_back({"memory/used", 8e9 + i % 1000});
  s.machine.push_back({"memory/available", 8e9});
  s.machine.push_back({"memory/cached", 3e9});
  s.machine.push_back({"swap/used", 1e8});
  for (const char* disk : {"nvme0n1", "sda"}) {
    s.machine.push_back({std::string("disk/") + disk + "/read", i * 10.0});
    s.machine.push_back({std::string("disk/") + disk + "/write", i * 5.0});
  }
  s.machine.push_back({"net/wlp2s0/down", 1e5});
  s.machine.push_back({"net/wlp2s0/up", 1e4});
  s.machine.push_back({"sensors/hottest", 50});
  for (uint32_t p = 0; p < 15; ++p) {
    s.processes.push_back({.pid = 1000 + p + static_cast<uint32_t>(i / 5000),
                           .start_time = 1,
                           .name = "proc" + std::to_string(p),
                           .user = "ann",
                           .command = "/usr/bin/proc" + std::to_string(p) + " --flag",
                           .cpu = static_cast<double>((i + p) % 50),
                           .memory = 1u << 26,
                           .read = 0,
                           .write = 0});
  }
  return s;
}

// Older than 48 hours: one sample a minute, which retention makes minute rows as it does the
// recorder's 30 (min = max = mean here, which costs the reads the same); the last 48 hours at 2 s.
void write_synthetic(Store& store, int64_t start, int64_t now) {
  const int64_t full_from = now - 2 * 86'400'000;
  std::vector<Sample> batch;
  int i = 0;
  for (int64_t t = start; t < now; t += (t < full_from ? 60'000 : 2000), ++i) {
    batch.push_back(synthetic(t, i));
    if (batch.size() == 1000) {
      store.write(batch);
      batch.clear();
    }
  }
  store.write(batch);
  store.apply_retention(now, 48LL * 3600 * 1000, 30LL * 86'400'000, 500'000'000);
}

int read_bench(int days) {
  // QV_HISTORY_BENCH_DB keeps the synthetic database at that path and uses it again on the next
  // run (for profiling the reads without building it each time).
  const char* kept = std::getenv("QV_HISTORY_BENCH_DB");
  auto scratch = fs::temp_directory_path() / ("quorvane-history-read-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  auto path = kept ? fs::path(kept) : scratch / "history.sqlite";
  const bool reuse = kept && fs::exists(path);
  std::string error;
  auto store = Store::open(path, true, error);
  if (!store) {
    std::printf("read: cannot create the database: %s\n", error.c_str());
    return 0;
  }
  const int64_t now = 1'800'000'000'000;
  const int64_t start = now - int64_t{days} * 86'400'000;
  auto built = std::chrono::steady_clock::now();
  if (!reuse) write_synthetic(*store, start, now);
  double build_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - built).count();
  auto rows = store->database().query_int("SELECT count(*) FROM samples").value_or(0);
  std::printf("read: synthetic %d-day database: %lld rows, %.1f MB of data (built in %.0f s)\n",
              days, static_cast<long long>(rows), static_cast<double>(store->used_bytes()) / 1e6,
              build_s);

  HistorySource source{path, nullptr};
  // The median and worst answer time, and the median processor time of the answering thread
  // (which a busy machine disturbs less than the wall clock).
  struct Times {
    double median, worst, cpu;
  };
  auto time_it = [](auto&& run, int rounds) {
    std::vector<double> ms, cpu_ms;
    for (int r = 0; r < rounds; ++r) {
      auto t0 = std::chrono::steady_clock::now();
      double c0 = thread_cpu();
      run(r);
      cpu_ms.push_back((thread_cpu() - c0) * 1e3);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu_ms.begin(), cpu_ms.end());
    return Times{ms[ms.size() / 2], ms.back(), cpu_ms[cpu_ms.size() / 2]};
  };
  auto day = [&](int r) {
    int64_t to = now - int64_t{r} * 3'600'000;  // the last day, and days at full resolution
    auto answer = read_series(source, {"cpu"}, to - 86'400'000, to, 1000);
    if (!std::holds_alternative<std::vector<SeriesPoints>>(answer)) std::printf("  (error)\n");
  };
  auto d = time_it(day, 20);
  std::printf(
      "  get_history, 24 h of one series, 1,000 points: median %.1f ms, worst %.1f ms, "
      "processor %.1f ms (goal: under 50 ms)\n",
      d.median, d.worst, d.cpu);
  auto old_day = [&](int r) {
    int64_t to = now - int64_t{10 + r} * 86'400'000;
    (void)read_series(source, {"cpu"}, to - 86'400'000, to, 1000);
  };
  auto o = time_it(old_day, 10);
  std::printf(
      "  get_history, 24 h of minutes ten days back: median %.1f ms, worst %.1f ms, processor "
      "%.1f ms\n",
      o.median, o.worst, o.cpu);
  auto month = [&](int) { (void)read_series(source, {"cpu"}, start, now, 1000); };
  auto m = time_it(month, 5);
  std::printf(
      "  get_history, all %d days of one series: median %.1f ms, worst %.1f ms, processor %.1f "
      "ms\n",
      days, m.median, m.worst, m.cpu);
  auto at = [&](int r) {
    auto answer = read_processes_at(source, now - int64_t{r} * 7'777'777);
    if (!std::holds_alternative<ProcessesAtTime>(answer)) std::printf("  (error)\n");
  };
  auto a = time_it(at, 50);
  std::printf(
      "  get_processes_at: median %.2f ms, worst %.2f ms, processor %.2f ms (goal: under 10 ms)\n",
      a.median, a.worst, a.cpu);
  fs::remove_all(scratch);
  return 0;
}

// Runs `program ARGS` with the history under `state`, its output counted and thrown away. The
// child's peak resident size in MB, or a negative number when it failed.
double peak_mb(const char* program, const fs::path& state, const std::vector<std::string>& args,
               double& seconds, size_t& bytes) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  const auto started = std::chrono::steady_clock::now();
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  bytes = 0;
  char buffer[1 << 16];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) bytes += static_cast<size_t>(n);
  ::close(out[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(usage.ru_maxrss) / 1024;  // ru_maxrss is in kilobytes
}

int export_bench(const char* program, int days) {
  auto scratch = fs::temp_directory_path() / ("quorvane-export-" + std::to_string(getpid()));
  const fs::path state = scratch / "state";
  const fs::path path = state / "quorvane/history.sqlite";
  std::string error;
  auto store = Store::open(path, true, error);
  if (!store) {
    std::printf("export: cannot create the database: %s\n", error.c_str());
    return 0;
  }
  const int64_t now = 1'800'000'000'000;
  const int64_t start = now - int64_t{days} * 86'400'000;
  write_synthetic(*store, start, now);
  store->database().exec("PRAGMA wal_checkpoint(TRUNCATE)");
  auto rows = store->database().query_int("SELECT count(*) FROM samples").value_or(0);
  auto processes = store->database().query_int("SELECT count(*) FROM process_samples").value_or(0);
  store.reset();
  std::printf("export: synthetic %d-day database: %lld rows, %lld process rows, %.0f MB file\n",
              days, static_cast<long long>(rows), static_cast<long long>(processes),
              static_cast<double>(file_bytes(path)) / 1e6);
  // The program's own start (its code and libraries) is the floor of every figure.
  double seconds = 0;
  size_t bytes = 0;
  const double floor = peak_mb(program, state, {"--version"}, seconds, bytes);
  std::printf("  --version          peak resident %.1f MB (the program's start, the floor)\n",
              floor);
  const std::vector<std::string> range{"--export", "--from", std::to_string(start / 1000), "--to",
                                       std::to_string(now / 1000)};
  struct Run {
    const char* what;
    std::vector<std::string> extra;
  } runs[] = {{"csv", {}},
              {"csv --processes", {"--processes"}},
              {"json --processes", {"--format", "json", "--processes"}}};
  for (const auto& run : runs) {
    auto args = range;
    args.insert(args.end(), run.extra.begin(), run.extra.end());
    double peak = peak_mb(program, state, args, seconds, bytes);
    if (peak < 0) {
      std::printf("  %-17s failed\n", run.what);
      continue;
    }
    std::printf(
        "  %-17s peak resident %.1f MB, %.1f MB over the floor (goal: a peak under 50 MB), %.1f s, "
        "%.0f MB written\n",
        run.what, peak, peak - floor, seconds, static_cast<double>(bytes) / 1e6);
  }
  fs::remove_all(scratch);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "recorder") {
    return recorder_bench(argc > 2 ? std::atoi(argv[2]) : 1000, argc > 3 ? std::atoi(argv[3]) : 15);
  }
  if (mode == "read") return read_bench(argc > 2 ? std::atoi(argv[2]) : 30);
  if (mode == "export" && argc > 2) {
    return export_bench(argv[2], argc > 3 ? std::atoi(argv[3]) : 30);
  }
  std::fprintf(stderr,
               "usage: history_bench recorder [EXTRA] [PERIODS] | read [DAYS] | export PROGRAM "
               "[DAYS]\n");
  return 2;
}
