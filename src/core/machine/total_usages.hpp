#pragma once
// Whole-machine figures for the process table's head: memory in use, processor busy time over
// one second and the number of processes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/json.hpp"
#include "system/stat_cpu_lines.hpp"
#include "system/sysroot.hpp"

namespace qv {

// The three figures as numbers; the answer writes each as a decimal text.
struct TotalUsage {
  uint64_t memory = 0;     // whole percent in use
  uint64_t cpu = 0;        // whole percent busy over the second
  uint64_t processes = 0;  // entries of /proc
};
Json to_json(const TotalUsage& t);

// (MemTotal - MemAvailable) * 100 / MemTotal in whole percent, rounded down, from the text of
// /proc/meminfo; nothing without a usable non-zero MemTotal.
std::optional<uint64_t> memory_usage_percentage(std::string_view meminfo_text);
std::optional<uint64_t> get_memory_usage_percentage(const SysRoot& root);

// The all-processor line of /proc/stat: every column summed, and the idle column.
struct TotalCpuTimes {
  uint64_t total = 0;
  uint64_t idle = 0;
};
struct CpuTimesResult {
  std::optional<TotalCpuTimes> times;
  std::string error;  // "Failed to find cpu line" or "Failed to parse CPU field"
};
// From the all-processor line: without it "Failed to find cpu line"; with fewer than four
// columns, or one that is not a number, "Failed to parse CPU field".
CpuTimesResult cpu_times_of(const StatCpuLines& lines);
// As above, or "Failed to read /proc/stat".
CpuTimesResult read_cpu_times(const SysRoot& root);

// Busy share between two readings in whole percent, halves rounded away from zero; 0 when it
// cannot be measured (no ticks elapsed, or counters that went backwards).
uint64_t cpu_usage_percentage(const TotalCpuTimes& first, const TotalCpuTimes& second);

// Entries of /proc whose name is all digits, whatever their type; nothing when /proc cannot be
// listed.
std::optional<uint64_t> get_running_processes_count(const SysRoot& root);

}  // namespace qv
