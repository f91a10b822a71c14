#pragma once
// Takes the recorder's samples through the collectors: the processor lines of /proc/stat, the
// memory figures, the disks' and interfaces' counters, the graphics card, the hottest sensor, and
// one process snapshot per instant (stat and io of every process, read once) for the processes'
// shares and disk speeds. Rates come from the previous instant, so the first call only primes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hardware/gpu_processes.hpp"
#include "history/sample.hpp"
#include "machine/cpu_times.hpp"
#include "network/interfaces.hpp"
#include "processes/snapshot.hpp"
#include "storage/disk.hpp"
#include "system/sysroot.hpp"

namespace qv::history {

class Sampler {
 public:
  explicit Sampler(SysRoot root);
  // Reads every figure at wall-clock `time_ms`; `monotonic_s` (a clock that never jumps) times
  // the rates. Nothing on the first call, which only keeps the counters for the next.
  std::optional<Sample> take(int64_t time_ms, double monotonic_s);

 private:
  void machine_figures(Sample& sample, double seconds, double now);
  std::vector<ProcessFigures> process_figures(double seconds, uint64_t cpu_total);

  SysRoot root_;
  bool primed_ = false;
  double last_monotonic_ = 0;
  std::vector<ProcessorTimes> cpus_;
  uint64_t cpu_total_ = 0;  // every column of the "cpu" line, for the machine's busy share
  uint64_t cpu_idle_ = 0;
  uint64_t process_cpu_total_ = 0;  // the same sum as the process shares take it (0: unreadable)
  std::optional<DiskStats> disk_stats_;
  std::vector<std::string> disk_names_;
  double disks_listed_at_ = -1e9;
  std::optional<NetworkInterfaces> interfaces_;
  std::vector<sysinfo::ProcessInfo> processes_;  // the previous instant's, sorted by id
  uint64_t previous_cpu_total_ = 0;              // the process shares' total at that instant
  double gpu_probed_at_ = -1e9;
  bool has_gpu_ = false;
  // The processes' graphics card use over the interval since the previous instant.
  std::unique_ptr<GpuProcessCollector> gpu_processes_;
};

}  // namespace qv::history
