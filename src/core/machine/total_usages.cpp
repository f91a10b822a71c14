#include "machine/total_usages.hpp"

#include <dirent.h>

#include <cmath>

#include "processes/process_dirs.hpp"
#include "system/text.hpp"

namespace qv {

Json to_json(const TotalUsage& t) {
  Json j = Json::object();
  j["memory"] = std::to_string(t.memory);
  j["cpu"] = std::to_string(t.cpu);
  j["processes"] = std::to_string(t.processes);
  return j;
}

// Uses MemTotal: and MemAvailable: as the kernel gives them (kB); a missing MemAvailable:
// counts as nothing available.
std::optional<uint64_t> memory_usage_percentage(std::string_view meminfo_text) {
  uint64_t total = 0;
  uint64_t available = 0;
  for (auto line : split_lines(meminfo_text)) {
    auto words = split_words(line);
    if (words.size() < 2) continue;
    if (words[0] == "MemTotal:") {
      if (auto v = to_u64(words[1])) total = *v;
    } else if (words[0] == "MemAvailable:") {
      if (auto v = to_u64(words[1])) available = *v;
    }
  }
  if (total == 0) return std::nullopt;
  // More available than total is a broken file; it must not wrap into a huge share.
  if (available > total) available = total;
  // The product is taken in 128 bits so that no real or made-up total can overflow it.
  return static_cast<uint64_t>(static_cast<unsigned __int128>(total - available) * 100 / total);
}

std::optional<uint64_t> get_memory_usage_percentage(const SysRoot& root) {
  auto text = root.read("/proc/meminfo");
  if (!text) return std::nullopt;
  return memory_usage_percentage(*text);
}

CpuTimesResult cpu_times_of(const StatCpuLines& lines) {
  if (!lines.all) return {std::nullopt, "Failed to find cpu line"};
  const auto& columns = lines.all->columns;
  if (columns.size() < 4) return {std::nullopt, "Failed to parse CPU field"};
  TotalCpuTimes t;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i]) return {std::nullopt, "Failed to parse CPU field"};
    t.total += *columns[i];
    if (i == 3) t.idle = *columns[i];
  }
  return {t, {}};
}

CpuTimesResult read_cpu_times(const SysRoot& root) {
  auto text = root.read("/proc/stat");
  if (!text) return {std::nullopt, "Failed to read /proc/stat"};
  return cpu_times_of(parse_stat_cpu_lines(*text));
}

uint64_t cpu_usage_percentage(const TotalCpuTimes& first, const TotalCpuTimes& second) {
  if (second.total < first.total || second.idle < first.idle) return 0;
  uint64_t total = second.total - first.total;
  uint64_t idle = second.idle - first.idle;
  if (idle > total) return 0;
  double share = std::round(static_cast<double>(total - idle) * 100.0 / static_cast<double>(total));
  if (!std::isfinite(share) || share < 0) return 0;  // no ticks elapsed: 0 / 0
  return static_cast<uint64_t>(share);
}

std::optional<uint64_t> get_running_processes_count(const SysRoot& root) {
  // Names are counted as the listing goes, without copying them or asking for entry types.
  DIR* d = ::opendir(root.path("/proc").c_str());
  if (d == nullptr) return std::nullopt;
  uint64_t count = 0;
  while (const dirent* e = ::readdir(d)) {
    if (sysinfo::is_pid_name(e->d_name)) ++count;
  }
  ::closedir(d);
  return count;
}

}  // namespace qv
