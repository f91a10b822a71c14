/*
 * Reads the per-process files for the process table: status gives the name, parent and user, stat
 * the state, statm the resident memory, and a snapshot's io counters the disk totals. UserNames
 * maps user ids to names from the root's passwd text and caches every other answer. Only on the
 * real root does it ask the system's user database; elsewhere the answer is the bare number.
 * Callers pass one buffer to each reader, so each file's bytes land in reused storage. The name
 * from status stays as bytes until it has been checked for a cut character, and is then made valid
 * UTF-8.
 */
#include "processes/readers.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>

#include "processes/names.hpp"
#include "processes/record.hpp"
#include "system/text.hpp"

namespace qv {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The word after the first one on a line ("Name:\tbash" gives "bash"), or empty.
std::string_view second_word(std::string_view line) {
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
  // Hands out the next non-empty line with any trailing carriage return dropped, so blank lines
  // (such as the one after a final newline) are skipped; false once no non-empty line remains.
  bool next(std::string_view& line) {
    while (!rest_.empty()) {
      size_t end = rest_.find('\n');
      line = rest_.substr(0, end);
      rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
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
//   jürgen:x:1003:1003:J\xfcrgen M\xfcller:/home/j:/bin/sh    (a Latin-1 full name)
UserNames::UserNames(std::string_view passwd_text, UserLookup fallback)
    : fallback_(std::move(fallback)) {
  Lines lines(passwd_text);
  std::string_view line;
  while (lines.next(line)) {
    // Only field 1 (the name) and field 3 (the uid) are used; a line with fewer than two colons is
    // skipped.
    size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    size_t third = line.find(':', second + 1);
    std::string_view uid_text = line.substr(
        second + 1, third == std::string_view::npos ? std::string_view::npos : third - second - 1);
    // A uid that parse_u64 rejects under the UINT32_MAX bound skips the line.
    auto uid = parse_u64(uid_text, UINT32_MAX).value;
    if (!uid) continue;
    // emplace keeps the first line for a uid; a later line with the same uid does not replace it.
    names_.emplace(static_cast<uint32_t>(*uid), replace_invalid_utf8(line.substr(0, first)));
  }
}

UserNames UserNames::read(const SysRoot& root) {
  UserLookup fallback;
  // Under another root the fallback stays empty, so a uid missing from that root's passwd is shown
  // as its number.
  if (root.dir() == "/") fallback = system_user_name;
  auto text = root.read_bytes("/etc/passwd");
  // A missing passwd leaves the map empty, and every uid then goes through name()'s fallback.
  return UserNames(text ? std::string_view(*text) : std::string_view(), std::move(fallback));
}

std::optional<std::string> UserNames::find(uint32_t uid) const {
  auto it = names_.find(uid);
  if (it == names_.end()) return std::nullopt;
  return it->second;
}

// Looks in passwd, then in earlier answers, then asks the fallback. Example: uid 1234, absent from
// passwd with no fallback, gives "1234", which is stored so a second call asks nothing.
const std::string& UserNames::name(uint32_t uid) const {
  if (auto it = names_.find(uid); it != names_.end()) return it->second;
  if (auto it = looked_up_.find(uid); it != looked_up_.end()) return it->second;
  std::optional<std::string> found;
  if (fallback_) found = fallback_(uid);
  std::string shown = found ? replace_invalid_utf8(*found) : std::to_string(uid);
  return looked_up_.emplace(uid, std::move(shown)).first->second;
}

std::optional<std::string> system_user_name(uint32_t uid) {
  // sysconf gives -1 when there is no fixed bound; 4096 bytes are tried then, and each ERANGE
  // doubles the buffer until it reaches 1 MiB.
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(hint > 0 ? static_cast<size_t>(hint) : 4096, '\0');
  for (;;) {
    passwd entry{};
    passwd* result = nullptr;
    int rc = ::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &result);
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || result == nullptr || result->pw_name == nullptr) return std::nullopt;
    return std::string(result->pw_name);
  }
}

namespace {

// The value of status's "Name:" line: the kernel's whole name, as bytes. The kernel writes it
// after one tab, with a line feed as "\n" and a backslash as "\\"; those are undone.
std::string status_name(std::string_view line) {
  // Callers pass only lines that begin with "Name:", so substr(5) is in range.
  std::string_view value = line.substr(5);  // after "Name:"
  // Dropping just the one tab keeps a name that itself begins with spaces; any other separator
  // falls back to trimming all leading whitespace.
  if (value.starts_with('\t')) {
    value.remove_prefix(1);
  } else {
    while (!value.empty() && is_space(value.front())) value.remove_prefix(1);
  }
  std::string name;
  name.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // Example: backslash followed by n becomes a line feed, and a double backslash becomes one
    // backslash; a lone trailing backslash is kept as it is.
    if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == 'n' || value[i + 1] == '\\')) {
      name += value[++i] == 'n' ? '\n' : '\\';
    } else {
      name += value[i];
    }
  }
  return name;
}

