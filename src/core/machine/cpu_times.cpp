/*
 * processor_times_of turns the parsed per-processor lines into busy and idle sums, and cpu_usages
 * compares two such lists. CpuSnapshot keeps the previous and current lists, so each refresh
 * shifts current into previous before reading again.
 */
#include "machine/cpu_times.hpp"

#include <algorithm>

namespace qv {

std::vector<ProcessorTimes> processor_times_of(const StatCpuLines& lines) {
  std::vector<ProcessorTimes> cpus;
  cpus.reserve(lines.processors.size());
  for (const StatCpuLine& line : lines.processors) {
    // Columns 0..7: user nice system idle iowait irq softirq steal.
    uint64_t field[8] = {};
    // Fields past the columns a line has stay 0. "cpu0 5625 0 1523 40046 40 0 15 24" gives busy
    // 5625+0+1523+0+15+24 = 7187 and idle 40046+40 = 40086.
    const size_t have = std::min<size_t>(line.columns.size(), 8);
    bool bad = false;
    for (size_t i = 0; i < have && !bad; ++i) {
      bad = !line.columns[i];
      field[i] = line.columns[i].value_or(0);
    }
    if (bad || have < 4) continue;
    ProcessorTimes t;
    t.name = line.name;
    t.idle = field[3] + field[4];
    t.busy = field[0] + field[1] + field[2] + field[5] + field[6] + field[7];
    cpus.push_back(std::move(t));
  }
  return cpus;
}

std::vector<float> cpu_usages(const std::vector<ProcessorTimes>& before,
                              const std::vector<ProcessorTimes>& after) {
  std::vector<float> usages;
  usages.reserve(after.size());
  for (size_t i = 0; i < after.size(); ++i) {
    const ProcessorTimes& now = after[i];
    // Processors keep their place unless one went offline; fall back to a search by name.
    const ProcessorTimes* then = nullptr;
    if (i < before.size() && before[i].name == now.name) {
      then = &before[i];
    } else {
      for (const auto& b : before) {
        // There is no break, so with duplicate names the last match in `before` is used.
        if (b.name == now.name) then = &b;
      }
    }
    float usage = 0;
    if (then != nullptr && now.total() > then->total() && now.busy >= then->busy) {
      double busy = static_cast<double>(now.busy - then->busy);
      double total = static_cast<double>(now.total() - then->total());
      // Busy can exceed total when idle went backwards; such a result is capped at 100.
      usage = static_cast<float>(busy > total ? 100.0 : busy / total * 100.0);
    }
    usages.push_back(usage);
  }
  return usages;
}

CpuSnapshot::CpuSnapshot(SysRoot root) : root_(std::move(root)) {
  current_ = read();
  // Both readings start equal, so cpus() gives 0 for every processor until the first refresh.
  previous_ = current_;
}

std::vector<ProcessorTimes> CpuSnapshot::read() const {
  auto text = root_.read("/proc/stat");
  if (!text) return {};
  return processor_times_of(parse_stat_cpu_lines(*text));
}

void CpuSnapshot::refresh() {
  previous_ = std::move(current_);
  current_ = read();
}

std::vector<LogicalCpu> CpuSnapshot::cpus() const {
  auto usages = cpu_usages(previous_, current_);
  std::vector<LogicalCpu> list;
  list.reserve(current_.size());
  // cpu_usages returns one entry per element of current_, so usages[i] is always in range.
  for (size_t i = 0; i < current_.size(); ++i) list.push_back({current_[i].name, usages[i]});
  return list;
}

}  // namespace qv
