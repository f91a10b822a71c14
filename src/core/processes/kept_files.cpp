/*
 * Keeps descriptors of each process's stat, io and statm files and of its /proc directory across
 * readings, counting every kept descriptor in used_ against the budget. open_kept returns the kept
 * descriptor, or opens a new one and keeps it while room remains. Past the budget it lends the new
 * descriptor through a scratch slot that closes after use. drop and keep_only give back the count
 * of the entries they erase.
 */
#include "processes/kept_files.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace qv {

namespace {

constexpr const char* kFileNames[] = {"stat", "io", "statm"};

size_t open_count(const std::array<sysinfo::Fd, 3>& files, const sysinfo::Fd& directory) {
  size_t n = directory ? 1 : 0;
  for (const auto& f : files) n += f ? 1 : 0;
  return n;
}

}  // namespace

int KeptFiles::open_kept(int proc_fd, uint32_t pid, const char* name, sysinfo::Fd& slot,
                         sysinfo::Fd& scratch, int flags) {
  if (slot) return slot.get();
  char path[48];
  // The path holds at most 10 digits, a slash and the longest name, "statm", with its NUL, well
  // inside 48 bytes.
  auto end = std::to_chars(path, path + 16, pid).ptr;
  if (name != nullptr) {
    *end++ = '/';
    std::strcpy(end, name);
  } else {
    *end = '\0';
  }
  sysinfo::Fd fd(::openat(proc_fd, path, flags | O_CLOEXEC));
  if (!fd) return -1;
  // Past the budget the descriptor is still returned, owned by scratch, so the read works and the
  // file closes when scratch is destroyed.
  if (used_ < budget_) {
    ++used_;
    slot = std::move(fd);
    return slot.get();
  }
  scratch = std::move(fd);
  return scratch.get();
}

bool KeptFiles::read(int proc_fd, uint32_t pid, KeptFile file, std::string& out) {
  auto index = static_cast<size_t>(file);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // held_[pid] may create an empty entry; it is erased below when nothing ends up open for the
    // process.
    Held& held = held_[pid];
    const bool was_kept = static_cast<bool>(held.files[index]);
    sysinfo::Fd scratch;
    int fd =
        open_kept(proc_fd, pid, kFileNames[index], held.files[index], scratch, O_RDONLY | O_NOCTTY);
    if (fd < 0) {
      // errno is saved around the erase so the caller still sees why the open failed.
      int error = errno;
      if (open_count(held.files, held.directory) == 0) held_.erase(pid);
      errno = error;
      out.clear();
      return false;
    }
    if (sysinfo::read_from_start(fd, out)) return true;
    // A kept file of a process that has ended: its id may name a new process now, whose files
    // are opened afresh once.
    if (!was_kept || errno != ESRCH) return false;
    drop(pid);
  }
  return false;
}

int KeptFiles::directory(int proc_fd, uint32_t pid, sysinfo::Fd& scratch) {
  Held& held = held_[pid];
  int fd = open_kept(proc_fd, pid, nullptr, held.directory, scratch, O_PATH | O_DIRECTORY);
  if (fd < 0 && open_count(held.files, held.directory) == 0) held_.erase(pid);
  return fd;
}

void KeptFiles::drop(uint32_t pid) {
  auto it = held_.find(pid);
  if (it == held_.end()) return;
  used_ -= open_count(it->second.files, it->second.directory);
  held_.erase(it);
}

bool KeptFiles::holds(uint32_t pid) const {
  auto it = held_.find(pid);
  return it != held_.end() && open_count(it->second.files, it->second.directory) > 0;
}

void KeptFiles::keep_only(const std::vector<uint32_t>& live) {
  for (auto it = held_.begin(); it != held_.end();) {
    if (std::binary_search(live.begin(), live.end(), it->first)) {
      ++it;
      continue;
    }
    used_ -= open_count(it->second.files, it->second.directory);
    it = held_.erase(it);
  }
}

}  // namespace qv
