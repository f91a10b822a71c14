#include "system/stat_cpu_lines.hpp"

#include "system/text.hpp"

namespace qv {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The first word of a line and where the rest begins.
std::string_view first_word(std::string_view line, size_t& end) {
  size_t start = 0;
  while (start < line.size() && is_space(line[start])) ++start;
  end = start;
  while (end < line.size() && !is_space(line[end])) ++end;
  return line.substr(start, end - start);
}

StatCpuLine read_line(std::string_view name, std::string_view rest) {
  StatCpuLine line;
  line.name = std::string(name);
  line.columns.reserve(10);  // what the kernel writes today
  while (true) {
    size_t end = 0;
    std::string_view word = first_word(rest, end);
    if (word.empty()) break;
    line.columns.push_back(to_u64(word));
    rest.remove_prefix(end);
  }
  return line;
}

}  // namespace

StatCpuLines parse_stat_cpu_lines(std::string_view stat_text) {
  StatCpuLines lines;
  // Only the words of processor lines are split: the file's other lines (a long "intr" line of
  // counters among them) are passed over at their first word.
  for (std::string_view line : split_lines(stat_text)) {
    size_t rest = 0;
    std::string_view name = first_word(line, rest);
    if (!name.starts_with("cpu")) continue;
    if (line.starts_with("cpu ")) {
      if (!lines.all) lines.all = read_line(name, line.substr(rest));
    } else if (name.size() > 3 && to_u64(name.substr(3))) {
      lines.processors.push_back(read_line(name, line.substr(rest)));
    }
  }
  return lines;
}

}  // namespace qv
