#include "processes/process_handle.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "system/text.hpp"

namespace qv::sysinfo {

namespace {

// Process descriptors through the system calls themselves: they need no particular C library,
// and a kernel without them answers ENOSYS, which selects the plain kill() path.
int open_pidfd(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));
}

int send_signal_pidfd(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0u));
}

// PF_KTHREAD of the kernel's process flags (include/linux/sched.h).
constexpr uint64_t kKernelThreadFlag = 0x00200000;

}  // namespace

std::optional<ProcessHandle> ProcessHandle::find(const SysRoot& root, uint32_t pid,
                                                 std::optional<uint64_t> start_ticks) {
  // The process must be one of the root's /proc directories...
  ProcFs proc(root);
  Fd dir = proc.open_process(std::to_string(pid));
  if (!dir) return std::nullopt;
  // ...and, on the real machine, alive: the descriptor pins this very process. It is opened
  // before the stat below is read, so a stat that shows the expected start proves that the
  // descriptor holds the process the caller meant (that process held the id all along).
  bool real_root = root.dir() == "/";
  Fd pidfd;
  if (real_root) {
    if (pid > static_cast<uint32_t>(INT32_MAX)) return std::nullopt;
    pidfd = Fd(open_pidfd(static_cast<pid_t>(pid)));
    // ESRCH: gone since the listing; EINVAL: an id that names no process leader. Any other
    // error means no process descriptors here: signal by id.
    if (!pidfd && (errno == ESRCH || errno == EINVAL)) return std::nullopt;
  }
  // Read through the directory handle: once the process it was opened on has ended, the read
  // fails, even when a new process has taken the id.
  std::string text;
  std::optional<ProcStat> stat;
  std::string name;
  if (read_file_at(dir.get(), "stat", text)) {
    stat = parse_proc_stat(text);
    if (auto comm = stat_comm(text)) name = replace_invalid_utf8(*comm);
  }
  if (start_ticks && (!stat || stat->start_time != *start_ticks)) return std::nullopt;
  return ProcessHandle(pid, std::move(pidfd), real_root, std::move(stat), std::move(name));
}

bool ProcessHandle::is_kernel_thread() const {
  return stat_ && (stat_->flags & kKernelThreadFlag) != 0;
}

bool ProcessHandle::has_ended() const {
  return stat_ && (stat_->state == "Z" || stat_->state == "X" || stat_->state == "x");
}

int ProcessHandle::send(int signal) const {
  if (!real_root_) return ESRCH;
  int rc =
      pidfd_ ? send_signal_pidfd(pidfd_.get(), signal) : ::kill(static_cast<pid_t>(pid_), signal);
  return rc == 0 ? 0 : errno;
}

}  // namespace qv::sysinfo
