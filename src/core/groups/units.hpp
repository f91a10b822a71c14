#pragma once
// Which systemd unit a process runs in, and what that unit says about it: an app the desktop
// launched, a system or user service, or nothing. Pure functions on the text of
// /proc/<pid>/cgroup and on unit names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::groups {

// Where a process sits in systemd's tree: the path's components up to and including the deepest
// unit (a component ending in ".service" or ".scope"), and that unit.
struct UnitPlace {
  std::vector<std::string> path;  // "user.slice", "user-1000.slice", "user@1000.service", ...
  std::string unit;               // the last component of `path`
};

// The unit of a /proc/<pid>/cgroup text. Two layouts:
//   0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Calculator-2.scope
//   1:name=systemd:/system.slice/cron.service
// The unified line ("0::") is taken when it names a unit, else the "name=systemd" line (hybrid
// machines keep the unified hierarchy empty: "0::/"). Nothing when neither names a unit.
std::optional<UnitPlace> parse_cgroup(std::string_view cgroup_text);

// systemd's unit-name escaping undone: every "\xNN" becomes the byte NN ("firefox\x2desr" is
// "firefox-esr"); anything else is kept as written.
std::string unescape_unit(std::string_view text);

enum class AppKind { Desktop, Flatpak, Snap };

// An app named by a unit. `fallback_id` is a second reading of an ambiguous name (see
// app_of_unit), tried when no desktop file has `id`.
struct AppUnit {
  AppKind kind = AppKind::Desktop;
  std::string id;
  std::string fallback_id;
};

// The app a unit name names, or nothing:
//   app[-<launcher>]-<AppID>-<RANDOM>.scope     app-gnome-org.gnome.TextEditor-2044.scope
//   app[-<launcher>]-<AppID>[@<RANDOM>].service  app-org.kde.konsole@a1b2.service
//   app-flatpak-<AppID>-<N>.scope                app-flatpak-org.gnome.Calculator-3001.scope
//   snap.<name>.<app>-<uuid>.scope               snap.vlc.vlc-0f4e…-….scope (id "vlc_vlc", the
//                                                name of snapd's desktop file)
//   app-<AppID>.slice                            a slice that groups an app's units
//
// The dashes: an app id's own dashes are escaped by the launchers that follow systemd's rules
// ("app-gnome-firefox\x2desr-2101.scope"), so only unescaped dashes separate the launcher, the id
// and the random part. The random part is the last unescaped-dash field of a scope and what
// follows "@" in a service. What is left is "<launcher>-<AppID>" or "<AppID>":
//   - one field: the id ("app-org.gnome.Console-12.scope");
//   - the first field is a known launcher (gnome, kde, xfce, ...), or it has no dot while the
//     rest has one (a reverse-DNS id after an unknown launcher): the rest is the id;
//   - otherwise the whole is the id, with its dashes ("app-firefox-esr-12.scope": "firefox-esr",
//     from a launcher that did not escape), and the rest after the first field is the fallback.
// A D-Bus activation's "dbus-:1.2-" before the id is dropped ("app-dbus\x2d:1.2\x2dorg.gnome.
// Nautilus.slice" is org.gnome.Nautilus).
std::optional<AppUnit> app_of_unit(std::string_view unit);

// How a place classes a process.
enum class UnitRole { None, App, SystemService, UserService };
struct UnitClass {
  UnitRole role = UnitRole::None;
  AppUnit app;       // App
  std::string unit;  // the service's unit (SystemService, UserService)
  // The user whose manager runs the unit ("user@1000.service" in the path), for every role.
  std::optional<uint32_t> user;
};

// An app when the unit or one of its enclosing slices names one (a D-Bus activated app's
// service or a terminal's spawn scope inside "app-org.gnome.Terminal.slice"); else a system
// service for a ".service" under system.slice, a user service for a ".service" under a user
// manager (user@<uid>.service); else none (init.scope, session-2.scope, ...).
UnitClass classify(const UnitPlace& place);

}  // namespace qv::groups
