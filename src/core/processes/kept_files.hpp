#pragma once
// The descriptors of the per-process files read at every instant (stat, io, statm) and of each
// process's directory, kept open from one reading to the next: a kept file costs one pread at
// offset 0 instead of an openat, a read and a close. A descriptor of /proc/<pid> keeps naming
// the process it was opened for: once that process has ended its reads fail (ESRCH), even when
// a new process has taken the id, so a kept file never reads a newcomer as the old process.
//
// The descriptors are bounded by a budget, so that the program keeps room for its database, its
// metrics connections and the files other commands open; past the budget a file is opened, read
// and closed as before.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "processes/process_dirs.hpp"

namespace qv {

enum class KeptFile : uint8_t { Stat, Io, Statm };

class KeptFiles {
 public:
  // `budget`: the descriptors it may hold at once (0: none are kept).
  explicit KeptFiles(size_t budget) : budget_(budget) {}

  // Reads `file` of process `pid` whole under the /proc handle `proc_fd`, through its kept
  // descriptor, opening (and keeping, within the budget) one when there is none. False when it
  // cannot be read; errno tells why.
  bool read(int proc_fd, uint32_t pid, KeptFile file, std::string& out);
  // The process's directory handle (a path-only handle, kept within the budget); `scratch`
  // holds it when it cannot be kept. -1 when the process is gone.
  int directory(int proc_fd, uint32_t pid, sysinfo::Fd& scratch);
  // Closes every descriptor of the process.
  void drop(uint32_t pid);
  // Closes the descriptors of every process not in `live` (sorted): those that have ended.
  void keep_only(const std::vector<uint32_t>& live);

  size_t held() const { return used_; }
  // True when a descriptor of the process is kept.
  bool holds(uint32_t pid) const;
  size_t processes() const { return held_.size(); }

 private:
  struct Held {
    sysinfo::Fd directory;
    std::array<sysinfo::Fd, 3> files;
  };
  int open_kept(int proc_fd, uint32_t pid, const char* name, sysinfo::Fd& slot,
                sysinfo::Fd& scratch, int flags);

  std::unordered_map<uint32_t, Held> held_;
  size_t budget_;
  size_t used_ = 0;
};

}  // namespace qv
