/*
 * Parses the text of a process's /proc files into the details' fields without touching the file
 * system, so each function can be fed fixture text. Stat fields are counted from after the last
 * ')', so a command name that holds spaces or parentheses cannot shift them. The boot time and
 * uptime turn the start tick into a wall-clock start and an elapsed time. The cgroup path is taken
 * from the unified or the systemd hierarchy and then walked for its systemd unit and slice.
 */
#include "processes/details_parse.hpp"

#include <cmath>
#include <vector>

#include "processes/process_dirs.hpp"
#include "system/text.hpp"

namespace qv {

namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  // The strict comparison means a bare ".service", with no name before the suffix, does not count.
  return s.size() > suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A unit name of a kind that holds processes, with a name before its suffix.
bool is_process_unit(std::string_view name) {
  for (std::string_view suffix : {".service", ".scope", ".socket", ".mount", ".swap"}) {
    if (ends_with(name, suffix)) return true;
  }
  return false;
}

}  // namespace

// /proc/<pid>/stat, fields numbered as in proc(5):
//   1 pid  2 (comm)  3 state ... 18 priority  19 nice  20 num_threads  21 itrealvalue
//   22 starttime ...
//   2044 (firefox-esr) S 1388 2044 2044 0 -1 4194560 1200 0 0 0 160420 40110 0 0 20 0 4 0 6132 …
std::optional<StatDetails> parse_stat_details(std::string_view text) {
  auto comm = sysinfo::stat_comm(text);
  if (!comm) return std::nullopt;
  StatDetails stat;
  stat.comm = std::string(*comm);
  // Splitting after the last ')' keeps a name such as "a) b" from shifting the numbered fields.
  auto words = split_words(text.substr(text.rfind(')') + 1));
  // words[0] is field 3.
  auto field = [&words](size_t number) -> std::optional<std::string_view> {
    // With only 10 words, fields 3 to 12 exist; field 18 asks for index 15, past the end, so it
    // stays absent.
    if (number - 3 >= words.size()) return std::nullopt;
    return words[number - 3];
  };
  if (auto w = field(18)) stat.priority = to_i64(*w);
  if (auto w = field(19)) stat.nice = to_i64(*w);
  if (auto w = field(20)) stat.threads = to_u64(*w);
  if (auto w = field(22)) stat.start_ticks = to_u64(*w);
  return stat;
}

// /proc/<pid>/cmdline: "/bin/sleep\0600\0"
std::optional<std::string> parse_cmdline(std::string_view bytes) {
  while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  // Trailing NULs are the arguments' terminators; text made only of NULs, or nothing, means there
  // is no command line.
  if (bytes.empty()) return std::nullopt;
  std::string joined(bytes);
  for (char& c : joined) {
    // For example, "/bin/sleep", NUL, "600", NUL becomes "/bin/sleep 600".
    if (c == '\0') c = ' ';
  }
  return replace_invalid_utf8(joined);
}

// /proc/stat:
//   cpu  10132153 290696 3084719 46828483 16683 0 25195 0 0 0
//   ...
//   btime 1734200000
std::optional<uint64_t> parse_boot_time(std::string_view text) {
  for (auto line : split_lines(text)) {
    auto words = split_words(line);
    if (words.size() >= 2 && words[0] == "btime") return to_u64(words[1]);
  }
  return std::nullopt;
}

// /proc/uptime: "400000.53 1500000.12"
std::optional<double> parse_uptime(std::string_view text) {
  auto words = split_words(text);
  if (words.empty()) return std::nullopt;
  return to_double(words[0]);
}

int64_t start_time_ms(uint64_t boot_time, uint64_t start_ticks, uint64_t ticks_per_second) {
  if (ticks_per_second == 0) ticks_per_second = 100;
  // Whole seconds and the remainder are scaled separately, so the full tick count is never
  // multiplied by 1000: 6132 ticks at 100 a second give 61000 + 320 = 61320 ms after boot.
  uint64_t after_boot_ms = start_ticks / ticks_per_second * 1000 +
                           start_ticks % ticks_per_second * 1000 / ticks_per_second;
  return static_cast<int64_t>(boot_time * 1000 + after_boot_ms);
}

int64_t elapsed_seconds(double uptime, uint64_t start_ticks, uint64_t ticks_per_second) {
  if (ticks_per_second == 0) ticks_per_second = 100;
  double started = static_cast<double>(start_ticks) / static_cast<double>(ticks_per_second);
  // An uptime of 400000.53 s and a start at 6132 ticks (61.32 s) give floor(399939.21) = 399939; a
  // negative difference gives 0.
  double elapsed = std::floor(uptime - started);
  return elapsed > 0 ? static_cast<int64_t>(elapsed) : 0;
}

// /proc/<pid>/cgroup, one line per hierarchy, "id:controllers:path":
//   0::/user.slice/user-1000.slice/session-2.scope         (the unified hierarchy)
//   12:pids:/user.slice/user-1000.slice/session-2.scope    (a controller's own hierarchy)
//   1:name=systemd:/user.slice/user-1000.slice/session-2.scope
std::optional<std::string> parse_cgroup_path(std::string_view text) {
  std::optional<std::string> named;
  for (auto line : split_lines(text)) {
    size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    std::string_view id = line.substr(0, first);
    std::string_view controllers = line.substr(first + 1, second - first - 1);
    std::string_view path = line.substr(second + 1);
    // A line with an empty path has nothing to report, so it is skipped.
    if (path.empty()) continue;
    // The unified line wins at once; a name=systemd line is only held as the fallback, and the
    // first one found is kept.
    if (id == "0" && controllers.empty()) return replace_invalid_utf8(path);
    if (controllers == "name=systemd" && !named) named = replace_invalid_utf8(path);
  }
  return named;
}

UnitAndSlice unit_and_slice(std::string_view path) {
  UnitAndSlice found;
  bool in_user_manager = false;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // The path is walked one component at a time; the empty part before the leading slash is
    // skipped.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty()) continue;
    if (ends_with(part, ".slice")) {
      // Slices nest, so the last one before the unit is kept: user-1000.slice replaces user.slice.
      found.slice = std::string(part);
      continue;
    }
    // The user's service manager runs in its init.scope: the unit is the manager's own.
    if (!is_process_unit(part) || (in_user_manager && part == "init.scope")) break;
    found.unit = std::string(part);
    if (!(part.starts_with("user@") && ends_with(part, ".service"))) break;
    in_user_manager = true;
  }
  return found;
}

}  // namespace qv
