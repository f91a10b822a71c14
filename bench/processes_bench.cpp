// What one get_processes call costs, against ps over the same processes.
//
// Starts extra sleeping processes (1,000 by default, or the first argument), then measures:
//   - the CPU time (user + system) of one shared reading of every process with the table's rows
//     built from it (a call that finds no reading recent enough takes one; the readings after
//     the first reuse their open files), records only and with the answer's JSON text; and of
//     the first reading, which opens every file and reads every status;
//   - the CPU time of `ps -eo pid,ppid,user,comm,state,rss` run in the same moment;
//   - per process, and the ratio of the two;
//   - the wall time of a call and how much its peak resident size rose above the start.
// Prints figures; never fails on a figure.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "processes/list.hpp"
#include "processes/reading.hpp"
#include "processes/table.hpp"
#include "system/descriptor_limit.hpp"

namespace {

double self_cpu() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return qv::bench::cpu_seconds(r);
}

// VmRSS or VmHWM of this process in KiB. Writing 5 to clear_refs resets VmHWM, so the peak of
// one call is the VmHWM after it.
uint64_t status_kib(const qv::SysRoot& root, const std::string& key) {
  std::ifstream in(root.path("/proc/self/status"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0)
      return std::strtoull(line.c_str() + key.size() + 1, nullptr, 10);
  }
  return 0;
}

void reset_peak(const qv::SysRoot& root) {
  std::ofstream out(root.path("/proc/self/clear_refs"));
  out << "5";
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int extra = argc > 1 ? std::atoi(argv[1]) : 1000;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

  auto sleepers = qv::bench::start_sleepers(extra);
  std::printf("extra sleeping processes: %zu\n", sleepers.size());

  qv::SysRoot root("/");
  qv::ReadingTaker taker(root, qv::kept_descriptor_budget(qv::raise_descriptor_limit()));
  double f0 = self_cpu();
  auto previous = std::make_shared<qv::Reading>(taker.take(true));
  double first_reading = self_cpu() - f0;
  std::vector<double> ours_cpu, ours_json_cpu, ps_cpu, ours_pp, ours_json_pp, ps_pp, walls;
  size_t rows = 0, ps_rows = 0;
  uint64_t peak_kib = 0, base_kib = 0;
  for (int round = 0; round < rounds; ++round) {
    // The records alone.
    reset_peak(root);
    uint64_t rss_before = status_kib(root, "VmRSS");
    double c0 = self_cpu();
    auto t0 = std::chrono::steady_clock::now();
    auto reading = std::make_shared<qv::Reading>(taker.take(true));
    auto result = qv::process_rows(*reading, previous.get());
    auto t1 = std::chrono::steady_clock::now();
    double c1 = self_cpu();
    uint64_t hwm = status_kib(root, "VmHWM");
    if (hwm - rss_before > peak_kib) {
      peak_kib = hwm - rss_before;
      base_kib = rss_before;
    }
    rows = result.size();
    ours_cpu.push_back(c1 - c0);
    ours_pp.push_back((c1 - c0) / static_cast<double>(rows));
    walls.push_back(std::chrono::duration<double>(t1 - t0).count());

    // The answer as the page gets it: the rows and their JSON text.
    c0 = self_cpu();
    size_t text_bytes = qv::to_json_text(result).size();
    c1 = self_cpu();
    (void)text_bytes;
    ours_json_cpu.push_back(ours_cpu.back() + (c1 - c0));
    ours_json_pp.push_back(ours_json_cpu.back() / static_cast<double>(rows));
    previous = std::move(reading);

    auto ps = qv::bench::run_ps("pid,ppid,user,comm,state,rss");
    ps_rows = ps.rows;
    ps_cpu.push_back(ps.cpu);
    ps_pp.push_back(ps.cpu / static_cast<double>(std::max<size_t>(ps.rows, 1)));
  }
  qv::bench::stop_sleepers(sleepers);

  double ours = median(ours_pp), ours_json = median(ours_json_pp), ps = median(ps_pp);
  std::printf("rounds: %d (medians below)\n", rounds);
  std::printf("get_processes rows: %zu   ps rows: %zu\n", rows, ps_rows);
  std::printf("first reading (opens every file, reads every status): %.2f ms\n",
              first_reading * 1e3);
  std::printf("descriptors kept: %zu for %zu processes\n", taker.kept().held(),
              taker.kept().processes());
  std::printf("get_processes CPU time, records:        %8.2f ms  %6.1f us/process\n",
              median(ours_cpu) * 1e3, ours * 1e6);
  std::printf("get_processes CPU time, with JSON text: %8.2f ms  %6.1f us/process\n",
              median(ours_json_cpu) * 1e3, ours_json * 1e6);
  std::printf("ps CPU time:                            %8.2f ms  %6.1f us/process\n",
              median(ps_cpu) * 1e3, ps * 1e6);
  std::printf(
      "ratio get_processes / ps per process: records %.2fx, with JSON text %.2fx "
      "(goal at most 0.70x)\n",
      ours / ps, ours_json / ps);
  std::printf("get_processes wall time (a reading and the rows): %.3f s\n", median(walls));
  std::printf(
      "get_processes peak memory: resident size grew by %.2f MiB during the call "
      "(from %.2f MiB)\n",
      static_cast<double>(peak_kib) / 1024.0, static_cast<double>(base_kib) / 1024.0);
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  std::printf("benchmark process peak resident size: %.2f MiB\n",
              static_cast<double>(r.ru_maxrss) / 1024.0);
  return 0;
}
