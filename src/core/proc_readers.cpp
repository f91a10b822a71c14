/*
 * Parses a process's status, stat and statm files and /etc/passwd by hand over string_views. Lines
 * walks non-empty lines, and second_word picks the word after a label. Each read function loads a
 * file relative to an opened process directory into a caller's buffer, then hands the text to its
 * parser, so one buffer can serve a whole table of processes. UserNames is built once and then
 * looked up for each process.
 */
#include "proc_readers.hpp"

#include "proc_record.hpp"
#include "text.hpp"

namespace qv {

namespace {

// This is the same character set as isspace in the C locale, with no locale lookup.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The word after the first one on a line ("Name:\tbash" gives "bash"), or empty.
std::string_view second_word(std::string_view line) {
  // Skip leading space, then the first word, then the space after it. "Uid:\t1000\t1000" gives
  // "1000", and "2710 1179 925" gives "1179".
  size_t i = 0;
  while (i < line.size() && is_space(line[i])) ++i;
  while (i < line.size() && !is_space(line[i])) ++i;
  while (i < line.size() && is_space(line[i])) ++i;
  size_t start = i;
  while (i < line.size() && !is_space(line[i])) ++i;
  return line.substr(start, i - start);
}

// Walks lines without building a list of them: the status reader stops after a few lines.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}
  bool next(std::string_view& line) {
    while (!rest_.empty()) {
      // Without a line feed, end is npos: substr takes the whole remainder and rest_ empties, so
      // the last unterminated line is still returned.
      size_t end = rest_.find('\n');
      line = rest_.substr(0, end);
      rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
      // A trailing carriage return is dropped, so text with CRLF line ends parses the same.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // Empty lines are passed over. next answers false only once the text is used up.
      if (!line.empty()) return true;
    }
    return false;
  }

 private:
  std::string_view rest_;
};

}  // namespace

// /etc/passwd:
//   root:x:0:0:root:/root:/bin/bash
//   daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin
UserNames::UserNames(std::string_view passwd_text) {
  Lines lines(passwd_text);
  std::string_view line;
  while (lines.next(line)) {
    // The passwd fields are name:password:uid:...; a line with fewer than two colons has no uid
    // and is skipped.
    size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    size_t third = line.find(':', second + 1);
    // The uid runs to the third colon, or to the end of the line when there is none.
    // "root:x:0:0:..." gives "0".
    std::string_view uid_text = line.substr(
        second + 1, third == std::string_view::npos ? std::string_view::npos : third - second - 1);
    // The id must parse and be at most UINT32_MAX; any other line is skipped.
    auto uid = parse_u64(uid_text, UINT32_MAX).value;
    if (!uid) continue;
    // emplace never overwrites, so the first line carrying an id keeps its name.
    names_.emplace(static_cast<uint32_t>(*uid), std::string(line.substr(0, first)));
  }
}

UserNames UserNames::read(const SysRoot& root) {
  auto text = root.read("/etc/passwd");
  // An unreadable passwd leaves the map empty, so every find answers nothing, and
  // parse_proc_status then answers nothing for every process.
  return text ? UserNames(*text) : UserNames();
}

std::optional<std::string> UserNames::find(uint32_t uid) const {
  auto it = names_.find(uid);
  if (it == names_.end()) return std::nullopt;
  return it->second;
}

// /proc/<pid>/status:
//   Name:\ttmux: server
//   ...
//   PPid:\t1
//   ...
//   Uid:\t1000\t1000\t1000\t1000
std::optional<ProcStatus> parse_proc_status(std::string_view status_text, const UserNames& users) {
  std::optional<std::string> name, ppid, user;
  Lines lines(status_text);
  std::string_view line;
  while (lines.next(line)) {
    // Only the first word is kept: "Name:\ttmux: server" gives "tmux:".
    if (line.starts_with("Name:")) {
      auto word = second_word(line);
      name = word.empty() ? std::nullopt : std::optional<std::string>(word);
    } else if (line.starts_with("PPid:")) {
      auto word = second_word(line);
      ppid = word.empty() ? std::nullopt : std::optional<std::string>(word);
    } else if (line.starts_with("Uid:")) {
      // The first Uid value is the real user id.
      auto uid = parse_u64(second_word(line), UINT32_MAX).value;
      // An id with no name leaves user unset, which makes the whole status answer nothing.
      if (uid) user = users.find(static_cast<uint32_t>(*uid));
    }
    // The scan stops as soon as all three are set, so later lines are not read.
    if (name && ppid && user) return ProcStatus{*name, *ppid, *user};
  }
  return std::nullopt;
}

