/*
 * Computes the figures that need two readings: a machine-wide CPU total, each process's share of
 * it, and its disk speeds. The first half takes each listed process's CPU times or byte totals
 * from one snapshot. The second half matches them by id against a later snapshot. An id absent
 * from a snapshot is skipped, so each output can be shorter than its input while keeping the
 * listing order.
 */
#include "processes/sampling.hpp"

#include "system/text.hpp"

namespace qv {

CpuTotal total_cpu_time_of(const StatCpuLines& lines) {
  if (!lines.all) return {std::nullopt, "Total CPU time not found in /proc/stat"};
  uint64_t total = 0;
  // A column that is missing or unparsed adds 0 rather than failing the total.
  for (const auto& column : lines.all->columns) total += column.value_or(0);
  return {total, {}};
}

CpuTotal get_total_cpu_time(const SysRoot& root) {
  std::string error;
  auto text = root.read("/proc/stat", &error);
  if (!text) return {std::nullopt, error};
  return total_cpu_time_of(parse_stat_cpu_lines(*text));
}

std::optional<double> cpu_share(const CpuTimePair& first, const CpuTimePair& second,
                                uint64_t total_first, uint64_t total_second) {
  uint64_t before = first.user + first.system;
  uint64_t after = second.user + second.system;
  // Example: user+system goes from 100 to 150 ticks while the total goes from 10,000 to 10,400, so
  // the share is 50 × 100 / 400 = 12.5.
  if (after < before || total_second <= total_first) return std::nullopt;
  return static_cast<double>(after - before) * 100.0 /
         static_cast<double>(total_second - total_first);
}

std::vector<CpuFirst> read_cpu_firsts(const std::vector<std::string>& ids,
                                      const sysinfo::ProcessSnapshot& snapshot) {
  std::vector<CpuFirst> firsts;
  firsts.reserve(ids.size());
  for (const auto& id : ids) {
    // Parsed as a signed number with negatives dropped, unlike disk_first_totals, which parses
    // unsigned up to UINT32_MAX.
    auto pid = to_i32(id);
    if (!pid || *pid < 0) continue;
    const auto* p = snapshot.find(static_cast<uint32_t>(*pid));
    if (!p) continue;
    firsts.push_back({*pid, {p->stat.user, p->stat.system}});
  }
  return firsts;
}

std::vector<CpuShare> read_cpu_shares(const std::vector<CpuFirst>& firsts,
                                      const sysinfo::ProcessSnapshot& second, uint64_t total_first,
                                      uint64_t total_second) {
  std::vector<CpuShare> shares;
  shares.reserve(firsts.size());
  for (const auto& first : firsts) {
    const auto* p = second.find(static_cast<uint32_t>(first.pid));
    if (!p) continue;  // ended during the second
    shares.push_back({first.pid, cpu_share(first.times, {p->stat.user, p->stat.system}, total_first,
                                           total_second)});
  }
  return shares;
}

std::vector<DiskFirst> disk_first_totals(const std::vector<std::string>& ids,
                                         const sysinfo::ProcessSnapshot& snapshot, bool read) {
  std::vector<DiskFirst> firsts;
  firsts.reserve(ids.size());
  for (const auto& id : ids) {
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
    // The difference is stored as the per-second figure with no division by elapsed time. A total
    // that shrank gives 0 rather than a negative speed.
    double per_second = total > first.total ? total - first.total : 0.0;
    speeds.push_back({first.pid, per_second});
  }
  return speeds;
}

}  // namespace qv
