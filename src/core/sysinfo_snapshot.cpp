#include "sysinfo_snapshot.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <mutex>

#include "text.hpp"

namespace qv::sysinfo {

namespace {

// Files kept open by every snapshot of the program at this moment.
std::atomic<size_t> g_kept{0};

bool take_kept_slot() {
  size_t limit = kept_file_limit();
  size_t now = g_kept.load(std::memory_order_relaxed);
  while (now < limit) {
    if (g_kept.compare_exchange_weak(now, now + 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

}  // namespace

size_t kept_file_limit() {
  static size_t limit = [] {
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return size_t{0};
    // The soft limit is often 1024 for the sake of old select() users; this program polls, so
    // it may use what the hard limit allows (capped: a snapshot needs two files per process).
    rlim_t want = std::min<rlim_t>(r.rlim_max, 1 << 16);
    if (r.rlim_cur < want) {
      rlimit raised = r;
      raised.rlim_cur = want;
      if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
    }
    return static_cast<size_t>(r.rlim_cur / 2);
  }();
  return limit;
}

ProcessSnapshot::ProcessSnapshot(const ProcFs& proc, const std::vector<std::string>& ids,
                                 size_t max_kept)
    : proc_(proc), max_kept_(max_kept) {
  processes_.reserve(ids.size());
  for (const auto& id : ids) {
    auto pid = parse_u64(id, UINT32_MAX).value;
    if (pid && is_pid_name(id)) processes_.push_back({static_cast<uint32_t>(*pid), false, {}, {}});
  }
  std::stable_sort(processes_.begin(), processes_.end(),
                   [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
  // A listing names each process once; should an id come twice, the first one stands.
  processes_.erase(
      std::unique(processes_.begin(), processes_.end(),
                  [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid == b.pid; }),
      processes_.end());
  files_.resize(processes_.size());
}

ProcessSnapshot::~ProcessSnapshot() {
  for (auto& f : files_) {
    close_file(f.stat);
    close_file(f.io);
  }
}

void ProcessSnapshot::close_file(int& slot) {
  if (slot >= 0) {
    ::close(slot);
    --kept_;
    g_kept.fetch_sub(1, std::memory_order_relaxed);
  }
  if (slot != kNever) slot = kReopen;
}

bool ProcessSnapshot::read_file(uint32_t pid, const char* name, int& slot, bool keep_open,
                                std::string& out) {
  if (slot == kNever) return false;
  if (slot >= 0) {
    // Kept from the last refresh: read again from the start. A process that has ended (even
    // if its id was taken by a new one) answers with an error.
    bool ok = read_open_file(slot, out);
    if (!ok || !keep_open) close_file(slot);
    return ok;
  }
  char id[16];
  auto end = std::to_chars(id, id + sizeof id, pid).ptr;
  int fd = proc_.open_file(std::string_view(id, static_cast<size_t>(end - id)), name);
  if (fd < 0) {
    // Refused (another user's process): it stays unreadable for the life of the snapshot.
    if (errno == EACCES || errno == EPERM) slot = kNever;
    out.clear();
    return false;
  }
  bool ok = read_open_file(fd, out);
  if (ok && keep_open && kept_ < max_kept_ && take_kept_slot()) {
    slot = fd;
    ++kept_;
  } else {
    ::close(fd);
  }
  return ok;
}

void ProcessSnapshot::refresh(bool keep_open) {
  std::string text;
  text.reserve(4096);
  for (size_t i = 0; i < processes_.size(); ++i) {
    ProcessInfo& p = processes_[i];
    Files& f = files_[i];
    std::optional<ProcStat> stat;
    if (read_file(p.pid, "stat", f.stat, keep_open, text)) stat = parse_proc_stat(text);
    p.present = stat.has_value();
    if (!p.present) {
      // Ended (or its stat is unreadable): nothing of it is read now or later, so an id taken
      // over by a new process in between is not mistaken for the one that ended.
      close_file(f.stat);
      close_file(f.io);
      f.stat = f.io = kNever;
      p.stat = {};
      p.io = {};
      continue;
    }
    p.stat = std::move(*stat);
    p.io = read_file(p.pid, "io", f.io, keep_open, text) ? parse_io(text) : IoCounters{};
  }
}

const ProcessInfo* ProcessSnapshot::find(uint32_t pid) const {
  auto it = std::lower_bound(processes_.begin(), processes_.end(), pid,
                             [](const ProcessInfo& p, uint32_t id) { return p.pid < id; });
  if (it == processes_.end() || it->pid != pid || !it->present) return nullptr;
  return &*it;
}

}  // namespace qv::sysinfo
