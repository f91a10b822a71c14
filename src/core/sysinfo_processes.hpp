#pragma once
// The process part of the system-information facility: the process directories of /proc read
// through directory handles, snapshots of every process with its storage I/O counters, and
// delivery of the kill signal through a process file descriptor.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sysroot.hpp"

namespace qv::sysinfo {

// An owned file descriptor, closed by the destructor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Reads the whole file `name` relative to the directory handle `dir` into `out` (replacing its
// contents). False when it cannot be opened or read, or is not valid UTF-8; `out` is then empty.
bool read_file_at(int dir, const char* name, std::string& out);

// True when `name` is a process id as /proc names its directories: digits only, not empty.
bool is_pid_name(std::string_view name);

// An entry of the /proc directory listing.
struct ProcEntry {
  std::string name;
  bool is_directory = false;  // the entry itself, a symbolic link is not followed
};

// The /proc directory under the root, opened once; per-process directories are opened
// relative to it and every per-process file relative to those.
class ProcFs {
 public:
  explicit ProcFs(const SysRoot& root);
  bool is_open() const { return static_cast<bool>(dir_); }
  int fd() const { return dir_.get(); }
  // Every entry in the order the directory gives them; nothing when it cannot be listed.
  std::optional<std::vector<ProcEntry>> entries() const;
  // The names of the process directories (all-digit directory names) in directory order.
  std::vector<std::string> pids() const;
  // The directory handle of one process; an empty Fd when it is gone or cannot be opened.
  Fd open_process(std::string_view pid) const;

 private:
  Fd dir_;
};

// The storage counters of /proc/<pid>/io: `read_bytes` and `write_bytes`, 0 when a line is
// missing or does not parse.
struct IoCounters {
  uint64_t read_bytes = 0;
  uint64_t write_bytes = 0;
};
IoCounters parse_io(std::string_view io_text);

// One process of a snapshot.
struct ProcessInfo {
  uint32_t pid = 0;
  IoCounters io;  // both 0 when /proc/<pid>/io cannot be read (another user's process)
};

// Every process with its I/O counters, as found at the last refresh. Owned by one caller and
// used from one thread at a time.
class ProcessSnapshot {
 public:
  // An empty snapshot; `refresh` fills it.
  explicit ProcessSnapshot(SysRoot root) : root_(std::move(root)) {}
  // Re-reads the process list and each process's I/O counters.
  void refresh();
  // The process with this id, or nothing when there was none at the last refresh.
  const ProcessInfo* find(uint32_t pid) const;
  const std::vector<ProcessInfo>& processes() const { return processes_; }  // sorted by id

 private:
  SysRoot root_;
  std::vector<ProcessInfo> processes_;
};

// A live process, held through a process file descriptor so that a signal never reaches a
// later process that reused the id. Where the kernel lacks process descriptors it holds only
// the id.
class ProcessHandle {
 public:
  // Looks the process up: it must be listed under the root's /proc and alive. Nothing when
  // there is no such process.
  static std::optional<ProcessHandle> find(const SysRoot& root, uint32_t pid);
  // Sends SIGKILL; true when the system accepted the signal.
  bool kill() const;
  uint32_t pid() const { return pid_; }

 private:
  ProcessHandle(uint32_t pid, Fd pidfd, bool real_root)
      : pid_(pid), pidfd_(std::move(pidfd)), real_root_(real_root) {}
  uint32_t pid_;
  Fd pidfd_;
  bool real_root_;
};

}  // namespace qv::sysinfo
