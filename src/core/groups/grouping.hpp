#pragma once
// Which app, service or neither each process of an instant belongs to: the pure rules, on what
// was read of each process.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "groups/units.hpp"

namespace qv::groups {

// What was read of one process.
struct ProcessFacts {
  uint32_t pid = 0;
  uint32_t ppid = 0;
  UnitClass unit;                         // from its cgroup; role None when it names nothing
  std::optional<std::string> flatpak_id;  // from its /.flatpak-info
};

struct AppGroup {
  AppUnit app;                   // the id (and kind, fallback id) of its lowest process
  std::optional<uint32_t> user;  // the user whose manager runs it, when the cgroup says
  std::vector<uint32_t> pids;    // ascending
  std::vector<uint32_t> roots;   // its processes whose parent is not in it, ascending
};

struct ServiceGroup {
  std::string unit;
  bool user_scope = false;
  std::optional<uint32_t> user;  // the user manager's user (user scope)
  std::vector<uint32_t> pids;    // ascending
};

struct Grouping {
  std::vector<AppGroup> apps;          // in the order of their lowest pid
  std::vector<ServiceGroup> services;  // by unit, then system before user
  std::vector<uint32_t> other;         // ascending
};

// Each process lands in exactly one place, first rule that holds:
//   1. its unit (or an enclosing slice) names an app;
//   2. its /.flatpak-info names a Flatpak app;
//   3. its unit is a system or user service;
//   4. its nearest ancestor that rules 1 or 2 place in an app gives it that app (a shell a
//      terminal moved to a scope of its own, a child of a launcher that made no scope);
//   5. other.
// Processes of one app id are one group, whatever their units.
Grouping group_processes(std::vector<ProcessFacts> processes);

}  // namespace qv::groups
