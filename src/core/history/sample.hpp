#pragma once
// One recorded instant: the machine's figures as named series and the busiest processes. The
// recorder makes one every period; the store keeps them; other parts of the program (the
// metrics endpoint) may read the recorder's latest one.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv::history {

// The sampling period of full-resolution samples.
inline constexpr int64_t kPeriodMs = 2000;

// One figure of the machine: "cpu", "cpu/0", "memory/used", "disk/sda/read", "net/eth0/up",
// "gpu/temperature", "sensors/hottest" (the names the page asks for). Units follow the name:
// see unit_of.
struct SeriesValue {
  std::string name;
  double value = 0;
};

// One of the busiest processes of an instant.
struct ProcessFigures {
  uint32_t pid = 0;
  uint64_t start_time = 0;  // clock ticks after boot; with the id it names one process
  std::string name;
  std::string user;
  std::string command;  // the command line, arguments joined by spaces
  double cpu = 0;       // percent, as the process table shows it
  uint64_t memory = 0;  // resident bytes
  double read = 0;      // bytes per second
  double write = 0;
  double gpu = 0;  // percent of the interval busy on graphics cards, its cards summed
};

struct Sample {
  int64_t time_ms = 0;  // milliseconds since the Unix epoch
  std::vector<SeriesValue> machine;
  std::vector<ProcessFigures> processes;  // the busiest, in rank order (by processor share)
  // The kernel's cumulative counters at the instant, for the metrics endpoint (not stored):
  // "cpu_seconds/MODE" (user, nice, system, idle, iowait, irq, softirq, steal: the whole
  // machine's processor time), "disk/sda/read_bytes", "disk/sda/written_bytes",
  // "net/eth0/received_bytes", "net/eth0/transmitted_bytes".
  std::vector<SeriesValue> counters;
};

// "percent", "bytes", "bytes_per_second" or "celsius"; nothing-like "" for a name that is not a
// known series.
std::string unit_of(const std::string& series);

}  // namespace qv::history
