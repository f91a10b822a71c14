#include "processes/list.hpp"

#include <algorithm>

#include "processes/readers.hpp"
#include "system/text.hpp"

namespace qv {

namespace {

// The sampled lists are in listing order; sorted by id (stably, so the first entry of an id
// stays first) they are searched per row.
template <typename T>
void sort_by_pid(std::vector<T>& v) {
  std::stable_sort(v.begin(), v.end(), [](const T& a, const T& b) { return a.pid < b.pid; });
}

template <typename T, typename Id>
const T* find_pid(const std::vector<T>& v, Id pid) {
  auto it = std::lower_bound(v.begin(), v.end(), pid, [](const T& e, Id id) { return e.pid < id; });
  if (it == v.end() || it->pid != pid) return nullptr;
  return &*it;
}

std::optional<double> speed_of(const std::vector<DiskSpeed>& speeds, int32_t pid) {
  if (pid < 0) return std::nullopt;
  const auto* s = find_pid(speeds, static_cast<uint32_t>(pid));
  return s ? std::optional<double>(s->bytes_per_second) : std::nullopt;
}

}  // namespace

std::vector<ProcessRow> build_process_rows(const SysRoot& root, const std::vector<std::string>& ids,
                                           std::vector<CpuShare> cpu, std::vector<DiskSpeed> reads,
                                           std::vector<DiskSpeed> writes,
                                           const sysinfo::ProcessSnapshot& totals) {
  sort_by_pid(cpu);
  sort_by_pid(reads);
  sort_by_pid(writes);
  auto users = UserNames::read(root);  // once per call, not once per process
  sysinfo::ProcFs proc(root);
  std::string buffer;
  buffer.reserve(4096);
  std::vector<ProcessRow> rows;
  rows.reserve(ids.size());
  for (const auto& id : ids) {
    auto status = read_proc_status_file(proc, id, users, buffer);
    if (!status) continue;

    ProcessRow row;
    row.pid = id;
    row.name = std::move(status->name);
    row.ppid = std::move(status->ppid);
    row.user = std::move(status->user);

    int32_t pid = to_i32(id).value_or(0);
    const CpuShare* share = find_pid(cpu, pid);
    // The state and start from the snapshot's reading of stat after the wait; read afresh for a
    // process it lacks.
    // (The resident size is not taken from stat's rss: the kernel gives that one from its
    // per-processor estimates, statm the exact sum.)
    const auto* now = pid >= 0 ? totals.find(static_cast<uint32_t>(pid)) : nullptr;
    if (now && !now->stat.state.empty()) {
      row.state = state_word(now->stat.state);
      row.start_ticks = now->stat.start_time;
    } else {
      auto stat = read_proc_stat(proc, id, buffer);
      row.state = stat ? state_word(stat->state) : "N/A";
      if (stat) row.start_ticks = stat->start_time;
    }
    row.memory_kib = get_proc_mem(proc, id, buffer);
    auto read_total = get_total_proc_disk_usage(id, totals, true);
    auto write_total = get_total_proc_disk_usage(id, totals, false);
    if (read_total && write_total) {
      row.read_total = *read_total;
      row.write_total = *write_total;
    } else {
      // Not in the snapshot's last reading (the id was taken by a new process during the
      // second): the counters of the process found now, as a snapshot taken now would give.
      auto io = proc.read(id, "io", buffer) ? sysinfo::parse_io(buffer) : sysinfo::IoCounters{};
      row.read_total = io.read_bytes;
      row.write_total = io.write_bytes;
    }
    if (share) row.cpu_share = share->share;
    row.read_speed = speed_of(reads, pid);
    row.write_speed = speed_of(writes, pid);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string to_json_text(const std::vector<ProcessRow>& rows) {
  std::string out;
  // About 250 bytes a row; the window shell adds its call around the text in place.
  out.reserve(rows.size() * 256 + 256);
  out += '[';
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += ',';
    append_json(out, to_process(rows[i]));
  }
  out += ']';
  return out;
}

}  // namespace qv
