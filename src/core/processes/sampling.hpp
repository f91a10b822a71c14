#pragma once
// The figures of the process table that need two readings one second apart: each process's
// share of the machine's CPU time and its storage read and write speeds. Each is computed from
// two refreshes of one process snapshot (processes/snapshot.hpp), which reads each process's
// stat and io files once per refresh for all of them; the wait between is the caller's
// (processes/commands.cpp), so the arithmetic can be tried on fixtures without waiting.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "processes/snapshot.hpp"
#include "system/stat_cpu_lines.hpp"
#include "system/sysroot.hpp"

namespace qv {

// Clock ticks a process spent in user and in system mode.
struct CpuTimePair {
  uint64_t user = 0;
  uint64_t system = 0;
};

// The sum of every column of the all-processor line of /proc/stat; a column that does not
// parse counts as 0. Errors: the read error, or "Total CPU time not found in /proc/stat".
struct CpuTotal {
  std::optional<uint64_t> total;
  std::string error;
};
CpuTotal total_cpu_time_of(const StatCpuLines& lines);
CpuTotal get_total_cpu_time(const SysRoot& root);

// The process's share of all processors' time between two readings, in percent. Nothing when
// its second reading is smaller than its first (the id now names another process) or when the
// machine's total did not advance.
std::optional<double> cpu_share(const CpuTimePair& first, const CpuTimePair& second,
                                uint64_t total_first, uint64_t total_second);

struct CpuFirst {
  int32_t pid = 0;
  CpuTimePair times;
};
struct CpuShare {
  int32_t pid = 0;
  std::optional<double> share;
};
// The CPU share sampler's two halves. The first readings of the listed processes found in the
// snapshot, in listing order (ids that do not parse as signed 32-bit numbers are left out); and
// the shares against a later refresh of it, processes that ended left out.
std::vector<CpuFirst> read_cpu_firsts(const std::vector<std::string>& ids,
                                      const sysinfo::ProcessSnapshot& snapshot);
std::vector<CpuShare> read_cpu_shares(const std::vector<CpuFirst>& firsts,
                                      const sysinfo::ProcessSnapshot& second, uint64_t total_first,
                                      uint64_t total_second);

struct DiskFirst {
  uint32_t pid = 0;
  double total = 0;
};
struct DiskSpeed {
  uint32_t pid = 0;
  double bytes_per_second = 0;
};
// The disk-speed sampler's two halves, for bytes read (`read`) or written. The first totals of
// the listed processes found in the snapshot, and the speeds against a later refresh of it over
// the one-second wait: never negative, processes that ended left out.
std::vector<DiskFirst> disk_first_totals(const std::vector<std::string>& ids,
                                         const sysinfo::ProcessSnapshot& snapshot, bool read);
std::vector<DiskSpeed> disk_speeds(const std::vector<DiskFirst>& firsts,
                                   const sysinfo::ProcessSnapshot& second, bool read);

}  // namespace qv
