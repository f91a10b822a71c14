#pragma once
// Snapshots of processes for the samplers: each process's stat fields (state, CPU times) and
// storage I/O counters, read once per refresh. A refresh that is to be followed by another keeps
// the files open, so the second reading is two preads per process instead of two opens, two
// reads and two closes; and a kept file still names the process it was opened for, so an id
// reused by a new process in between reads as ended rather than as the newcomer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sysinfo_processes.hpp"

namespace qv::sysinfo {

// One process of a snapshot.
struct ProcessInfo {
  uint32_t pid = 0;
  bool present = false;  // its stat could be read at the last refresh
  ProcStat stat;         // as read at the last refresh (when present)
  IoCounters io;         // both 0 when /proc/<pid>/io cannot be read (another user's process)
};

// How many files may be kept open between refreshes by all snapshots of the program together:
// half of the open-file limit, which is first raised to its hard maximum, so the rest of the
// program always has descriptors left. Files beyond it are opened again at the next refresh.
size_t kept_file_limit();

// Every listed process with its stat fields and I/O counters as found at the last refresh. Owned
// by one caller and used from one thread at a time; `proc` must outlive it.
class ProcessSnapshot {
 public:
  // The processes named by `ids` (names that are not process ids are left out); nothing is read
  // before the first refresh. `max_kept` caps the files this snapshot keeps open (0: none).
  ProcessSnapshot(const ProcFs& proc, const std::vector<std::string>& ids,
                  size_t max_kept = SIZE_MAX);
  ~ProcessSnapshot();
  ProcessSnapshot(const ProcessSnapshot&) = delete;
  ProcessSnapshot& operator=(const ProcessSnapshot&) = delete;

  // Reads every process's stat and io. With `keep_open` the files stay open for the next
  // refresh; without it every file is closed afterwards.
  void refresh(bool keep_open = false);
  // The process with this id, or nothing when it was not present at the last refresh.
  const ProcessInfo* find(uint32_t pid) const;
  const std::vector<ProcessInfo>& processes() const { return processes_; }  // sorted by id

 private:
  // A file of one process between refreshes: open, to be opened again, or not to be tried again
  // (the io file of a process this user may not read, the files of a process that ended).
  static constexpr int kReopen = -1;
  static constexpr int kNever = -2;
  struct Files {
    int stat = kReopen;
    int io = kReopen;
  };
  bool read_file(uint32_t pid, const char* name, int& slot, bool keep_open, std::string& out);
  void close_file(int& slot);

  const ProcFs& proc_;
  std::vector<ProcessInfo> processes_;
  std::vector<Files> files_;  // beside processes_
  size_t max_kept_;
  size_t kept_ = 0;
};

}  // namespace qv::sysinfo
