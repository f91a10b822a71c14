#include "processes/process_dirs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "system/text.hpp"

namespace qv::sysinfo {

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

namespace {

// Reads `fd` from its start to the end of the file into `out`. Kernel files are generated
// whole on each read: one read into a buffer with room to spare usually gets all of it, and a
// short read means the end. The first read goes to a stack buffer, so the usual small file costs
// one copy of its bytes and no zero-filling of a large string.
bool read_rest(int fd, std::string& out) {
  out.clear();
  char first[4096];
  off_t offset = 0;
  for (;;) {
    ssize_t n = ::pread(fd, first, sizeof first, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    out.append(first, static_cast<size_t>(n));
    offset += n;
    if (static_cast<size_t>(n) < sizeof first) break;  // a short read is the end of the file
    // A large file: the rest straight into the string, doubling its room.
    for (size_t room = 2 * sizeof first;; room *= 2) {
      size_t used = out.size();
      out.resize(used + room);
      ssize_t m = ::pread(fd, out.data() + used, room, offset);
      if (m < 0 && errno == EINTR) {
        out.resize(used);
        continue;
      }
      if (m < 0) return false;
      out.resize(used + static_cast<size_t>(m));
      offset += m;
      if (static_cast<size_t>(m) < room) return true;
    }
  }
  return true;
}

// "1234/stat": the path of a process's file under the /proc handle, in `buf`; false when the
// id is not a process id or the path does not fit.
bool process_path(std::string_view pid, const char* file, char (&buf)[64]) {
  size_t file_len = std::strlen(file);
  if (!is_pid_name(pid) || pid.size() + 1 + file_len >= sizeof buf) return false;
  pid.copy(buf, pid.size());
  buf[pid.size()] = '/';
  std::memcpy(buf + pid.size() + 1, file, file_len + 1);
  return true;
}

}  // namespace

bool read_from_start(int fd, std::string& out) {
  bool ok = read_rest(fd, out);
  if (!ok) out.clear();
  return ok;
}

bool read_file_at(int dir, const char* name, std::string& out) {
  int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    out.clear();
    return false;
  }
  bool ok = read_rest(fd, out);
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

std::optional<std::string> read_link_at(int dir, const char* name) {
  std::string target(256, '\0');
  for (;;) {
    ssize_t n = ::readlinkat(dir, name, target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    if (target.size() >= (1u << 16)) return std::nullopt;
    target.resize(target.size() * 2);
  }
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

bool ProcFs::read(std::string_view pid, const char* file, std::string& out) const {
  char path[64];
  if (!dir_ || !process_path(pid, file, path)) {
    out.clear();
    return false;
  }
  return read_file_at(dir_.get(), path, out);
}

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The second word of `line` when its first word is exactly `key`; nothing otherwise (another
// key, or no second word).
std::optional<std::string_view> value_of(std::string_view line, std::string_view key) {
  size_t i = 0;
  while (i < line.size() && is_space(line[i])) ++i;
  if (line.substr(i, key.size()) != key) return std::nullopt;
  i += key.size();
  if (i < line.size() && !is_space(line[i])) return std::nullopt;  // a longer first word
  while (i < line.size() && is_space(line[i])) ++i;
  size_t start = i;
  while (i < line.size() && !is_space(line[i])) ++i;
  if (i == start) return std::nullopt;
  return line.substr(start, i - start);
}

}  // namespace

IoCounters parse_io(std::string_view io_text) {
  // /proc/<pid>/io:
  //   rchar: 2012
  //   ...
  //   read_bytes: 4096
  //   write_bytes: 0
  // Walked line by line without building lists: it is read for every process twice a call.
  IoCounters io;
  while (!io_text.empty()) {
    size_t end = io_text.find('\n');
    std::string_view line = io_text.substr(0, end);
    io_text = end == std::string_view::npos ? std::string_view() : io_text.substr(end + 1);
    if (auto v = value_of(line, "read_bytes:")) {
      io.read_bytes = to_u64(*v).value_or(0);
    } else if (auto w = value_of(line, "write_bytes:")) {
      io.write_bytes = to_u64(*w).value_or(0);
    }
  }
  return io;
}

// /proc/<pid>/stat, fields numbered as in proc(5):
//   1 pid  2 (comm)  3 state  4 ppid ... 9 flags ... 14 utime  15 stime ... 22 starttime ...
//   1234 (tmux: server) S 1 1234 1234 0 -1 4194560 3516 0 0 0 52 31 0 0 20 0 1 0 ...
std::optional<ProcStat> parse_proc_stat(std::string_view text) {
  // The command name may hold anything, ")" included; the kernel writes ") " right after it,
  // so the last ")" ends it. Without one the file is read as plain words from field 3 on.
  const void* close = text.empty() ? nullptr : ::memrchr(text.data(), ')', text.size());
  std::string_view rest;
  size_t skip = 0;
  if (close != nullptr) {
    rest = text.substr(static_cast<size_t>(static_cast<const char*>(close) - text.data()) + 1);
  } else {
    rest = text;
    skip = 2;
  }
  ProcStat stat;
  size_t field = 3;  // the number of the next word of `rest`, once the skipped words are passed
  size_t i = 0;
  bool any = false;
  while (i < rest.size() && field <= 22) {
    while (i < rest.size() && is_space(rest[i])) ++i;
    size_t start = i;
    while (i < rest.size() && !is_space(rest[i])) ++i;
    if (i == start) break;
    if (skip > 0) {
      --skip;
      continue;
    }
    std::string_view word = rest.substr(start, i - start);
    if (field == 3) {
      stat.state = std::string(word);
      any = true;
    } else if (field == 4) {
      stat.ppid = std::string(word);
    } else if (field == 9) {
      stat.flags = to_u64(word).value_or(0);
    } else if (field == 14) {
      stat.user = to_u64(word).value_or(0);
    } else if (field == 15) {
      stat.system = to_u64(word).value_or(0);
    } else if (field == 22) {
      stat.start_time = to_u64(word).value_or(0);
    }
    ++field;
  }
  if (!any) return std::nullopt;
  return stat;
}

std::optional<std::string_view> stat_comm(std::string_view text) {
  size_t open = text.find('(');
  size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  return text.substr(open + 1, close - open - 1);
}

}  // namespace qv::sysinfo
