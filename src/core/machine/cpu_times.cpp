#include "machine/cpu_times.hpp"

#include "system/text.hpp"

namespace qv {

std::vector<ProcessorTimes> parse_proc_stat_cpus(std::string_view text) {
  std::vector<ProcessorTimes> cpus;
  for (std::string_view line : split_lines(text)) {
    auto words = split_words(line);
    if (words.empty() || words[0].size() <= 3 || !words[0].starts_with("cpu")) continue;
    if (!to_u64(words[0].substr(3))) continue;  // "cpu" followed by the processor number
    // Fields 1..8: user nice system idle iowait irq softirq steal.
    uint64_t field[8] = {};
    size_t have = 0;
    bool bad = false;
    for (size_t i = 1; i < words.size() && have < 8; ++i, ++have) {
      auto v = to_u64(words[i]);
      if (!v) {
        bad = true;
        break;
      }
      field[have] = *v;
    }
    if (bad || have < 4) continue;
    ProcessorTimes t;
    t.name = std::string(words[0]);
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
        if (b.name == now.name) then = &b;
      }
    }
    float usage = 0;
    if (then != nullptr && now.total() > then->total() && now.busy >= then->busy) {
      double busy = static_cast<double>(now.busy - then->busy);
      double total = static_cast<double>(now.total() - then->total());
      usage = static_cast<float>(busy > total ? 100.0 : busy / total * 100.0);
    }
    usages.push_back(usage);
  }
  return usages;
}

CpuSnapshot::CpuSnapshot(SysRoot root) : root_(std::move(root)) {
  current_ = read();
  previous_ = current_;
}

std::vector<ProcessorTimes> CpuSnapshot::read() const {
  auto text = root_.read("/proc/stat");
  if (!text) return {};
  return parse_proc_stat_cpus(*text);
}

void CpuSnapshot::refresh() {
  previous_ = std::move(current_);
  current_ = read();
}

std::vector<LogicalCpu> CpuSnapshot::cpus() const {
  auto usages = cpu_usages(previous_, current_);
  std::vector<LogicalCpu> list;
  list.reserve(current_.size());
  for (size_t i = 0; i < current_.size(); ++i) list.push_back({current_[i].name, usages[i]});
  return list;
}

}  // namespace qv
