#pragma once
// A live process to signal, held through a process file descriptor so that a signal never
// reaches a later process that took over its id.
#include <cstdint>
#include <optional>
#include <string>

#include "processes/process_dirs.hpp"
#include "system/sysroot.hpp"

namespace qv::sysinfo {

class ProcessHandle {
 public:
  // Looks the process up: it must be listed under the root's /proc and, on the real machine,
  // alive. With `start_ticks` (field 22 of its stat, as the table's rows and the details give
  // it) it must also have started at that tick: an id that now names a later process is not
  // found. Nothing when there is no such process.
  static std::optional<ProcessHandle> find(const SysRoot& root, uint32_t pid,
                                           std::optional<uint64_t> start_ticks = std::nullopt);

  // How the process stood when it was found, from its stat (nothing known when it could not be
  // read).
  bool is_kernel_thread() const;
  // A zombie (or dead) process: it has ended and only waits for its parent to collect it.
  bool has_ended() const;
  // The kernel's whole name of the process, made valid UTF-8; empty when unknown.
  const std::string& name() const { return name_; }

  // Sends `signal` (SIGKILL, SIGTERM, SIGSTOP, ...): 0 when the system accepted it, else the
  // errno it answered (EPERM: not allowed to signal this process). A re-rooted /proc is a
  // picture of some other machine, whose ids name nothing here: every signal fails (ESRCH).
  int send(int signal) const;
  uint32_t pid() const { return pid_; }

 private:
  ProcessHandle(uint32_t pid, Fd pidfd, bool real_root, std::optional<ProcStat> stat,
                std::string name)
      : pid_(pid),
        pidfd_(std::move(pidfd)),
        real_root_(real_root),
        stat_(std::move(stat)),
        name_(std::move(name)) {}
  uint32_t pid_;
  Fd pidfd_;  // empty where the kernel lacks process descriptors: then the id alone is used
  bool real_root_;
  std::optional<ProcStat> stat_;
  std::string name_;
};

}  // namespace qv::sysinfo
