#include "processes/reading.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <string_view>

#include "processes/names.hpp"
#include "system/text.hpp"

namespace qv {

namespace {

// The real user id: the first number of status's "Uid:" line.
//   Uid:\t1000\t1000\t1000\t1000
std::optional<uint32_t> status_real_uid(std::string_view status) {
  size_t at = status.starts_with("Uid:") ? 0 : status.find("\nUid:");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = status.substr(at + (at == 0 ? 4 : 5));
  rest = rest.substr(0, rest.find('\n'));
  size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::nullopt;
  rest = rest.substr(start);
  auto uid = parse_u64(rest.substr(0, rest.find_first_of(" \t")), UINT32_MAX).value;
  if (!uid) return std::nullopt;
  return static_cast<uint32_t>(*uid);
}

}  // namespace

const ProcessEntry* Reading::find(uint32_t pid) const {
  auto it = std::lower_bound(by_pid.begin(), by_pid.end(), pid,
                             [this](uint32_t i, uint32_t id) { return processes[i].pid < id; });
  if (it == by_pid.end() || processes[*it].pid != pid) return nullptr;
  return &processes[*it];
}

const ProcessEntry* Reading::find(uint32_t pid, uint64_t start_time) const {
  const ProcessEntry* entry = find(pid);
  return entry && entry->stat.start_time == start_time ? entry : nullptr;
}

size_t kept_descriptor_budget(size_t descriptor_limit) {
  constexpr size_t kReserve = 512;
  constexpr size_t kMost = 16384;
  if (descriptor_limit <= kReserve) return 0;
  return std::min((descriptor_limit - kReserve) / 2, kMost);
}

ReadingTaker::ReadingTaker(SysRoot root, size_t descriptor_budget)
    : root_(std::move(root)), proc_(root_), kept_(descriptor_budget) {}

Reading ReadingTaker::take(bool with_processes) {
  Reading reading;
  if (auto stat = root_.read("/proc/stat")) reading.cpu = parse_stat_cpu_lines(*stat);
  reading.meminfo = root_.read("/proc/meminfo");
  if (!proc_.is_open()) return reading;
  auto entries = proc_.entries();
  if (!entries) return reading;
  // Every all-digit entry counts as a process; the directories among them are read.
  uint64_t count = 0;
  std::vector<uint32_t> pids;
  pids.reserve(entries->size());
  for (const auto& entry : *entries) {
    if (!sysinfo::is_pid_name(entry.name)) continue;
    ++count;
    auto pid = parse_u64(entry.name, UINT32_MAX).value;
    if (entry.is_directory && pid) pids.push_back(static_cast<uint32_t>(*pid));
  }
  reading.process_count = count;
  if (with_processes) read_processes(reading, pids);
  return reading;
}

void ReadingTaker::read_processes(Reading& reading, const std::vector<uint32_t>& pids) {
  reading.has_processes = true;
  ++readings_;
  passwd_.reset();
  std::string buffer;
  buffer.reserve(4096);
  reading.processes.reserve(pids.size());
  for (uint32_t pid : pids) {
    ProcessEntry entry;
    entry.pid = pid;
    Known& known = known_[pid];
    if (read_one(pid, entry, known, buffer)) reading.processes.push_back(std::move(entry));
  }

  // What ended is forgotten: its descriptors closed, its names dropped.
  std::vector<uint32_t> live = pids;
  std::sort(live.begin(), live.end());
  kept_.keep_only(live);
  for (auto it = known_.begin(); it != known_.end();) {
    it = std::binary_search(live.begin(), live.end(), it->first) ? std::next(it) : known_.erase(it);
  }

  reading.by_pid.resize(reading.processes.size());
  for (uint32_t i = 0; i < reading.by_pid.size(); ++i) reading.by_pid[i] = i;
  std::stable_sort(reading.by_pid.begin(), reading.by_pid.end(), [&](uint32_t a, uint32_t b) {
    return reading.processes[a].pid < reading.processes[b].pid;
  });
}

bool ReadingTaker::read_one(uint32_t pid, ProcessEntry& entry, Known& known, std::string& buffer) {
  const int proc = proc_.fd();
  if (!kept_.read(proc, pid, KeptFile::Stat, buffer)) return false;
  auto stat = sysinfo::parse_proc_stat(buffer);
  auto comm = sysinfo::stat_comm(buffer);
  if (!stat || !comm || comm->empty() || stat->ppid.empty()) return false;
  if (stat->start_time != known.start_time || known.comm.empty()) {
    // A process not seen before, or a new one under a known id.
    known = Known{};
    known.start_time = stat->start_time;
  }
  // Unchanged since the previous reading, and not this process's turn to be read whole: its
  // memory (stat holds the resident and virtual sizes, so statm's figures stand) and its owner
  // are what they were.
  const uint64_t stat_hash = std::hash<std::string_view>{}(buffer);
  const bool whole =
      !known.uid || stat_hash != known.stat_hash || (pid + readings_) % kFullReadEvery == 0;
  known.stat_hash = stat_hash;
  // The name: made again only when the kernel's changes (a program may rename itself).
  if (known.comm != *comm) {
    known.comm = std::string(*comm);
    if (cut_mid_character(known.comm)) {
      // The executable's file name or the command line's first words hold the character whole.
      char exe[32];
      *std::to_chars(exe, exe + 16, pid).ptr = '\0';
      std::string exe_path = std::string(exe) + "/exe";
      auto target = sysinfo::read_link_at(proc, exe_path.c_str());
      std::string cmdline;
      proc_.read(exe, "cmdline", cmdline);
      known.name = full_name(known.comm, target.value_or(""), leading_args(cmdline));
    } else {
      known.name = replace_invalid_utf8(known.comm);
    }
  }
  entry.stat = std::move(*stat);

  sysinfo::Fd scratch;
  int dir = -1;
  if (whole || !passes_.empty()) dir = kept_.directory(proc, pid, scratch);
  if (whole) {
    ++full_reads_;
    // The user: status is read when the process is first seen, and again when its directory's
    // owner changes (new credentials, or it became undumpable).
    struct stat owner {};
    const bool owned = dir >= 0 && ::fstat(dir, &owner) == 0;
    if (!known.uid || (owned && owner.st_uid != known.owner)) {
      char id[16];
      *std::to_chars(id, id + 15, pid).ptr = '\0';
      ++status_reads_;
      std::string status;
      if (!proc_.read(id, "status", status)) return false;
      known.uid = status_real_uid(status);
      if (!known.uid) return false;
      known.owner = owned ? owner.st_uid : 0;
    }
    known.resident_kib.reset();
    if (kept_.read(proc, pid, KeptFile::Statm, buffer)) {
      known.resident_kib = parse_statm_resident_kib(buffer);
    }
  } else {
    ++stat_only_reads_;
  }
  // The disk counters are read every time: a process can read or write within one clock tick
  // without its stat text changing, and its speeds would then show late.
  if (!known.io_refused) {
    if (kept_.read(proc, pid, KeptFile::Io, buffer)) {
      known.io = sysinfo::parse_io(buffer);
    } else if (errno == EACCES || errno == EPERM) {
      known.io_refused = true;  // another user's process: unreadable for its whole life
    }
  }
  entry.name = known.name;
  entry.user = user_name(*known.uid);
  entry.io = known.io;
  entry.resident_kib = known.resident_kib;
  for (const auto& pass : passes_) pass(entry, dir);
  return true;
}

const std::string& ReadingTaker::user_name(uint32_t uid) {
  if (auto it = user_names_.find(uid); it != user_names_.end()) return it->second;
  if (!passwd_) passwd_ = UserNames::read(root_);
  return user_names_.emplace(uid, passwd_->name(uid)).first->second;
}

}  // namespace qv
