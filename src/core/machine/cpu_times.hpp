#pragma once
// Per-processor usage from /proc/stat: a snapshot of every "cpuN" line, refreshed on demand,
// and the usage of each logical processor between the last two readings.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/stat_cpu_lines.hpp"
#include "system/sysroot.hpp"

namespace qv {

// The cumulative jiffy counters of one "cpuN" line of /proc/stat, for example
//   cpu0 5625 0 1523 40046 40 0 15 24 0 0
// (user nice system idle iowait irq softirq steal guest guest_nice). Guest time is already
// counted in user and nice, so it is left out of the total.
struct ProcessorTimes {
  std::string name;  // "cpu0"
  uint64_t busy = 0;
  uint64_t idle = 0;  // idle + iowait
  uint64_t total() const { return busy + idle; }
};

// Every per-processor line in file order; lines whose first eight counters (or as many as they
// have) are not all numbers, or that have fewer than four, are left out.
std::vector<ProcessorTimes> processor_times_of(const StatCpuLines& lines);

// The usage of each processor of `after`, in percent, between the two readings. A processor
// missing from `before`, or whose counters did not advance, has usage 0; counters that went
// backwards (a processor taken offline and back) also give 0.
std::vector<float> cpu_usages(const std::vector<ProcessorTimes>& before,
                              const std::vector<ProcessorTimes>& after);

struct LogicalCpu {
  std::string name;
  float usage = 0;  // percent over the time between the last two refreshes
};

// A snapshot limited to processor usage. Construction reads /proc/stat once; each refresh reads
// it again and keeps the previous reading. Before the first refresh every usage is 0. An
// unreadable /proc/stat gives no processors.
class CpuSnapshot {
 public:
  explicit CpuSnapshot(SysRoot root);
  void refresh();
  std::vector<LogicalCpu> cpus() const;

 private:
  std::vector<ProcessorTimes> read() const;
  SysRoot root_;
  std::vector<ProcessorTimes> previous_;
  std::vector<ProcessorTimes> current_;
};

}  // namespace qv
