// The fixture machine desktop-gnome-apps: a GNOME session with a text editor and a browser
// launched from the desktop, a terminal with a shell and its children, a Flatpak app, a snap,
// system and user services, kernel threads and two processes with odd cgroup files. Every
// process lands in exactly one app, service or the rest, named from the machine's desktop and
// unit files.
#include <gtest/gtest.h>

#include <set>

#include "test_support.hpp"

namespace {

const auto kMachine = qvtest::fixture("desktop-gnome-apps");

TEST(GnomeApps, GroupsEveryProcessByAppServiceOrNeither) {
  auto reply = qvtest::call("get_process_groups", qv::Json::object(), kMachine);
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  const auto& groups = reply.value;

  // id, name, icon, kind, pids; sorted by name
  const qv::Json apps = qv::Json::parse(R"([
    {"id": "org.gnome.Calculator", "name": "Calculator", "icon": "org.gnome.Calculator",
     "kind": "flatpak", "pids": [3001, 3002, 3004, 3100]},
    {"id": "org.gnome.Console", "name": "Console", "icon": "org.gnome.Console",
     "kind": "desktop", "pids": [2300, 2310, 2350, 2351]},
    {"id": "firefox-esr", "name": "Firefox ESR", "icon": "firefox-esr",
     "kind": "desktop", "pids": [2101, 2140, 2188]},
    {"id": "org.gnome.TextEditor", "name": "Text Editor", "icon": "org.gnome.TextEditor",
     "kind": "desktop", "pids": [2044]},
    {"id": "vlc_vlc", "name": "VLC media player", "icon": "vlc", "kind": "snap", "pids": [3200]}
  ])");
  // 3100 joins the Calculator by its /.flatpak-info; 2310-2351 join the Console as the
  // descendants of kgx (2300) in the scope it made for its shell; the Console's entry is in
  // alice's ~/.local/share, the Calculator's a link in Flatpak's exports.
  EXPECT_EQ(groups["apps"], apps);

  const qv::Json services = qv::Json::parse(R"json([
    {"unit": "cron.service", "description": "Regular background program processing daemon",
     "scope": "system", "pids": [512]},
    {"unit": "dbus.service", "description": "D-Bus System Message Bus", "scope": "system",
     "pids": [530]},
    {"unit": "getty@tty1.service", "description": "Getty on tty1", "scope": "system",
     "pids": [601]},
    {"unit": "org.gnome.Shell@wayland.service", "description": "GNOME Shell on wayland",
     "scope": "user", "pids": [1150]},
    {"unit": "pipewire.service", "description": "PipeWire Multimedia Service", "scope": "user",
     "pids": [1120]},
    {"unit": "snapd.service", "description": "Snap Daemon", "scope": "system", "pids": [640]},
    {"unit": "systemd-journald.service", "description": "Journal Service", "scope": "system",
     "pids": [380]},
    {"unit": "tracker-miner-fs-3.service",
     "description": "Tracker file system miner (only ~/Documents)", "scope": "user",
     "pids": [1180]
},
    {"unit": "wireplumber.service", "description": null, "scope": "user", "pids": [1121]},
    {"unit": "xdg-desktop-portal.service", "description": "Portal service", "scope": "user",
     "pids": [1190]}
  ])json");
  // getty@tty1 from its template getty@.service (%I filled in); tracker from alice's own copy
  // in ~/.config/systemd/user; wireplumber has no unit file.
  EXPECT_EQ(groups["services"], services);

// init, the kernel threads, the session's scope, the user manager, and the two processes
// whose cgroup file is missing (4000) or says nothing (4001).
EXPECT_EQ(groups["other"], qv::Json::parse("[1, 2, 58, 1010, 1100, 4000, 4001]"));

// Every process of the table exactly once.
auto table = qvtest::call("get_processes", qv::Json::object(), kMachine);
ASSERT_TRUE(table.ok);
std::multiset<uint64_t> rows, grouped;
for (const auto& row : table.value) rows.insert(std::stoull(row["pid"].get<std::string>()));
for (const char* part : {"apps", "services"}) {
  for (const auto& group : groups[part]) {
    for (const auto& pid : group["pids"]) grouped.insert(pid.get<uint64_t>());
  }
}
for (const auto& pid : groups["other"]) grouped.insert(pid.get<uint64_t>());
EXPECT_EQ(grouped, rows);
}

TEST(GnomeApps, AMachineWithoutProcessesAnswersEmptyGroups) {
  qvtest::ScratchDir empty;
  auto reply = qvtest::call("get_process_groups", qv::Json::object(), empty.path);
  ASSERT_TRUE(reply.ok) << reply.value.dump();
  EXPECT_EQ(reply.value, qv::Json::parse(R"({"apps": [], "services": [], "other": []})"));
}

}  // namespace