// /proc/<pid>/stat, fields numbered as in proc(5):
//   1 pid  2 (comm)  3 state  4 ppid ... 14 utime  15 stime ...
//   1234 (tmux: server) S 1 1234 1234 0 -1 4194560 3516 0 0 0 52 31 0 0 20 0 1 0 ...
std::optional<ProcStat> parse_proc_stat(std::string_view text) {
  // The command name may hold anything, ")" included; the kernel writes ") " right after it,
  // so the last ")" ends it. Without one the file is read as plain words from field 3 on.
  size_t close = text.rfind(')');
  std::string_view rest;
  size_t skip = 0;
  if (close != std::string_view::npos) {
    // rest begins " S 1 ...", so its first word is field 3.
    rest = text.substr(close + 1);
  } else {
    rest = text;
    // Without ")", the pid and comm words (fields 1 and 2) are passed over as plain words.
    skip = 2;
  }
  ProcStat stat;
  size_t field = 3;  // the number of the next word of `rest`, once the skipped words are passed
  size_t i = 0;
  bool any = false;
  // The scan stops after field 15; no later field is read.
  while (i < rest.size() && field <= 15) {
    while (i < rest.size() && is_space(rest[i])) ++i;
    size_t start = i;
    while (i < rest.size() && !is_space(rest[i])) ++i;
    // An empty word means only whitespace was left.
    if (i == start) break;
    if (skip > 0) {
      --skip;
      continue;
    }
    std::string_view word = rest.substr(start, i - start);
    if (field == 3) {
      stat.state = std::string(word);
      any = true;
    } else if (field == 14) {
      // An unparsable value becomes 0, not a failure.
      stat.user = to_u64(word).value_or(0);
    } else if (field == 15) {
      stat.system = to_u64(word).value_or(0);
    }
    ++field;
  }
  // Tracing "1234 (tmux: server) S 1 1234 1234 0 -1 4194560 3516 0 0 0 52 31": state is "S", user
  // is 52 and system is 31. With nothing after ")", any stays false and the answer is nothing.
  if (!any) return std::nullopt;
  return stat;
}

std::string state_word(std::string_view field) {
  // "" and "Sl" both fall here.
  if (field.size() != 1) return "N/A";
  switch (field[0]) {
    case 'R':
      return "Running";
    case 'S':
      return "Sleeping";
    case 'D':
      return "Disk sleep";
    case 'Z':
      return "Zombie";
    case 'T':
      return "Stopped";
    case 't':
      return "Tracing stop";
    case 'W':
      return "Paging";
    case 'X':
    case 'x':
      return "Dead";
    case 'K':
      return "Wakekill";
    case 'P':
      return "Parked";
    case 'I':
      return "Idle";
    default:
      return "N/A";
  }
}

// /proc/<pid>/statm: size resident shared text lib data dt, in pages
//   2710 1179 925 227 0 218 0
std::optional<uint64_t> parse_statm_resident_kib(std::string_view text) {
  auto pages = to_u64(second_word(text));
  // The guard keeps the multiplication by 4 from overflowing. The page size is taken as 4 KiB, not
  // asked of the system. A resident count of 1179 gives 4716 KiB.
  if (!pages || *pages > UINT64_MAX / 4) return std::nullopt;
  return *pages * 4;
}

std::vector<std::string> list_proc_pid(const SysRoot& root) {
  return sysinfo::ProcFs(root).pids();
}

std::optional<ProcStatus> read_proc_status_file(int process_dir, const UserNames& users,
                                                std::string& buffer) {
  // buffer is overwritten by each read, so the caller can reuse it across processes.
  if (!sysinfo::read_file_at(process_dir, "status", buffer)) return std::nullopt;
  return parse_proc_status(buffer, users);
}

std::optional<ProcStat> read_proc_stat(int process_dir, std::string& buffer) {
  if (!sysinfo::read_file_at(process_dir, "stat", buffer)) return std::nullopt;
  return parse_proc_stat(buffer);
}

std::optional<std::string> get_proc_state(int process_dir, std::string& buffer) {
  auto stat = read_proc_stat(process_dir, buffer);
  if (!stat) return std::nullopt;
  return state_word(stat->state);
}

std::optional<std::string> get_proc_mem(int process_dir, std::string& buffer) {
  if (!sysinfo::read_file_at(process_dir, "statm", buffer)) return std::nullopt;
  auto kib = parse_statm_resident_kib(buffer);
  if (!kib) return std::nullopt;
  return memory_text(*kib);
}

std::optional<std::string> get_total_proc_disk_usage(std::string_view pid,
                                                     const sysinfo::ProcessSnapshot& snapshot,
                                                     bool read) {
  // Ids that do not fit an unsigned 32-bit value, such as "-1" or "abc", answer nothing.
  auto id = parse_u64(pid, UINT32_MAX).value;
  if (!id) return std::nullopt;
  const auto* process = snapshot.find(static_cast<uint32_t>(*id));
  if (!process) return std::nullopt;
  return byte_total_text(read ? process->io.read_bytes : process->io.write_bytes);
}

}  // namespace qv
