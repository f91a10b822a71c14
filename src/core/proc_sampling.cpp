/*
 * Samples the CPU and disk activity of processes across a wait. Each sampler takes a first
 * reading, waits on a timer, takes a second reading, then computes per-process differences. A CPU
 * share compares a process's utime+stime growth with the growth of the machine's total ticks on
 * /proc/stat's "cpu " line. Disk speeds compare I/O byte totals between two snapshots held in
 * SharedIoReadings, so the read and write samplers share one before snapshot and one after
 * snapshot. The coroutines free the executor while their timer runs.
 */
#include "proc_sampling.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <chrono>

#include "proc_readers.hpp"
#include "proc_record.hpp"
#include "text.hpp"

namespace qv {

// /proc/stat:
//   cpu  10132153 290696 3084719 46828483 16683 0 25195 0 0 0
CpuTotal parse_total_cpu_time(std::string_view stat_text) {
  for (auto line : split_lines(stat_text)) {
    // The trailing space matches the aggregate line and not "cpu0".
    if (!line.starts_with("cpu ")) continue;
    auto words = split_words(line);
    uint64_t total = 0;
    // Every field after the label is summed, with an unparsable one counting 0. The sample line
    // gives 60377929.
    for (size_t i = 1; i < words.size(); ++i) total += to_u64(words[i]).value_or(0);
    return {total, {}};
  }
  return {std::nullopt, "Total CPU time not found in /proc/stat"};
}

CpuTotal get_total_cpu_time(const SysRoot& root) {
  std::string error;
  auto text = root.read("/proc/stat", &error);
  // The reader's error text is passed on unchanged.
  if (!text) return {std::nullopt, error};
  return parse_total_cpu_time(*text);
}

std::optional<CpuTimePair> get_process_cpu_time(const sysinfo::ProcFs& proc, int32_t pid) {
  // A negative id is refused before it becomes a directory name.
  if (pid < 0) return std::nullopt;
  auto dir = proc.open_process(std::to_string(pid));
  if (!dir) return std::nullopt;
  std::string buffer;
  auto stat = read_proc_stat(dir.get(), buffer);
  if (!stat) return std::nullopt;
  return CpuTimePair{stat->user, stat->system};
}

std::optional<double> cpu_share(const CpuTimePair& first, const CpuTimePair& second,
                                uint64_t total_first, uint64_t total_second) {
  uint64_t before = first.user + first.system;
  uint64_t after = second.user + second.system;
  // Nothing is answered when the process's time went down or the machine total did not grow. For
  // example, 83 ticks growing to 133 while the total grows by 400 gives 50*100/400 = 12.5. Since
  // the total spans all CPUs, the share is of the whole machine.
  if (after < before || total_second <= total_first) return std::nullopt;
  return static_cast<double>(after - before) * 100.0 /
         static_cast<double>(total_second - total_first);
}

std::vector<CpuFirst> read_cpu_firsts(const sysinfo::ProcFs& proc,
                                      const std::vector<std::string>& ids) {
  std::vector<CpuFirst> firsts;
  firsts.reserve(ids.size());
  std::string buffer;
  for (const auto& id : ids) {
    auto pid = to_i32(id);
    // Ids that are not numbers are skipped.
    if (!pid) continue;
    auto dir = proc.open_process(id);
    if (!dir) continue;
    auto stat = read_proc_stat(dir.get(), buffer);
    if (!stat) continue;
    firsts.push_back({*pid, {stat->user, stat->system}});
  }
  return firsts;
}

std::vector<CpuShare> read_cpu_shares(const sysinfo::ProcFs& proc,
                                      const std::vector<CpuFirst>& firsts, uint64_t total_first,
                                      uint64_t total_second) {
  std::vector<CpuShare> shares;
  shares.reserve(firsts.size());
  std::string buffer;
  // Sixteen bytes hold any int32 in decimal ("-2147483648" is eleven characters) plus its
  // terminator.
  char name[16];
  for (const auto& first : firsts) {
    if (first.pid < 0) continue;
    int len = std::snprintf(name, sizeof name, "%d", first.pid);
    auto dir = proc.open_process(std::string_view(name, static_cast<size_t>(len)));
    if (!dir) continue;
    auto stat = read_proc_stat(dir.get(), buffer);
    if (!stat) continue;
    // A process that ended during the wait is dropped. One whose share cannot be computed keeps an
    // empty share but still carries its state.
    shares.push_back({first.pid,
                      cpu_share(first.times, {stat->user, stat->system}, total_first, total_second),
                      std::move(stat->state)});
  }
  return shares;
}

asio::awaitable<CpuSample> calculate_cpu_percentage(SysRoot root, unsigned interval_seconds) {
  auto t1 = get_total_cpu_time(root);
  // When the first total fails, the wait is skipped and no shares come back, only the error.
  if (!t1.total) co_return CpuSample{{}, t1.error};
  sysinfo::ProcFs proc(root);
  auto firsts = read_cpu_firsts(proc, proc.pids());

  // The timer runs on the coroutine's own executor, so other work proceeds during the wait.
  asio::steady_timer timer(co_await asio::this_coro::executor,
                           std::chrono::seconds(interval_seconds));
  co_await timer.async_wait(asio::use_awaitable);

  auto t2 = get_total_cpu_time(root);
  if (!t2.total) co_return CpuSample{{}, t2.error};
  co_return CpuSample{read_cpu_shares(proc, firsts, *t1.total, *t2.total), {}};
}

std::vector<DiskFirst> disk_first_totals(const std::vector<std::string>& ids,
                                         const sysinfo::ProcessSnapshot& snapshot, bool read) {
  std::vector<DiskFirst> firsts;
  firsts.reserve(ids.size());
  for (const auto& id : ids) {
    // The same UINT32_MAX bound as the snapshot's ids; a process missing from the snapshot is
    // skipped.
    auto pid = parse_u64(id, UINT32_MAX).value;
    if (!pid) continue;
    const auto* p = snapshot.find(static_cast<uint32_t>(*pid));
    if (!p) continue;
    firsts.push_back({p->pid, static_cast<double>(read ? p->io.read_bytes : p->io.write_bytes)});
  }
  return firsts;
}

std::vector<DiskSpeed> disk_speeds(const std::vector<DiskFirst>& firsts,
                                   const sysinfo::ProcessSnapshot& second, bool read) {
  std::vector<DiskSpeed> speeds;
  speeds.reserve(firsts.size());
  for (const auto& first : firsts) {
    const auto* p = second.find(first.pid);
    if (!p) continue;  // ended during the second
    double total = static_cast<double>(read ? p->io.read_bytes : p->io.write_bytes);
    // A total that went down gives 0. With a one-second wait, the difference is bytes per second:
    // 1000000 growing to 1250000 gives 250000.
    double per_second = total > first.total ? total - first.total : 0.0;
    speeds.push_back({first.pid, speed_text(per_second)});
  }
  return speeds;
}

const sysinfo::ProcessSnapshot& SharedIoReadings::before() {
  std::lock_guard guard(lock_);
  // The first caller refreshes under the lock and later callers get the same snapshot, so both
  // samplers start from one reading.
  if (!have_before_) {
    before_.refresh();
    have_before_ = true;
  }
  return before_;
}

const sysinfo::ProcessSnapshot& SharedIoReadings::after() {
  std::lock_guard guard(lock_);
  // Likewise, the first caller after the wait takes the after snapshot, and the other sampler
  // reuses it.
  if (!have_after_) {
    after_.refresh();
    have_after_ = true;
  }
  return after_;
}

asio::awaitable<std::vector<DiskSpeed>> get_proc_disk_usage_speed(
    std::vector<std::string> ids, bool read, std::shared_ptr<SharedIoReadings> io) {
  // The first totals come before the timer and the second after it, so the difference spans the
  // one-second wait.
  auto firsts = disk_first_totals(ids, io->before(), read);
  asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::seconds(1));
  co_await timer.async_wait(asio::use_awaitable);
  co_return disk_speeds(firsts, io->after(), read);
}

}  // namespace qv
