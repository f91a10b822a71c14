#pragma once
// The figures of the process table that need two readings one second apart: each process's
// share of the machine's CPU time and its storage read and write speeds. The arithmetic works on
// two readings handed to it, so it can be tried on fixtures without waiting; the samplers add
// the reads and the asynchronous wait.
#include <asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sysinfo_processes.hpp"
#include "sysroot.hpp"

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
CpuTotal parse_total_cpu_time(std::string_view stat_text);
CpuTotal get_total_cpu_time(const SysRoot& root);

std::optional<CpuTimePair> get_process_cpu_time(const sysinfo::ProcFs& proc, int32_t pid);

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
  std::string state;  // the state field of the second reading, for the table's state column
};
// The first reading of every listed process (ids that do not parse or whose stat cannot be
// read are left out), and the shares from a second reading (processes that ended are left out).
std::vector<CpuFirst> read_cpu_firsts(const sysinfo::ProcFs& proc,
                                      const std::vector<std::string>& ids);
std::vector<CpuShare> read_cpu_shares(const sysinfo::ProcFs& proc,
                                      const std::vector<CpuFirst>& firsts, uint64_t total_first,
                                      uint64_t total_second);

// The CPU share sampler: its own listing, two readings `interval_seconds` apart.
struct CpuSample {
  std::vector<CpuShare> shares;
  std::string error;  // set when the machine's total could not be read; shares are then empty
};
asio::awaitable<CpuSample> calculate_cpu_percentage(SysRoot root, unsigned interval_seconds);

struct DiskFirst {
  uint32_t pid = 0;
  double total = 0;
};
struct DiskSpeed {
  uint32_t pid = 0;
  std::string speed;  // speed text
};
// The first totals of the listed processes found in the snapshot, and the speeds against a
// later snapshot over a one-second wait: never negative, processes gone from it left out.
std::vector<DiskFirst> disk_first_totals(const std::vector<std::string>& ids,
                                         const sysinfo::ProcessSnapshot& snapshot, bool read);
std::vector<DiskSpeed> disk_speeds(const std::vector<DiskFirst>& firsts,
                                   const sysinfo::ProcessSnapshot& second, bool read);

// The I/O counters both disk-speed samplers of one call use: the first sampler to ask for a
// reading takes it, the other gets the same one, so the counters are read twice per call, not
// four times. Lives for one call.
class SharedIoReadings {
 public:
  explicit SharedIoReadings(SysRoot root) : before_(root), after_(root) {}
  const sysinfo::ProcessSnapshot& before();  // read at the first ask
  const sysinfo::ProcessSnapshot& after();   // read at the first ask, after the wait

 private:
  std::mutex lock_;  // the samplers may run on two pool threads at once
  bool have_before_ = false;
  bool have_after_ = false;
  sysinfo::ProcessSnapshot before_;
  sysinfo::ProcessSnapshot after_;
};

// The disk-speed sampler: read speeds (`read`) or write speeds of the listed processes over
// one second.
asio::awaitable<std::vector<DiskSpeed>> get_proc_disk_usage_speed(
    std::vector<std::string> ids, bool read, std::shared_ptr<SharedIoReadings> io);

}  // namespace qv
