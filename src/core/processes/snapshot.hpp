#pragma once
// Snapshots of processes for the process table: each process's stat fields (state, CPU times,
// start time) and storage I/O counters, read once per refresh for the CPU shares, the disk
// speeds and the rows' state and disk totals.
#include <cstdint>
#include <string>
#include <vector>

#include "processes/process_dirs.hpp"

namespace qv::sysinfo {

// One process of a snapshot.
struct ProcessInfo {
  uint32_t pid = 0;
  bool present = false;  // its stat could be read at the last refresh
  ProcStat stat;         // as read at the last refresh (when present)
  IoCounters io;         // both 0 when /proc/<pid>/io cannot be read (another user's process)
};

// Every listed process with its stat fields and I/O counters as found at the last refresh. Owned
// by one caller and used from one thread at a time; `proc` must outlive it.
class ProcessSnapshot {
 public:
  // The processes named by `ids` (names that are not process ids are left out); nothing is read
  // before the first refresh.
  ProcessSnapshot(const ProcFs& proc, const std::vector<std::string>& ids);

  // Reads every process's stat and io again. A process that has ended since the last refresh is
  // no longer present, and stays so: when its id has meanwhile been taken by a new process (a
  // different start time), the newcomer is not read as the process that ended.
  void refresh();
  // The process with this id, or nothing when it was not present at the last refresh.
  const ProcessInfo* find(uint32_t pid) const;
  const std::vector<ProcessInfo>& processes() const { return processes_; }  // sorted by id

 private:
  const ProcFs& proc_;
  std::vector<ProcessInfo> processes_;
  std::vector<bool> io_refused_;  // beside processes_: io not readable by this user, not retried
  bool refreshed_ = false;
};

}  // namespace qv::sysinfo
