#pragma once
// The answer of get_process_groups: the processes of the instant by app (named and pictured by
// their desktop entries), by service (described by their unit files), and the rest.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "groups/units.hpp"
#include "system/json.hpp"
#include "system/sysroot.hpp"

namespace qv::groups {

struct AppRecord {
  std::string id;
  std::string name;                 // the desktop entry's Name, else the id
  std::optional<std::string> icon;  // the desktop entry's Icon
  AppKind kind = AppKind::Desktop;
  std::vector<uint32_t> pids;  // ascending
};

struct ServiceRecord {
  std::string unit;
  std::optional<std::string> description;  // the unit file's Description
  bool user_scope = false;                 // "user" (a user manager's) or "system"
  std::vector<uint32_t> pids;              // ascending
};

struct ProcessGroups {
  std::vector<AppRecord> apps;          // by name (ASCII case ignored), then id
  std::vector<ServiceRecord> services;  // by unit, then system before user
  std::vector<uint32_t> other;          // ascending
};

// Reads every process's cgroup (and, for those outside an app unit, its /.flatpak-info) under the
// root, groups them, and names the groups. A file that is missing, odd or unreadable puts its
// process in `other`; nothing here is an error.
ProcessGroups read_process_groups(const SysRoot& root);

// The id of a /.flatpak-info text ("name=" under [Application]); nothing when it names none.
std::optional<std::string> parse_flatpak_info(std::string_view text);

// The home folder of `uid` in an /etc/passwd text (field 6 of its first line); nothing when it
// has no line or an empty home.
std::optional<std::string> home_of(std::string_view passwd_text, uint32_t uid);

Json to_json(const ProcessGroups& groups);

}  // namespace qv::groups
