/*
 * Places each process of one reading in an app group, a service group or the rest. Processes are
 * sorted by pid first, so each group's pid and root lists come out ascending and apps are created
 * in the order of their lowest pid. App groups are keyed by id, so one app spread over several
 * units is merged. A first pass places every process by its own app, its service unit or its
 * nearest ancestor with an app; a second pass picks each app's roots.
 */
#include "groups/grouping.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace qv::groups {

namespace {

// The app a process's own files give it (rules 1 and 2).
std::optional<AppUnit> own_app(const ProcessFacts& facts) {
  if (facts.unit.role == UnitRole::App) return facts.unit.app;
  if (facts.flatpak_id) return AppUnit{AppKind::Flatpak, *facts.flatpak_id, {}};
  return std::nullopt;
}

constexpr int kMaxAncestors = 256;  // a parent loop in a torn reading cannot hold the walk

}  // namespace

Grouping group_processes(std::vector<ProcessFacts> processes) {
  std::sort(processes.begin(), processes.end(),
            [](const auto& a, const auto& b) { return a.pid < b.pid; });
  std::unordered_map<uint32_t, size_t> index;
  for (size_t i = 0; i < processes.size(); ++i) index.emplace(processes[i].pid, i);

  std::vector<std::optional<AppUnit>> own(processes.size());
  for (size_t i = 0; i < processes.size(); ++i) own[i] = own_app(processes[i]);

  Grouping grouping;
  std::map<std::string, size_t> app_index;  // by id
  std::map<std::pair<std::string, bool>, ServiceGroup> services;
  std::vector<size_t> app_of(processes.size(), SIZE_MAX);

  // The first process of an id creates its group and fixes its AppUnit; later processes add their
  // pid and fill the user only while it is still unknown.
  auto join_app = [&](size_t i, const AppUnit& app, std::optional<uint32_t> user) {
    auto [it, added] = app_index.emplace(app.id, grouping.apps.size());
    if (added) grouping.apps.push_back(AppGroup{app, user, {}, {}});
    auto& group = grouping.apps[it->second];
    if (!group.user) group.user = user;
    group.pids.push_back(processes[i].pid);
    app_of[i] = it->second;
  };

  for (size_t i = 0; i < processes.size(); ++i) {
    const auto& facts = processes[i];
    if (own[i]) {
      join_app(i, *own[i], facts.unit.user);
      continue;
    }
    if (facts.unit.role == UnitRole::SystemService || facts.unit.role == UnitRole::UserService) {
      bool user = facts.unit.role == UnitRole::UserService;
      // Keyed by unit and user flag, a system unit and a user unit of one name stay apart and come
      // out ordered by unit, with system (false) first.
      auto& group = services[{facts.unit.unit, user}];
      group.unit = facts.unit.unit;
      group.user_scope = user;
      if (!group.user) group.user = facts.unit.user;
      group.pids.push_back(facts.pid);
      continue;
    }
    // The nearest ancestor with an app of its own.
    uint32_t parent = facts.ppid;
    const ProcessFacts* found = nullptr;
    size_t found_index = 0;
    // The walk ends at pid 0, at a parent outside this reading, at a process that names itself,
    // after kMaxAncestors steps, or at the first ancestor with an app of its own. Ancestors in
    // services are passed through.
    for (int step = 0; step < kMaxAncestors && parent != 0 && parent != facts.pid; ++step) {
      auto it = index.find(parent);
      if (it == index.end()) break;
      if (own[it->second]) {
        found = &processes[it->second];
        found_index = it->second;
        break;
      }
      parent = processes[it->second].ppid;
    }
    if (found != nullptr) {
      // The group is offered the ancestor's user, not this process's user.
      join_app(i, *own[found_index], found->unit.user);
    } else {
      grouping.other.push_back(facts.pid);
    }
  }

  for (size_t i = 0; i < processes.size(); ++i) {
    if (app_of[i] == SIZE_MAX) continue;
    auto parent = index.find(processes[i].ppid);
    // For example, a terminal in app A whose shell was placed in A through its ancestor gives A
    // one root, because the shell's parent is in the same group.
    if (parent == index.end() || app_of[parent->second] != app_of[i]) {
      grouping.apps[app_of[i]].roots.push_back(processes[i].pid);
    }
  }
  for (auto& [key, group] : services) grouping.services.push_back(std::move(group));
  return grouping;
}

}  // namespace qv::groups
