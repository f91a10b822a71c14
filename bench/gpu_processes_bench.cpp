// What get_gpu_processes costs on a busy process table, against ps over the same processes.
//
// Starts extra processes (1,000 by default, or the first argument) that each hold 20
// descriptors (standard input, output and error, 8 pipes and a file), then times the collector
// under a root whose /proc is this machine's and whose /sys/class/drm holds one render node
// (this machine has no graphics card, and without one the command reads nothing):
//   - the first call, which lists the descriptors of every process;
//   - ten calls one second apart on the collector's clock (no real wait), of which only the
//     call after the pause re-lists the processes that held no DRM descriptor;
//   - `ps -e` in the same run.
// Prints figures and ratios; never fails on a figure.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "hardware/gpu_processes.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<pid_t> start_holders(int count) {
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      for (int p = 0; p < 8; ++p) {
        int fds[2];
        if (pipe(fds) != 0) break;
      }
      if (open("/proc/self/status", O_RDONLY) < 0) _exit(1);
      for (;;) pause();
    }
    if (pid > 0) children.push_back(pid);
  }
  return children;
}

// Seconds of this thread's processor time taken by `f`.
template <class F>
double thread_cpu(F&& f) {
  double before = qv::bench::clock_seconds(CLOCK_THREAD_CPUTIME_ID);
  f();
  return qv::bench::clock_seconds(CLOCK_THREAD_CPUTIME_ID) - before;
}

}  // namespace

int main(int argc, char** argv) {
  int extra = argc > 1 ? std::atoi(argv[1]) : 1000;
  auto children = start_holders(extra);
  std::printf("extra processes holding 20 descriptors each: %zu\n", children.size());

  // A root with this machine's /proc and a made-up render node.
  char scratch_template[] = "/tmp/qv-gpu-bench-XXXXXX";
  fs::path scratch = mkdtemp(scratch_template);
  fs::create_symlink("/proc", scratch / "proc");
  fs::create_directories(scratch / "sys/devices/pci0000:00/0000:0a:00.0/drm/renderD128");
  fs::create_directories(scratch / "sys/class/drm");
  fs::create_symlink("../../devices/pci0000:00/0000:0a:00.0/drm/renderD128",
                     scratch / "sys/class/drm/renderD128");
  qv::SysRoot root(scratch);

  qv::GpuProcessCollector collector([]() -> std::optional<std::string> { return "bench card"; });
  auto t0 = qv::GpuProcessCollector::Clock::now();
  double first = thread_cpu([&] { collector.collect(root, t0); });
  std::vector<double> later;
  for (int s = 1; s <= 10; ++s) {
    later.push_back(thread_cpu([&] { collector.collect(root, t0 + std::chrono::seconds(s)); }));
  }
  double steady = 0;
  for (double c : later) steady += c;
  steady /= static_cast<double>(later.size());
  double quiet = *std::min_element(later.begin(), later.end());

  std::vector<double> ps_runs;
  size_t ps_rows = 0;
  for (int i = 0; i < 5; ++i) {
    auto ps = qv::bench::run_ps("pid");
    ps_runs.push_back(ps.cpu);
    ps_rows = ps.rows;
  }
  std::sort(ps_runs.begin(), ps_runs.end());
  double ps = ps_runs[ps_runs.size() / 2];

  for (pid_t pid : children) kill(pid, SIGKILL);
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  fs::remove_all(scratch);

  std::printf("ps -e rows: %zu\n", ps_rows);
  std::printf("get_gpu_processes, CPU time per call:\n");
  std::printf("  first call (every process's descriptors listed): %8.2f ms\n", first * 1e3);
  std::printf("  a call within the pause (only /proc listed):     %8.2f ms\n", quiet * 1e3);
  std::printf("  mean of ten calls one second apart:              %8.2f ms\n", steady * 1e3);
  std::printf("ps -e CPU time (median of 5):                      %8.2f ms\n", ps * 1e3);
  std::printf("ratio to ps -e: first call %.2fx, one-second calls %.2fx\n", first / ps,
              steady / ps);
  return 0;
}
