#pragma once
// The process part of the system-information facility: the process directories of /proc read
// through directory handles, and the parsers of the per-process files every reader shares (io,
// stat). Snapshots are in snapshot.hpp, signals through a process descriptor in
// process_handle.hpp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/sysroot.hpp"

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
// contents) as bytes: a process's texts (its name, its command line) are whatever bytes it
// chose, so the readers make the texts they keep valid UTF-8 themselves. False when it cannot
// be opened or read; `out` is then empty and errno tells why.
// `name` may be a relative path ("1234/stat" under the /proc handle).
bool read_file_at(int dir, const char* name, std::string& out);

// Reads the open file `fd` whole from its start (pread at offset 0, so a kept descriptor reads
// the file afresh each time) into `out`. False on a read error; errno tells why (ESRCH: the
// process whose file it is has ended).
bool read_from_start(int fd, std::string& out);

// The target of the symbolic link `name` under `dir` ("exe", "1234/exe"); nothing when it
// cannot be read (another user's process, a kernel thread).
std::optional<std::string> read_link_at(int dir, const char* name);

// True when `name` is a process id as /proc names its directories: digits only, not empty.
bool is_pid_name(std::string_view name);

// An entry of the /proc directory listing.
struct ProcEntry {
  std::string name;
  bool is_directory = false;  // the entry itself, a symbolic link is not followed
};

// The /proc directory under the root, opened once; per-process files are opened relative to
// it ("1234/stat"): one path walk per file, no directory handle per process.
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
  // Reads the file `file` of process `pid` whole, as read_file_at does.
  bool read(std::string_view pid, const char* file, std::string& out) const;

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

// The fields of /proc/<pid>/stat this program uses, counted from after the last ")" so that a
// command name holding spaces or parentheses cannot shift them.
struct ProcStat {
  std::string state;  // field 3, as written ("S"; empty when missing)
  // field 4, the parent's id as written ("1"; empty when missing)
  std::string ppid;
  uint64_t flags = 0;   // field 9, the kernel's PF_* flags (PF_KTHREAD marks a kernel thread)
  uint64_t user = 0;    // field 14, utime in clock ticks (0 when missing or unparsable)
  uint64_t system = 0;  // field 15, stime
  // field 22, starttime: when the process started, in clock ticks after boot; with the id it
  // names one process (an id taken over by a new process comes with a later start)
  uint64_t start_time = 0;
};
std::optional<ProcStat> parse_proc_stat(std::string_view stat_text);
// Field 2 of /proc/<pid>/stat as bytes: what stands between the first "(" and the last ")", the
// kernel's whole name of the process ("tmux: server", "x) R 99"). Nothing without a "(name)".
std::optional<std::string_view> stat_comm(std::string_view stat_text);

}  // namespace qv::sysinfo
