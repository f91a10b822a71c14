// The rules that place each process: its own unit, its /.flatpak-info, its service, its nearest
// ancestor's app, or nothing; and the small parsers beside them.
#include "groups/grouping.hpp"

#include <gtest/gtest.h>

#include <map>

#include "groups/process_groups.hpp"
#include "groups/unit_files.hpp"

namespace {

using qv::groups::AppKind;
using qv::groups::ProcessFacts;
using qv::groups::UnitRole;

ProcessFacts app(uint32_t pid, uint32_t ppid, const char* id, AppKind kind = AppKind::Desktop) {
  ProcessFacts facts{pid, ppid, {}, {}};
  facts.unit.role = UnitRole::App;
  facts.unit.app = {kind, id, {}};
  facts.unit.user = 1000;
  return facts;
}

ProcessFacts service(uint32_t pid, uint32_t ppid, const char* unit, bool user) {
  ProcessFacts facts{pid, ppid, {}, {}};
  facts.unit.role = user ? UnitRole::UserService : UnitRole::SystemService;
  facts.unit.unit = unit;
  return facts;
}

ProcessFacts plain(uint32_t pid, uint32_t ppid) {
  return ProcessFacts{pid, ppid, {}, {}};
}

// Where each pid landed: "app:<id>", "system:<unit>", "user:<unit>" or "other".
std::map<uint32_t, std::string> places(const qv::groups::Grouping& grouping) {
  std::map<uint32_t, std::string> out;
  auto put = [&](uint32_t pid, const std::string& place) {
    EXPECT_TRUE(out.emplace(pid, place).second) << pid << " placed twice";
  };
  for (const auto& group : grouping.apps) {
    for (auto pid : group.pids) put(pid, "app:" + group.app.id);
  }
  for (const auto& group : grouping.services) {
    for (auto pid : group.pids) put(pid, (group.user_scope ? "user:" : "system:") + group.unit);
  }
  for (auto pid : grouping.other) put(pid, "other");
  return out;
}

TEST(GroupProcesses, PlacesEachProcessOnceByTheFirstRuleThatHolds) {
  auto flatpak_helper = plain(40, 1);
  flatpak_helper.flatpak_id = "org.example.Paint";
  auto flatpak_in_service = service(41, 1, "odd.service", true);
  flatpak_in_service.flatpak_id = "org.example.Paint";
  auto service_child_of_app = service(52, 20, "moved.service", true);

  std::vector<ProcessFacts> processes = {
      // given out of order: the result is by pid
      app(21, 20, "org.example.Editor"),
      plain(1, 0),
      service(10, 1, "cron.service", false),
      service(11, 1, "pipewire.service", true),
      service(12, 1, "cron.service", false),
      app(20, 11, "org.example.Editor"),
      // a terminal, its shell moved to a scope of its own, and the shell's children
      app(30, 11, "org.example.Term"),
      plain(31, 30),
      plain(32, 31),
      plain(33, 32),
      flatpak_helper,
      flatpak_in_service,
      // a child of a process that is gone: no ancestor to ask
      plain(60, 59),
      service_child_of_app,
      // a parent loop in a torn reading ends the walk
      plain(70, 71),
      plain(71, 70),
      // a process that is its own parent
      plain(80, 80),
  };
  auto grouping = qv::groups::group_processes(processes);
  const std::map<uint32_t, std::string> expected = {
      {1, "other"},
      {10, "system:cron.service"},
      {11, "user:pipewire.service"},
      {12, "system:cron.service"},
      {20, "app:org.example.Editor"},
      {21, "app:org.example.Editor"},
      {30, "app:org.example.Term"},
      {31, "app:org.example.Term"},  // the ancestor rule, one step
      {32, "app:org.example.Term"},  // and several
      {33, "app:org.example.Term"},
      {40, "app:org.example.Paint"},  // its /.flatpak-info
      {41, "app:org.example.Paint"},  // which comes before its service
      {52, "user:moved.service"},     // a service keeps its own, whoever started it
      {60, "other"},
      {70, "other"},
      {71, "other"},
      {80, "other"},
  };
  EXPECT_EQ(places(grouping), expected);

  // pids ascending, roots are the processes whose parent is outside the app
  ASSERT_EQ(grouping.apps.size(), 3u);
  EXPECT_EQ(grouping.apps[0].app.id, "org.example.Editor");
  EXPECT_EQ(grouping.apps[0].pids, (std::vector<uint32_t>{20, 21}));
  EXPECT_EQ(grouping.apps[0].roots, (std::vector<uint32_t>{20}));
  EXPECT_EQ(grouping.apps[1].roots, (std::vector<uint32_t>{30}));
  EXPECT_EQ(grouping.apps[2].app.kind, AppKind::Flatpak);
  EXPECT_EQ(grouping.apps[2].roots, (std::vector<uint32_t>{40, 41}));
  // services by unit, system before user
  ASSERT_EQ(grouping.services.size(), 4u);
  EXPECT_EQ(grouping.services[0].unit, "cron.service");
  EXPECT_EQ(grouping.services[0].pids, (std::vector<uint32_t>{10, 12}));
  EXPECT_EQ(grouping.services[1].unit, "moved.service");
  EXPECT_EQ(grouping.services[2].unit, "odd.service");
  EXPECT_EQ(grouping.services[3].unit, "pipewire.service");
}

TEST(SmallParsers, FlatpakInfoPasswdHomesAndUnitDescriptions) {
  EXPECT_EQ(qv::groups::parse_flatpak_info(
                "[Application]\nname=org.gnome.Calculator\nruntime=runtime/x\n[Instance]\n"),
            "org.gnome.Calculator");
  // a runtime's sandbox, or no name
  EXPECT_EQ(qv::groups::parse_flatpak_info("[Runtime]\nname=org.gnome.Platform\n"), std::nullopt);
  EXPECT_EQ(qv::groups::parse_flatpak_info("[Application]\nname=\n"), std::nullopt);
  EXPECT_EQ(qv::groups::parse_flatpak_info(""), std::nullopt);

  const char* passwd =
      "root:x:0:0:root:/root:/bin/bash\n"
      "broken line\n"
      "svc:x:101:101::relative:/bin/false\n"
      "ann:x:1000:1000:Ann,,,:/home/ann:/bin/bash\n"
      "dup:x:1000:1000::/home/dup:/bin/sh\n";
  EXPECT_EQ(qv::groups::home_of(passwd, 1000), "/home/ann");  // the first line wins
  EXPECT_EQ(qv::groups::home_of(passwd, 0), "/root");
  EXPECT_EQ(qv::groups::home_of(passwd, 101), std::nullopt);  // not an absolute path
  EXPECT_EQ(qv::groups::home_of(passwd, 5), std::nullopt);

  EXPECT_EQ(qv::groups::parse_unit_description(
                "[Unit]\nDescription=Regular background program processing daemon\n[Service]\n"),
            "Regular background program processing daemon");
  EXPECT_EQ(qv::groups::parse_unit_description("[Service]\nDescription=not here\n"), std::nullopt);
  EXPECT_EQ(qv::groups::parse_unit_description("[Unit]\nDescription=\n"), std::nullopt);

  struct Case {
    const char* description;
    const char* unit;
    const char* filled;
  };
  const Case cases[] = {
      {"Getty on %I", "getty@tty1.service", "Getty on tty1"},
      {"Mount %I", "mnt@media-my\\x2ddisk.service", "Mount media-my-disk"},
      {"%p for %i (%n, %N)", "a@b.service", "a for b (a@b.service, a@b)"},
      {"100%% sure %z", "x.service", "100% sure %z"},
      {"trailing %", "x.service", "trailing %"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::groups::fill_specifiers(c.description, c.unit), c.filled) << c.description;
  }
}

}  // namespace
