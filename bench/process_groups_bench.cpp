// What one get_process_groups call costs, against ps over the same processes.
//
// Starts extra sleeping processes (1,000 by default, or the first argument), then measures the
// CPU time (user + system) of:
//   - the first call, which reads the desktop and unit folders into the cache;
//   - the later calls (the median of the rounds), which find them unchanged;
//   - `ps -e` run in the same moment;
// in all and per process, and the ratio of a later call to ps.
// Prints figures; never fails on a figure.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_support.hpp"
#include "groups/process_groups.hpp"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double process_cpu() {
  return qv::bench::clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
}

size_t count(const qv::groups::ProcessGroups& groups) {
  size_t n = groups.other.size();
  for (const auto& app : groups.apps) n += app.pids.size();
  for (const auto& service : groups.services) n += service.pids.size();
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  int extra = argc > 1 ? std::atoi(argv[1]) : 1000;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
  auto sleepers = qv::bench::start_sleepers(extra);
  std::printf("extra sleeping processes: %zu\n", sleepers.size());
  qv::SysRoot root("/");

  double c0 = process_cpu();
  auto first = qv::groups::read_process_groups(root);
  double first_cpu = process_cpu() - c0;
  size_t processes = count(first);

  std::vector<double> ours, ps;
  size_t ps_rows = 0;
  for (int round = 0; round < rounds; ++round) {
    c0 = process_cpu();
    auto groups = qv::groups::read_process_groups(root);
    auto json = qv::groups::to_json(groups).dump();
    ours.push_back(process_cpu() - c0);
    processes = count(groups);
    auto run = qv::bench::run_ps("pid");
    ps.push_back(run.cpu);
    ps_rows = run.rows;
  }
  qv::bench::stop_sleepers(sleepers);

  double later = median(ours), yardstick = median(ps);
  std::printf("processes grouped: %zu   ps rows: %zu   rounds: %d (medians)\n", processes, ps_rows,
              rounds);
  std::printf("get_process_groups first call CPU time: %8.2f ms  %6.1f us/process\n",
              first_cpu * 1e3,
              first_cpu * 1e6 / static_cast<double>(std::max<size_t>(processes, 1)));
  std::printf("get_process_groups later calls CPU time:  %8.2f ms  %6.1f us/process\n", later * 1e3,
              later * 1e6 / static_cast<double>(std::max<size_t>(processes, 1)));
  std::printf("ps -e CPU time:                           %8.2f ms  %6.1f us/process\n",
              yardstick * 1e3, yardstick * 1e6 / static_cast<double>(std::max<size_t>(ps_rows, 1)));
  std::printf("ratio get_process_groups / ps -e: %.2fx\n", yardstick > 0 ? later / yardstick : 0.0);
  return 0;
}
