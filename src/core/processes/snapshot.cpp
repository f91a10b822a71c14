#include "processes/snapshot.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "system/text.hpp"

namespace qv::sysinfo {

ProcessSnapshot::ProcessSnapshot(const ProcFs& proc, const std::vector<std::string>& ids)
    : proc_(proc) {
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
  io_refused_.assign(processes_.size(), false);
}

void ProcessSnapshot::refresh() {
  std::string text;
  text.reserve(4096);
  char path[32];
  for (size_t i = 0; i < processes_.size(); ++i) {
    ProcessInfo& p = processes_[i];
    // Once found absent, a process is not looked for again: it has ended.
    if (refreshed_ && !p.present) continue;
    auto end = std::to_chars(path, path + 16, p.pid).ptr;
    std::string_view id(path, static_cast<size_t>(end - path));

    std::optional<ProcStat> stat;
    if (proc_.read(id, "stat", text)) stat = parse_proc_stat(text);
    // The same id with another start time is a new process in the place of one that ended.
    if (stat && refreshed_ && stat->start_time != p.stat.start_time) stat.reset();
    p.present = stat.has_value();
    if (!p.present) {
      p.stat = {};
      p.io = {};
      continue;
    }
    p.stat = std::move(*stat);
    p.io = {};
    if (!io_refused_[i]) {
      if (proc_.read(id, "io", text)) {
        p.io = parse_io(text);
      } else if (errno == EACCES || errno == EPERM) {
        io_refused_[i] = true;  // another user's process: unreadable for the snapshot's life
      }
    }
  }
  refreshed_ = true;
}

const ProcessInfo* ProcessSnapshot::find(uint32_t pid) const {
  auto it = std::lower_bound(processes_.begin(), processes_.end(), pid,
                             [](const ProcessInfo& p, uint32_t id) { return p.pid < id; });
  if (it == processes_.end() || it->pid != pid || !it->present) return nullptr;
  return &*it;
}

}  // namespace qv::sysinfo
