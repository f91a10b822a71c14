#include "proc_list.hpp"

#include <algorithm>
#include <asio/experimental/awaitable_operators.hpp>

#include "proc_readers.hpp"
#include "text.hpp"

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

std::optional<std::string> speed_of(const std::vector<DiskSpeed>& speeds, int32_t pid) {
  if (pid < 0) return std::nullopt;
  const auto* s = find_pid(speeds, static_cast<uint32_t>(pid));
  return s ? std::optional<std::string>(s->speed) : std::nullopt;
}

asio::awaitable<std::vector<CpuShare>> cpu_shares_or_none(SysRoot root) {
  // An unreadable /proc/stat leaves every share empty; it is not an error of the table.
  auto sample = co_await calculate_cpu_percentage(std::move(root), 1);
  co_return std::move(sample.shares);
}

}  // namespace

std::vector<Process> build_process_rows(const SysRoot& root, const std::vector<std::string>& ids,
                                        std::vector<CpuShare> cpu, std::vector<DiskSpeed> reads,
                                        std::vector<DiskSpeed> writes,
                                        const sysinfo::ProcessSnapshot& totals) {
  sort_by_pid(cpu);
  sort_by_pid(reads);
  sort_by_pid(writes);
  auto users = UserNames::read(root);  // once per call, not once per process
  sysinfo::ProcFs proc(root);
  std::string buffer;
  std::vector<Process> rows;
  rows.reserve(ids.size());
  for (const auto& id : ids) {
    auto dir = proc.open_process(id);
    if (!dir) continue;
    auto status = read_proc_status_file(dir.get(), users, buffer);
    if (!status) continue;

    Process row;
    row.pid = id;
    row.name = std::move(status->name);
    row.ppid = std::move(status->ppid);
    row.user = std::move(status->user);

    int32_t pid = to_i32(id).value_or(0);
    const CpuShare* share = find_pid(cpu, pid);
    if (share && !share->state.empty()) {
      row.state = state_word(share->state);
    } else {
      row.state = get_proc_state(dir.get(), buffer).value_or("N/A");
    }
    row.memory = get_proc_mem(dir.get(), buffer).value_or("N/A");
    row.read_disk_usage = get_total_proc_disk_usage(id, totals, true).value_or("N/A");
    row.write_disk_usage = get_total_proc_disk_usage(id, totals, false).value_or("N/A");
    if (share && share->share) row.cpu_usage = fixed(*share->share, 2);
    row.read_disk_speed = speed_of(reads, pid);
    row.write_disk_speed = speed_of(writes, pid);
    rows.push_back(std::move(row));
  }
  return rows;
}

asio::awaitable<std::vector<Process>> get_processes(SysRoot root) {
  using namespace asio::experimental::awaitable_operators;
  auto ids = list_proc_pid(root);
  auto io = std::make_shared<SharedIoReadings>(root);
  // The three samplers run at once, each with its own copy of what it reads; the one-second
  // waits overlap, so the call pays one second.
  auto [cpu, reads, writes] =
      co_await (cpu_shares_or_none(root) && get_proc_disk_usage_speed(ids, true, io) &&
                get_proc_disk_usage_speed(ids, false, io));
  // The samplers' second reading of the counters is the snapshot of the totals.
  co_return build_process_rows(root, ids, std::move(cpu), std::move(reads), std::move(writes),
                               io->after());
}

Json to_json(const std::vector<Process>& rows) {
  Json out = Json::array();
  for (const auto& row : rows) out.push_back(to_json(row));
  return out;
}

asio::awaitable<Outcome> get_processes_command(Json, CommandEnv env) {
  auto rows = co_await get_processes(env.root);
  co_return Outcome::ok(to_json(rows));
}

}  // namespace qv
