#include "sysinfo_processes.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "text.hpp"

namespace qv::sysinfo {

namespace {

// Process descriptors through the system calls themselves: they need no particular C library,
// and a kernel without them answers ENOSYS, which selects the plain kill() path.
int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u)); }

int send_signal_pidfd(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0u));
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

bool read_file_at(int dir, const char* name, std::string& out) {
  out.clear();
  int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  // Kernel files are generated whole on each read: one read into a buffer with room to spare
  // usually gets all of it, and a short read from a file means its end.
  size_t capacity = 4096;
  bool ok = true;
  for (;;) {
    size_t used = out.size();
    out.resize(used + capacity);
    ssize_t n = ::read(fd, out.data() + used, capacity);
    if (n < 0) {
      if (errno == EINTR) {
        out.resize(used);
        continue;
      }
      ok = false;
      break;
    }
    out.resize(used + static_cast<size_t>(n));
    if (static_cast<size_t>(n) < capacity) break;  // a short read is the end of the file
    capacity *= 2;
  }
  ::close(fd);
  if (!ok || !is_valid_utf8(out)) {
    out.clear();
    return false;
  }
  return true;
}

bool is_pid_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ProcFs::ProcFs(const SysRoot& root)
    : dir_(::open(root.path("/proc").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

std::optional<std::vector<ProcEntry>> ProcFs::entries() const {
  if (!dir_) return std::nullopt;
  // A second handle for the walk, so the listing starts at the beginning and the ProcFs handle
  // stays usable for openat while the walk runs.
  int walk_fd = ::openat(dir_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (walk_fd < 0) return std::nullopt;
  DIR* d = ::fdopendir(walk_fd);
  if (d == nullptr) {
    ::close(walk_fd);
    return std::nullopt;
  }
  std::vector<ProcEntry> out;
  out.reserve(512);
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    bool is_dir = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN) {
      struct stat st;
      is_dir = ::fstatat(walk_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    out.push_back({std::string(name), is_dir});
  }
  ::closedir(d);
  return out;
}

std::vector<std::string> ProcFs::pids() const {
  std::vector<std::string> out;
  auto all = entries();
  if (!all) return out;
  out.reserve(all->size());
  for (auto& e : *all) {
    if (e.is_directory && is_pid_name(e.name)) out.push_back(std::move(e.name));
  }
  return out;
}

Fd ProcFs::open_process(std::string_view pid) const {
  if (!dir_ || !is_pid_name(pid) || pid.size() > 20) return Fd();
  char name[24];
  pid.copy(name, pid.size());
  name[pid.size()] = '\0';
  // A path-only handle: enough to open files relative to it, and cheaper than a full open.
  return Fd(::openat(dir_.get(), name, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

IoCounters parse_io(std::string_view io_text) {
  // /proc/<pid>/io:
  //   rchar: 2012
  //   ...
  //   read_bytes: 4096
  //   write_bytes: 0
  IoCounters io;
  for (auto line : split_lines(io_text)) {
    auto words = split_words(line);
    if (words.size() < 2) continue;
    if (words[0] == "read_bytes:") io.read_bytes = to_u64(words[1]).value_or(0);
    if (words[0] == "write_bytes:") io.write_bytes = to_u64(words[1]).value_or(0);
  }
  return io;
}

void ProcessSnapshot::refresh() {
  processes_.clear();
  ProcFs proc(root_);
  std::string text;
  for (const auto& name : proc.pids()) {
    auto pid = parse_u64(name, UINT32_MAX).value;
    if (!pid) continue;
    Fd dir = proc.open_process(name);
    if (!dir) continue;  // ended since the listing
    ProcessInfo info{static_cast<uint32_t>(*pid), {}};
    if (read_file_at(dir.get(), "io", text)) info.io = parse_io(text);
    processes_.push_back(info);
  }
  std::sort(processes_.begin(), processes_.end(),
            [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
}

const ProcessInfo* ProcessSnapshot::find(uint32_t pid) const {
  auto it = std::lower_bound(processes_.begin(), processes_.end(), pid,
                             [](const ProcessInfo& p, uint32_t id) { return p.pid < id; });
  if (it == processes_.end() || it->pid != pid) return nullptr;
  return &*it;
}

std::optional<ProcessHandle> ProcessHandle::find(const SysRoot& root, uint32_t pid) {
  // The process must be one of the root's /proc directories...
  ProcFs proc(root);
  std::string name = std::to_string(pid);
  if (!proc.open_process(name)) return std::nullopt;
  // ...and, on the real machine, alive: the descriptor pins this very process.
  bool real_root = root.dir() == "/";
  if (!real_root) return ProcessHandle(pid, Fd(), false);
  if (pid > static_cast<uint32_t>(INT32_MAX)) return std::nullopt;
  int fd = open_pidfd(static_cast<pid_t>(pid));
  if (fd >= 0) return ProcessHandle(pid, Fd(fd), true);
  // ESRCH: gone since the listing; EINVAL: an id that names no process leader.
  if (errno == ESRCH || errno == EINVAL) return std::nullopt;
  return ProcessHandle(pid, Fd(), true);  // no process descriptors here: signal by id
}

bool ProcessHandle::kill() const {
  // A re-rooted /proc is a picture of some other machine: its ids name nothing here.
  if (!real_root_) return false;
  if (pidfd_) return send_signal_pidfd(pidfd_.get(), SIGKILL) == 0;
  return ::kill(static_cast<pid_t>(pid_), SIGKILL) == 0;
}

}  // namespace qv::sysinfo
