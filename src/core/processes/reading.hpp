#pragma once
// One reading of the machine at an instant, shared by every consumer of that instant (the
// process table, the totals, the processor figures, the recorder): the processor lines of
// /proc/stat, /proc/meminfo, the number of processes and, when asked for, every process's
// figures. A reading is made once and never changed; rates come from two of them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "processes/kept_files.hpp"
#include "processes/process_dirs.hpp"
#include "processes/readers.hpp"
#include "system/stat_cpu_lines.hpp"
#include "system/sysroot.hpp"

namespace qv {

// One process as a reading found it.
struct ProcessEntry {
  uint32_t pid = 0;
  sysinfo::ProcStat stat;  // state, parent, flags, CPU times, start
  sysinfo::IoCounters io;  // both 0 when /proc/<pid>/io cannot be read (another user's process)
  std::optional<uint64_t> resident_kib;  // statm's resident size; nothing when unreadable
  std::string name;  // the kernel's name, mended when its cut split a character (valid UTF-8)
  std::string user;  // the real user's name, or its id as decimal text
};

struct Reading {
  double monotonic_s = 0;  // when it was taken, on the sampler's clock
  // The processor lines of /proc/stat; nothing when it cannot be read.
  std::optional<StatCpuLines> cpu;
  std::optional<std::string> meminfo;     // the text of /proc/meminfo
  std::optional<uint64_t> process_count;  // process directories of /proc
  bool has_processes = false;  // the per-process pass ran (the entries may still be empty)
  // In the order the /proc directory listed them (the table's order); a process whose stat,
  // name or user could not be read is left out.
  std::vector<ProcessEntry> processes;
  std::vector<uint32_t> by_pid;  // indexes into `processes`, sorted by id

  // The process with this id and start, or nothing (ended, or a new process under the id).
  const ProcessEntry* find(uint32_t pid) const;
  const ProcessEntry* find(uint32_t pid, uint64_t start_time) const;
};

// What one reading's per-process pass may also read of each process, through its directory
// handle (`process_dir`, a path-only handle of /proc/<pid>): a place for a later per-process
// figure to ride the same pass rather than walk /proc again.
using ProcessPass = std::function<void(const ProcessEntry& entry, int process_dir)>;

// Takes readings of one root, keeping between them what does not change while a process lives:
// its open files (within a descriptor budget), its user (read from status when the process is
// first seen and again only when its directory's owner changes, which a change of credentials
// does), its mended name (made again only when stat's name changes) and the user names (asked
// only for a user id not seen before). Used by one thread at a time.
//
// Most processes sleep through most readings. A process whose stat text is byte for byte what
// the previous reading found has not run long enough to move its processor times, and its io,
// statm and owner are taken over from that reading rather than read again; every process is
// still read whole at least once every kFullReadEvery readings (in turns, a share of the
// processes at each reading), so that what changes without the process running (its resident
// size shrunk by reclaim, I/O counted under a single tick, new credentials) is seen within
// that many readings. stat itself is read at every reading: it is what tells.
class ReadingTaker {
 public:
  // `descriptor_budget`: the per-process descriptors it may keep open at once.
  ReadingTaker(SysRoot root, size_t descriptor_budget);
  Reading take(bool with_processes);
  void add_pass(ProcessPass pass) { passes_.push_back(std::move(pass)); }

  // For tests and benches: the files kept open, and the status files read so far.
  const KeptFiles& kept() const { return kept_; }
  uint64_t status_reads() const { return status_reads_; }
  // Processes read whole (stat, io, statm and the owner) and processes whose stat alone was read.
  uint64_t full_reads() const { return full_reads_; }
  uint64_t stat_only_reads() const { return stat_only_reads_; }

  // A process is read whole at least once in this many readings.
  static constexpr uint64_t kFullReadEvery = 5;

 private:
  struct Known {
    uint64_t start_time = 0;
    uint64_t stat_hash = 0;  // of the whole stat text at the previous reading
    sysinfo::IoCounters io;  // the last figures read, taken over while stat is unchanged
    std::optional<uint64_t> resident_kib;
    uint32_t owner = 0;           // the directory's owner when status was last read
    std::string comm;             // stat's name as bytes when the name was last made
    std::string name;             // the name shown
    std::optional<uint32_t> uid;  // status's real user
    bool io_refused = false;      // io not readable by this user: not tried again
  };
  void read_processes(Reading& reading, const std::vector<uint32_t>& pids);
  bool read_one(uint32_t pid, ProcessEntry& entry, Known& known, std::string& buffer);
  const std::string& user_name(uint32_t uid);

  SysRoot root_;
  sysinfo::ProcFs proc_;
  KeptFiles kept_;
  std::unordered_map<uint32_t, Known> known_;
  std::unordered_map<uint32_t, std::string> user_names_;
  std::optional<UserNames> passwd_;  // read at most once a reading, for a user id not seen before
  std::vector<ProcessPass> passes_;
  uint64_t status_reads_ = 0;
  uint64_t full_reads_ = 0;
  uint64_t stat_only_reads_ = 0;
  uint64_t readings_ = 0;  // readings with the processes taken so far
};

// The descriptors a taker may keep: half of what the limit leaves beyond a reserve for the rest
// of the program, at most 16,384 (four per process: about 4,000 processes).
size_t kept_descriptor_budget(size_t descriptor_limit);

}  // namespace qv
