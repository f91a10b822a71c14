// The cgroup file and unit names: which unit a process runs in, and what that unit names.
#include "groups/units.hpp"

#include <gtest/gtest.h>

namespace {

using qv::groups::AppKind;
using qv::groups::UnitRole;

TEST(ParseCgroup, TakesTheUnifiedLineWhenItNamesAUnitElseTheSystemdOne) {
  struct Case {
    const char* text;
    const char* unit;  // nullptr: no unit
    size_t depth;      // components up to the unit
  };
  const Case cases[] = {
      {"0::/system.slice/cron.service\n", "cron.service", 2},
      // an unescaped sub-group below a delegated unit still belongs to the unit
      {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-foo-12.scope/sub\n",
       "app-gnome-foo-12.scope", 5},
      // hybrid: the unified hierarchy is empty, the named one tells
      {"12:pids:/user.slice\n1:name=systemd:/user.slice/user-1000.slice/session-2.scope\n0::/\n",
       "session-2.scope", 3},
      // both name units: the unified line wins wherever it stands
      {"1:name=systemd:/system.slice/old.service\n0::/system.slice/cron.service\n", "cron.service",
       2},
      {"0::/init.scope\n", "init.scope", 1},
      {"0::/\n", nullptr, 0},
      {"0::/user.slice/user-1000.slice\n", nullptr, 0},            // slices only
      {"5:cpu,cpuacct:/system.slice/cron.service\n", nullptr, 0},  // a v1 controller: not systemd's
      {"", nullptr, 0},
      {"garbage without colons\n::\n", nullptr, 0},
      {"0::/system.slice/a:b.service\r\n", "a:b.service", 2},  // a colon inside the path
  };
  for (const auto& c : cases) {
    auto place = qv::groups::parse_cgroup(c.text);
    if (c.unit == nullptr) {
      EXPECT_FALSE(place) << c.text;
      continue;
    }
    ASSERT_TRUE(place) << c.text;
    EXPECT_EQ(place->unit, c.unit) << c.text;
    EXPECT_EQ(place->path.size(), c.depth) << c.text;
  }
}

TEST(UnescapeUnit, UndoesHexEscapesOnly) {
  EXPECT_EQ(qv::groups::unescape_unit("firefox\\x2desr"), "firefox-esr");
  EXPECT_EQ(qv::groups::unescape_unit("a\\x2Fb\\x20c"), "a/b c");
  EXPECT_EQ(qv::groups::unescape_unit("a\\x2"), "a\\x2");        // cut short
  EXPECT_EQ(qv::groups::unescape_unit("a\\xzz-b"), "a\\xzz-b");  // not hex
  EXPECT_EQ(qv::groups::unescape_unit("plain-name"), "plain-name");
}

TEST(AppOfUnit, ReadsTheDesktopsNamingRules) {
  struct Case {
    const char* unit;
    const char* id;  // nullptr: no app
    AppKind kind;
    const char* fallback;
  };
  const Case cases[] = {
      // launcher, reverse-DNS id, random
      {"app-gnome-org.gnome.TextEditor-2044.scope", "org.gnome.TextEditor", AppKind::Desktop, ""},
      // the id's own dashes escaped; the launcher's not
      {"app-gnome-firefox\\x2desr-2101.scope", "firefox-esr", AppKind::Desktop, ""},
      {"app-gnome-xdg\\x2duser\\x2ddirs-1776.scope", "xdg-user-dirs", AppKind::Desktop, ""},
      // no launcher
      {"app-org.gnome.Console-12.scope", "org.gnome.Console", AppKind::Desktop, ""},
      // an unknown launcher before a reverse-DNS id
      {"app-niri2-org.foo.Bar-99.scope", "org.foo.Bar", AppKind::Desktop, ""},
      // a launcher that did not escape: the whole is the id, the rest a second reading
      {"app-firefox-esr-12.scope", "firefox-esr", AppKind::Desktop, "esr"},
      {"app-mylauncher-foo-bar-7.scope", "mylauncher-foo-bar", AppKind::Desktop, "foo-bar"},
      // services: "@random" is optional
      {"app-org.kde.konsole@a1b2c3.service", "org.kde.konsole", AppKind::Desktop, ""},
      {"app-kde-org.kde.dolphin.service", "org.kde.dolphin", AppKind::Desktop, ""},
      {"app-gnome-org.gnome.Evolution\\x2dalarm\\x2dnotify@autostart.service",
       "org.gnome.Evolution-alarm-notify", AppKind::Desktop, ""},
      // Flatpak: everything between its prefix and the number, dashes and all
      {"app-flatpak-org.gnome.Calculator-3001.scope", "org.gnome.Calculator", AppKind::Flatpak, ""},
      {"app-flatpak-com.example.my-app-3001.scope", "com.example.my-app", AppKind::Flatpak, ""},
      // snap: <name>_<app>, the name of snapd's desktop file; the uuid after "-" or "."
      {"snap.vlc.vlc-0f4e9a3c-2b1d-4c6e-9f8a-7b6c5d4e3f2a.scope", "vlc_vlc", AppKind::Snap, ""},
      {"snap.gimp.gimp.0f4e9a3c-2b1d-4c6e-9f8a-7b6c5d4e3f2a.scope", "gimp_gimp", AppKind::Snap, ""},
      {"snap.code.url-handler-0f4e9a3c-2b1d-4c6e-9f8a-7b6c5d4e3f2a.scope", "code_url-handler",
       AppKind::Snap, ""},
      // a D-Bus activation's unit and slice
      {"dbus-:1.2-org.gnome.Nautilus@0.service", "org.gnome.Nautilus", AppKind::Desktop, ""},
      {"app-dbus\\x2d:1.2\\x2dorg.gnome.Nautilus.slice", "org.gnome.Nautilus", AppKind::Desktop,
       ""},
      {"app-org.gnome.Terminal.slice", "org.gnome.Terminal", AppKind::Desktop, ""},
      // not apps
      {"app.slice", nullptr, AppKind::Desktop, ""},
      {"app-12.scope", nullptr, AppKind::Desktop, ""},          // a random part and no id
      {"app-foo.scope", nullptr, AppKind::Desktop, ""},         // a scope without its random part
      {"app--12.scope", nullptr, AppKind::Desktop, ""},         // an empty field
      {"app-flatpak-12.scope", nullptr, AppKind::Desktop, ""},  // a launcher alone names no app
      {"app-gnome-12.scope", nullptr, AppKind::Desktop, ""},
      {"cron.service", nullptr, AppKind::Desktop, ""},
      {"snap.vlc.vlc.service", nullptr, AppKind::Desktop, ""},  // a snap's daemon is a service
      {"snap..scope", nullptr, AppKind::Desktop, ""},
      {"session-2.scope", nullptr, AppKind::Desktop, ""},
      {"app-gnome-foo-12.mount", nullptr, AppKind::Desktop, ""},
  };
  for (const auto& c : cases) {
    auto app = qv::groups::app_of_unit(c.unit);
    if (c.id == nullptr) {
      EXPECT_FALSE(app) << c.unit << " gave " << (app ? app->id : "");
      continue;
    }
    ASSERT_TRUE(app) << c.unit;
    EXPECT_EQ(app->id, c.id) << c.unit;
    EXPECT_EQ(app->kind, c.kind) << c.unit;
    EXPECT_EQ(app->fallback_id, c.fallback) << c.unit;
  }
}

TEST(Classify, TellsAppsSystemAndUserServicesAndTheRest) {
  const std::string user = "0::/user.slice/user-1000.slice/user@1000.service";
  struct Case {
    std::string cgroup;
    UnitRole role;
    const char* name;  // the app's id or the service's unit
  };
  const Case cases[] = {
      {"0::/system.slice/cron.service", UnitRole::SystemService, "cron.service"},
      {"0::/system.slice/system-getty.slice/getty@tty1.service", UnitRole::SystemService,
       "getty@tty1.service"},
      {user + "/session.slice/pipewire.service", UnitRole::UserService, "pipewire.service"},
      {user + "/background.slice/tracker-miner-fs-3.service", UnitRole::UserService,
       "tracker-miner-fs-3.service"},
      {user + "/app.slice/xdg-desktop-portal.service", UnitRole::UserService,
       "xdg-desktop-portal.service"},
      // an app's unit
      {user + "/app.slice/app-gnome-org.gnome.TextEditor-2044.scope", UnitRole::App,
       "org.gnome.TextEditor"},
      // a D-Bus started terminal's service and a shell it spawned, inside the app's slice
      {user + "/app.slice/app-org.gnome.Terminal.slice/gnome-terminal-server.service",
       UnitRole::App, "org.gnome.Terminal"},
      {user + "/app.slice/app-org.gnome.Terminal.slice/vte-spawn-1a2b.scope", UnitRole::App,
       "org.gnome.Terminal"},
      // the slice systemd makes for a template's instances names no app
      {user +
           "/app.slice/app-gnome\\x2dsession\\x2dmanager.slice/gnome-session-manager@gnome.service",
       UnitRole::UserService, "gnome-session-manager@gnome.service"},
      // neither
      {user + "/init.scope", UnitRole::None, ""},
      {user + "/app.slice/vte-spawn-1a2b.scope", UnitRole::None, ""},
      {"0::/user.slice/user-1000.slice/session-2.scope", UnitRole::None, ""},
      {"0::/init.scope", UnitRole::None, ""},
      {"0::/machine.slice/libpod-abc.scope", UnitRole::None, ""},
      {"0::/user.slice/user-1000.slice/user@1000.service", UnitRole::None, ""},
      {"0::/other.service", UnitRole::None, ""},  // a service outside system.slice
  };
  for (const auto& c : cases) {
    auto place = qv::groups::parse_cgroup(c.cgroup);
    ASSERT_TRUE(place) << c.cgroup;
    auto found = qv::groups::classify(*place);
    EXPECT_EQ(found.role, c.role) << c.cgroup;
    if (c.role == UnitRole::App) {
      EXPECT_EQ(found.app.id, c.name) << c.cgroup;
    }
    if (c.role == UnitRole::SystemService || c.role == UnitRole::UserService) {
      EXPECT_EQ(found.unit, c.name) << c.cgroup;
    }
    bool under_user = c.cgroup.starts_with(user + "/");
    EXPECT_EQ(found.user.has_value(), under_user) << c.cgroup;
    if (under_user && found.user) {
      EXPECT_EQ(*found.user, 1000u) << c.cgroup;
    }
  }
}

}  // namespace
