#pragma once
// Takes the recorder's samples: the processor lines of /proc/stat, the memory figures and every
// process's figures from the machine's shared reading of the instant (processes/shared_sampler:
// the process table reads the same one), and through the collectors the disks' and interfaces'
// counters, the graphics card and the hottest sensor. Rates come from the previous instant, so
// the first call only primes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hardware/gpu_processes.hpp"
#include "history/sample.hpp"
#include "machine/cpu_times.hpp"
#include "network/interfaces.hpp"
#include "processes/shared_sampler.hpp"
#include "storage/disk.hpp"
#include "system/sysroot.hpp"

namespace qv::history {

class Sampler {
 public:
  // Samples through `shared` (the machine's shared sampler, whose readings are taken on its own
  // clock), reusing a reading younger than `max_age` seconds (never the previous sample's); the
  // sample then bears the reading's time. Without one, through a sampler of its own that takes a
  // reading at every call, timed by the calls' `monotonic_s`.
  explicit Sampler(SysRoot root, SharedSampler* shared = nullptr, double max_age = 0);
  Sampler(const Sampler&) = delete;  // a sampler of its own reads this one's clock
  Sampler& operator=(const Sampler&) = delete;
  // Reads every figure at wall-clock `time_ms`; `monotonic_s` (a clock that never jumps) times
  // the rates. Nothing on the first call, which only keeps the counters for the next.
  std::optional<Sample> take(int64_t time_ms, double monotonic_s);

 private:
  void machine_figures(Sample& sample, const Reading& reading, double seconds, double now);
  std::vector<ProcessFigures> process_figures(const Reading& reading);

  SysRoot root_;
  double clock_s_ = 0;  // the current call's monotonic_s, the clock of a sampler of its own
  std::unique_ptr<SharedSampler> own_;
  SharedSampler* shared_;
  double max_age_;
  std::shared_ptr<const Reading> previous_;  // the previous instant's reading
  bool primed_ = false;
  double last_monotonic_ = 0;
  std::vector<ProcessorTimes> cpus_;
  uint64_t cpu_total_ = 0;  // every column of the "cpu" line, for the machine's busy share
  uint64_t cpu_idle_ = 0;
  std::optional<DiskStats> disk_stats_;
  std::vector<std::string> disk_names_;
  double disks_listed_at_ = -1e9;
  std::optional<NetworkInterfaces> interfaces_;
  double gpu_probed_at_ = -1e9;
  bool has_gpu_ = false;
  // The processes' graphics card use over the interval since the previous instant.
  std::unique_ptr<GpuProcessCollector> gpu_processes_;
};

}  // namespace qv::history