// /proc/<pid>/status, the name left as bytes:
//   Name:\ttmux: server
//   ...
//   PPid:\t1
//   ...
//   Uid:\t1000\t1000\t1000\t1000
std::optional<ProcStatus> parse_status_bytes(std::string_view status_text, const UserNames& users) {
  // All three fields are needed; the walk returns at the first line where all are known, and a
  // status that lacks any of them gives nothing.
  std::optional<std::string> name, ppid, user;
  Lines lines(status_text);
  std::string_view line;
  while (lines.next(line)) {
    if (line.starts_with("Name:")) {
      auto whole = status_name(line);
      name = whole.empty() ? std::nullopt : std::optional<std::string>(std::move(whole));
    } else if (line.starts_with("PPid:")) {
      auto word = second_word(line);
      ppid = word.empty() ? std::nullopt : std::optional<std::string>(replace_invalid_utf8(word));
    } else if (line.starts_with("Uid:")) {
      auto uid = parse_u64(second_word(line), UINT32_MAX).value;
      // The first Uid value, the real uid, names the user.
      if (uid) user = users.name(static_cast<uint32_t>(*uid));
    }
    if (name && ppid && user) return ProcStatus{*name, *ppid, *user};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProcStatus> parse_proc_status(std::string_view status_text, const UserNames& users) {
  auto status = parse_status_bytes(status_text, users);
  if (status) status->name = replace_invalid_utf8(status->name);
  return status;
}

std::string state_word(std::string_view field) {
  // Anything other than exactly one character, an empty field included, gives "N/A".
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
  // Each page is counted as 4 KiB, and the bound keeps the multiplication from overflowing.
  // Example: 1179 resident pages give 4716 KiB.
  if (!pages || *pages > UINT64_MAX / 4) return std::nullopt;
  return *pages * 4;
}

std::vector<std::string> list_proc_pid(const SysRoot& root) {
  return sysinfo::ProcFs(root).pids();
}

std::optional<ProcStatus> read_proc_status_file(const sysinfo::ProcFs& proc, std::string_view pid,
                                                const UserNames& users, std::string& buffer) {
  if (!proc.read(pid, "status", buffer)) return std::nullopt;
  auto status = parse_status_bytes(buffer, users);
  if (!status) return status;
  // The name is still raw here, so cut_mid_character sees the kernel's exact bytes. The exe link
  // and cmdline are read only in the cut case, and a failed read of either leaves an empty text
  // for full_name.
  if (cut_mid_character(status->name)) {
    // The executable's file name or the command line's first words hold the character whole.
    std::string exe_path = std::string(pid) + "/exe";
    auto exe = sysinfo::read_link_at(proc.fd(), exe_path.c_str());
    std::string cmdline;
    proc.read(pid, "cmdline", cmdline);
    status->name = full_name(status->name, exe.value_or(""), leading_args(cmdline));
  } else {
    status->name = replace_invalid_utf8(status->name);
  }
  return status;
}

std::optional<ProcStat> read_proc_stat(const sysinfo::ProcFs& proc, std::string_view pid,
                                       std::string& buffer) {
  if (!proc.read(pid, "stat", buffer)) return std::nullopt;
  return parse_proc_stat(buffer);
}

std::optional<std::string> get_proc_state(const sysinfo::ProcFs& proc, std::string_view pid,
                                          std::string& buffer) {
  auto stat = read_proc_stat(proc, pid, buffer);
  if (!stat) return std::nullopt;
  return state_word(stat->state);
}

std::optional<uint64_t> get_proc_mem(const sysinfo::ProcFs& proc, std::string_view pid,
                                     std::string& buffer) {
  if (!proc.read(pid, "statm", buffer)) return std::nullopt;
  return parse_statm_resident_kib(buffer);
}

std::optional<uint64_t> get_total_proc_disk_usage(std::string_view pid,
                                                  const sysinfo::ProcessSnapshot& snapshot,
                                                  bool read) {
  // An id that does not parse, or one the snapshot does not hold, gives nothing rather than 0;
  // `read` selects read_bytes over write_bytes.
  auto id = parse_u64(pid, UINT32_MAX).value;
  if (!id) return std::nullopt;
  const auto* process = snapshot.find(static_cast<uint32_t>(*id));
  if (!process) return std::nullopt;
  return read ? process->io.read_bytes : process->io.write_bytes;
}

}  // namespace qv
