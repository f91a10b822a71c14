#pragma once
// The processor description with its live figures, as `get_cpu_informations` answers it.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "machine/cpu_parse.hpp"
#include "system/json.hpp"
#include "system/sysroot.hpp"

namespace qv {

struct CpuInformations {
  std::optional<std::string> name;
  std::optional<std::string> socket;
  std::optional<std::string> cores;
  std::optional<std::string> threads;
  std::optional<int64_t> usage;              // whole percent
  std::optional<std::string> current_speed;  // GHz, two decimals
  std::optional<std::string> base_speed;     // kHz
  std::optional<std::string> max_speed;      // kHz
  std::optional<std::string> virtualization;
  std::optional<std::string> uptime;
  std::optional<std::string> temperature;
};

Json to_json(const CpuInformations& info);

// lscpu's report on the processor, run at most once per holder: what it describes does not change
// while the program runs, and starting it every second cost more than the rest of the command.
class LscpuReport {
 public:
  // lscpu's output, from a run started on the first call; every later call, from any thread,
  // gets that same result, also when the run gave nothing (no lscpu, or one that hung). Callers
  // that come while the first run is under way wait for it.
  std::optional<std::string> output();

  // Drops what the report holds, so the next call runs lscpu again: for tests that put another
  // lscpu on the search path.
  void forget();

 private:
  std::mutex mutex_;
  bool taken_ = false;
  std::optional<std::string> output_;
};

// The program's one report, shared by every command.
LscpuReport& process_lscpu_report();

// The part of the record that needs no waiting: everything but `usage`. Nothing when
// /proc/cpuinfo cannot be read or lacks the name, cores or threads, or when /proc/uptime cannot
// be read or parsed. lscpu is asked only for a clock whose cpufreq file is missing.
std::optional<CpuInformations> read_cpu_description(const SysRoot& root,
                                                    LscpuReport& lscpu = process_lscpu_report());

}  // namespace qv
