#pragma once
// The details of one process, as the details panel shows them: its full name and command line,
// executable, start and running time, threads, nice value and priority, control group with its
// systemd unit and slice, open files and working directory. Each is read through the directory
// handle of /proc/<pid> under the root, so every file read belongs to the same process; a field
// the reading user may not see is absent. The environment is never read.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "system/json.hpp"
#include "system/sysroot.hpp"

namespace qv {

struct ProcessDetails {
  std::string pid;
  std::string name;
  std::optional<std::string> command_line;
  std::optional<std::string> executable;
  std::optional<int64_t> start_time;  // milliseconds since the Unix epoch
  // clock ticks after boot, as the kernel counts them: unlike start_time it does not move when
  // the wall clock is set, so it tells whether two answers are about the same process
  std::optional<uint64_t> start_ticks;
  std::optional<int64_t> elapsed_seconds;
  std::optional<uint64_t> threads;
  std::optional<int64_t> nice;
  std::optional<int64_t> priority;
  std::optional<std::string> cgroup;
  std::optional<std::string> unit;
  std::optional<std::string> slice;
  std::optional<uint64_t> open_files;
  std::optional<std::string> working_directory;
};

// The keys in the order above, null for every absent field.
Json to_json(const ProcessDetails& details);

// The details of process `pid`, or the error text: "Invalid PID: " or "No process found with
// PID " followed by the pid text as received. `ticks_per_second` is the kernel's clock tick
// (USER_HZ, sysconf(_SC_CLK_TCK)). With `start_ticks`, a process that started at another tick
// (the id now names another process) is not found either.
std::variant<ProcessDetails, std::string> read_process_details(
    const SysRoot& root, const std::string& pid, uint64_t ticks_per_second,
    std::optional<uint64_t> start_ticks = std::nullopt);

}  // namespace qv
