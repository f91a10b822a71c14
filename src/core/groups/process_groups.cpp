/*
 * Builds the get_process_groups answer from /proc under a root. read_facts gathers each process's
 * parent, cgroup unit and Flatpak id, and group_processes places them. read_process_groups then
 * names each app from a desktop entry and describes each service from its unit file, and to_json
 * renders the result. Home folders from /etc/passwd are looked up once per user and select the
 * per-user desktop and unit folders. A failed read only leaves data out.
 */
#include "groups/process_groups.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "groups/desktop_files.hpp"
#include "groups/grouping.hpp"
#include "groups/key_file.hpp"
#include "groups/unit_files.hpp"
#include "processes/process_dirs.hpp"
#include "system/text.hpp"

namespace qv::groups {

namespace {

constexpr uint64_t kKernelThread = 0x00200000;  // PF_KTHREAD in the stat flags
constexpr size_t kInfoLimit = 64 * 1024;        // a /.flatpak-info is a few hundred bytes

// Parent id (field 4) and flags (field 9) of a /proc/<pid>/stat text, counted after the last
// ")" so that a name with spaces or parentheses cannot shift them.
struct StatFields {
  uint32_t ppid = 0;
  uint64_t flags = 0;
};
// After the ")" the words are state, ppid, pgrp, session, tty_nr, tpgid and flags, so words[1] is
// field 4 and words[6] is field 9. For example, "12 (a b) S 1 12 12 0 -1 4194560" gives ppid 1 and
// flags 4194560.
std::optional<StatFields> parse_stat_fields(std::string_view stat) {
  size_t close = stat.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  auto words = split_words(stat.substr(close + 1));
  if (words.size() < 7) return std::nullopt;
  auto ppid = to_u64(words[1]);
  auto flags = to_u64(words[6]);
  if (!ppid || *ppid > UINT32_MAX || !flags) return std::nullopt;
  return StatFields{static_cast<uint32_t>(*ppid), *flags};
}

// At most `limit` bytes of a process's file: a process chooses what its own root holds.
bool read_limited(const sysinfo::ProcFs& proc, const std::string& path, std::string& out,
                  size_t limit) {
  // The file is opened relative to the proc directory's descriptor. O_NONBLOCK keeps a FIFO placed
  // at that path from blocking the open.
  out.clear();
  int fd = ::openat(proc.fd(), path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  char buf[4096];
  bool ok = true;
  while (out.size() < limit) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // Reaching `limit` counts as failure, so a file of `limit` bytes or more is rejected, not cut
  // short.
  return ok && out.size() < limit;
}

std::vector<ProcessFacts> read_facts(const sysinfo::ProcFs& proc) {
  std::vector<ProcessFacts> facts;
  std::string buffer;
  for (const auto& pid : proc.pids()) {
    auto id = to_u64(pid);
    // A pid name that is not a number within 32 bits is skipped. A process whose stat cannot be
    // read or parsed keeps ppid 0, which ends its ancestor walk at once.
    if (!id || *id > UINT32_MAX) continue;
    ProcessFacts process;
    process.pid = static_cast<uint32_t>(*id);
    if (proc.read(pid, "stat", buffer)) {
      if (auto stat = parse_stat_fields(buffer)) {
        process.ppid = stat->ppid;
        // Kernel threads live in the root group and in no app.
        if (stat->flags & kKernelThread) {
          facts.push_back(std::move(process));
          continue;
        }
      }
    }
    if (proc.read(pid, "cgroup", buffer)) {
      if (auto place = parse_cgroup(buffer)) process.unit = classify(*place);
    }
    // The Flatpak file is read only when the cgroup named no app, since rule 1 wins anyway. It is
    // read through the process's own root and is dropped unless it is under kInfoLimit bytes and
    // valid UTF-8.
    if (process.unit.role != UnitRole::App &&
        read_limited(proc, pid + "/root/.flatpak-info", buffer, kInfoLimit) &&
        is_valid_utf8(buffer)) {
      process.flatpak_id = parse_flatpak_info(buffer);
    }
    facts.push_back(std::move(process));
  }
  return facts;
}

std::optional<uint32_t> uid_of(const sysinfo::ProcFs& proc, uint32_t pid) {
  std::string status;
  if (!proc.read(std::to_string(pid), "status", status)) return std::nullopt;
  for (auto line : split_lines(status)) {
    // The first number on the Uid: line is the real uid.
    if (!line.starts_with("Uid:")) continue;
    auto words = split_words(line.substr(4));
    if (words.empty()) return std::nullopt;
    auto uid = to_u64(words[0]);
    if (!uid || *uid > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(*uid);
  }
  return std::nullopt;
}

std::string without_deleted(std::string path) {
  constexpr std::string_view kDeleted = " (deleted)";
  // A readlink of /proc/<pid>/exe ends in " (deleted)" once the executable is unlinked; cutting
  // the suffix lets the path still match file names and Exec programs.
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

std::string_view file_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

constexpr size_t kRootsTried = 4;  // the processes of an app asked for their executable

// The desktop entry of an app: by its id (or the id's second reading), then by its first
// processes' executables and names as ids, then by the program of the entries' Exec lines.
const DesktopEntry* find_entry(const DesktopFiles& files, const sysinfo::ProcFs& proc,
                               AppGroup& group) {
  // Order of search: the app id, then the fallback id, then for each of the first kRootsTried
  // roots the executable's file name and its comm as ids, and only after all of those the full
  // executable paths against Exec programs. A fallback match rewrites the group's id, so the
  // record carries the id that found the entry.
  if (auto* entry = files.by_id(group.app.id)) return entry;
  if (!group.app.fallback_id.empty()) {
    if (auto* entry = files.by_id(group.app.fallback_id)) {
      group.app.id = group.app.fallback_id;
      return entry;
    }
  }
  std::vector<std::string> exes;
  std::string comm;
  for (size_t i = 0; i < group.roots.size() && i < kRootsTried; ++i) {
    auto pid = std::to_string(group.roots[i]);
    if (auto exe = sysinfo::read_link_at(proc.fd(), (pid + "/exe").c_str())) {
      exes.push_back(without_deleted(*exe));
      if (auto* entry = files.by_id(file_name(exes.back()))) return entry;
    }
    // comm is the kernel's short task name, truncated to 15 bytes, so it can match only short ids.
    if (proc.read(pid, "comm", comm)) {
      auto name = trim(comm);
      if (!name.empty()) {
        if (auto* entry = files.by_id(name)) return entry;
      }
    }
  }
  for (const auto& exe : exes) {
    if (auto* entry = files.by_exec(exe)) return entry;
  }
  return nullptr;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

const char* kind_text(AppKind kind) {
  switch (kind) {
    case AppKind::Flatpak:
      return "flatpak";
    case AppKind::Snap:
      return "snap";
    case AppKind::Desktop:
      break;
  }
  return "desktop";
}

}  // namespace

std::optional<std::string> parse_flatpak_info(std::string_view text) {
  auto keys = key_file_group(text, "Application");
  auto it = keys.find("name");
  if (it == keys.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

std::optional<std::string> home_of(std::string_view passwd_text, uint32_t uid) {
  for (auto line : split_lines(passwd_text)) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    // At most seven colon fields are split. A line with fewer than six is skipped, and a uid field
    // that does not parse never matches. The first line for the uid decides: a relative or empty
    // home answers nothing, and later lines are not read.
    while (fields.size() < 7) {
      size_t colon = line.find(':', start);
      fields.push_back(line.substr(start, colon == std::string_view::npos ? colon : colon - start));
      if (colon == std::string_view::npos) break;
      start = colon + 1;
    }
    if (fields.size() < 6 || to_u64(fields[2]) != uid) continue;
    if (fields[5].empty() || fields[5].front() != '/') return std::nullopt;
    return std::string(fields[5]);
  }
  return std::nullopt;
}

ProcessGroups read_process_groups(const SysRoot& root) {
  sysinfo::ProcFs proc(root);
  auto grouping = group_processes(read_facts(proc));

  std::string passwd = root.read_bytes("/etc/passwd").value_or("");
  std::map<uint32_t, std::string> homes;
  // Results are cached per uid, failures too (as empty), so /etc/passwd is scanned once per user;
  // no uid gives an empty home.
  auto home = [&](std::optional<uint32_t> uid) -> std::string {
    if (!uid) return {};
    auto [it, added] = homes.emplace(*uid, std::string());
    if (added) it->second = home_of(passwd, *uid).value_or("");
    return it->second;
  };

  ProcessGroups groups;
  for (auto& group : grouping.apps) {
    // Without a user from the cgroup, the uid of the group's lowest pid is used. Without a home,
    // only the shared data directories are searched.
    auto user = group.user ? group.user : uid_of(proc, group.pids.front());
    auto user_home = home(user);
    std::vector<std::string> homes_searched;
    if (!user_home.empty()) homes_searched.push_back(user_home);
    auto files = DesktopFiles::load(root, data_dirs_for(homes_searched));
    AppRecord record;
    const DesktopEntry* entry = find_entry(files, proc, group);
    record.id = group.app.id;
    record.name = entry != nullptr && !entry->name.empty() ? entry->name : group.app.id;
    if (entry != nullptr) record.icon = entry->icon;
    record.kind = group.app.kind;
    record.pids = std::move(group.pids);
    groups.apps.push_back(std::move(record));
  }
  // Names are compared after lowering ASCII letters, with ties broken by id. For example, "anki"
  // sorts before "Zoom", while raw bytes would put "Zoom" first.
  std::stable_sort(groups.apps.begin(), groups.apps.end(), [](const auto& a, const auto& b) {
    auto left = lower_ascii(a.name);
    auto right = lower_ascii(b.name);
    return left != right ? left < right : a.id < b.id;
  });

  for (auto& group : grouping.services) {
    ServiceRecord record;
    // A user service's folders begin with its user's ~/.config/systemd/user only when that home is
    // known.
    auto dirs = group.user_scope ? user_unit_dirs(home(group.user)) : system_unit_dirs();
    record.description = unit_description(root, dirs, group.unit);
    record.unit = std::move(group.unit);
    record.user_scope = group.user_scope;
    record.pids = std::move(group.pids);
    groups.services.push_back(std::move(record));
  }
  groups.other = std::move(grouping.other);
  return groups;
}

Json to_json(const ProcessGroups& groups) {
  Json apps = Json::array();
  for (const auto& app : groups.apps) {
    // Unit names are bytes that "\xNN" escapes may make anything: the texts are mended here.
    apps.push_back({{"id", replace_invalid_utf8(app.id)},
                    {"name", replace_invalid_utf8(app.name)},
                    {"icon", app.icon ? Json(replace_invalid_utf8(*app.icon)) : Json(nullptr)},
                    {"kind", kind_text(app.kind)},
                    {"pids", app.pids}});
  }
  Json services = Json::array();
  for (const auto& service : groups.services) {
    services.push_back({{"unit", replace_invalid_utf8(service.unit)},
                        {"description", or_null(service.description)},
                        {"scope", service.user_scope ? "user" : "system"},
                        {"pids", service.pids}});
  }
  return Json{
      {"apps", std::move(apps)}, {"services", std::move(services)}, {"other", groups.other}};
}

}  // namespace qv::groups
