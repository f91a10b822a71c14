#pragma once
// The processor lines of /proc/stat, read once into one record from which each reader takes its
// own figures: the machine's busy share (machine/total_usages), each processor's usage
// (machine/cpu_times) and the total the process shares divide by (processes/sampling).
//   cpu  10132153 290696 3084719 46828483 16683 0 25195 0 0 0
//   cpu0 1393280 32966 572056 13343292 6130 0 17875 0 0 0
// The columns count clock ticks: user nice system idle iowait irq softirq steal guest guest_nice.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct StatCpuLine {
  std::string name;  // "cpu" for the all-processor line, "cpu0", "cpu1", ...
  // Every column after the name, in order; nothing where a column is not a number.
  std::vector<std::optional<uint64_t>> columns;
};

struct StatCpuLines {
  // The first line that starts with "cpu " (the sum over every processor).
  std::optional<StatCpuLine> all;
  // Every line whose first word is "cpu" followed by a number, in file order.
  std::vector<StatCpuLine> processors;
};

StatCpuLines parse_stat_cpu_lines(std::string_view stat_text);

}  // namespace qv
