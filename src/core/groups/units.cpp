/*
 * Finds the systemd unit a process runs in from its /proc/<pid>/cgroup text, then classes that
 * unit as an app, a system service, a user service or nothing. parse_cgroup splits each line into
 * its id, controllers and path, and place_of_path cuts the path after its deepest service or
 * scope. classify first looks for a user@<uid>.service manager in the path. It then asks
 * app_of_unit about the unit and about each enclosing slice, nearest first, and falls back to the
 * service roles. app_of_unit strips each naming scheme's prefix and suffix and hands the rest to
 * desktop_app, which splits on raw dashes before unescaping. All functions are pure and share no
 * state.
 */
#include "groups/units.hpp"

#include <array>

#include "system/text.hpp"

namespace qv::groups {

namespace {

// Slices are never units here, so a path that ends in slices with no service or scope above them
// gives no place.
bool names_unit(std::string_view component) {
  return component.ends_with(".service") || component.ends_with(".scope");
}

// Splits on '/' and skips the empty components that leading, doubled or trailing slashes make. The
// loop runs while start <= size, so the text after the last slash is still visited.
// "/system.slice/cron.service/x" keeps two components, and its unit is "cron.service".
std::optional<UnitPlace> place_of_path(std::string_view path) {
  UnitPlace place;
  size_t unit_end = 0;  // components kept: up to the deepest unit
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view component = path.substr(start, slash - start);
    if (!component.empty()) {
      place.path.emplace_back(component);
      if (names_unit(component)) unit_end = place.path.size();
    }
    start = slash + 1;
  }
  // No component ends in .service or .scope, as for "0::/", so the line names no unit.
  if (unit_end == 0) return std::nullopt;
  place.path.resize(unit_end);
  place.unit = place.path.back();
  return place;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Splits on raw dashes only, so an escaped "\x2d" stays inside its field. Empty fields are kept:
// "a--b" gives "a", "" and "b", and desktop_app rejects any empty field.
std::vector<std::string_view> split_dashes(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t dash = text.find('-', start);
    // With npos as the count, substr takes the rest of the text.
    fields.push_back(text.substr(start, dash == std::string_view::npos ? dash : dash - start));
    if (dash == std::string_view::npos) return fields;
    start = dash + 1;
  }
}

// Unescapes fields [from, to) one by one and joins them with plain dashes. The result may hold
// dashes that separated fields in the unit name.
std::string join_unescaped(const std::vector<std::string_view>& fields, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (i > from) out += '-';
    out += unescape_unit(fields[i]);
  }
  return out;
}

// Launchers whose names come before the app id in the units they make.
constexpr std::array<std::string_view, 14> kLaunchers = {
    "gnome",  "kde",  "xfce",   "xfce4", "lxqt",     "mate", "cinnamon",
    "budgie", "sway", "cosmic", "niri",  "hyprland", "lxde", "systemd"};

bool is_launcher(std::string_view field) {
  for (auto name : kLaunchers) {
    if (field == name) return true;
  }
  return false;
}

// "dbus-:1.2-org.gnome.Nautilus" -> "org.gnome.Nautilus": the bus's activation prefix.
std::string without_bus_prefix(std::string id) {
  // "dbus-:" is six characters long, so the dash that ends the bus address is searched for after
  // it. With no such dash, or nothing after it, the id is kept whole.
  if (!id.starts_with("dbus-:")) return id;
  size_t dash = id.find('-', 6);
  if (dash == std::string::npos || dash + 1 >= id.size()) return id;
  return id.substr(dash + 1);
}

// "<launcher>-<AppID>" or "<AppID>", still escaped: the rules of app_of_unit.
std::optional<AppUnit> desktop_app(std::string_view body) {
  // Traces: "gnome-org.gnome.TextEditor" has a launcher first, so the id is
  // "org.gnome.TextEditor". In "foo-org.bar.Baz" the first field has no dot and the rest has one,
  // so the id is "org.bar.Baz". "firefox-esr" matches neither rule, so the id is "firefox-esr" and
  // the fallback is "esr".
  if (body.empty()) return std::nullopt;
  auto fields = split_dashes(body);
  for (auto field : fields) {
    if (field.empty()) return std::nullopt;
  }
  AppUnit app;
  if (fields.size() == 1) {
    app.id = without_bus_prefix(unescape_unit(fields[0]));
    // A launcher's name alone ("app-gnome-12.scope") names no app.
    if (is_launcher(app.id) || app.id == "flatpak") return std::nullopt;
    return app;
  }
  std::string rest = join_unescaped(fields, 1, fields.size());
  std::string first = unescape_unit(fields[0]);
  bool launcher = is_launcher(first) ||
                  (first.find('.') == std::string::npos && rest.find('.') != std::string::npos);
  if (launcher) {
    // The bus prefix is stripped only from the part after a launcher. The whole-name branch keeps
    // it as written.
    app.id = without_bus_prefix(rest);
  } else {
    app.id = join_unescaped(fields, 0, fields.size());
    app.fallback_id = rest;
  }
  return app;
}

// Checks the 8-4-4-4-12 layout: dashes at 8, 13, 18 and 23, and hex digits of either case
// everywhere else.
bool looks_like_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash_place ? text[i] != '-' : !is_hex(text[i])) return false;
  }
  return true;
}

// "snap.<name>.<app>-<uuid>.scope" (older snapd: ".<uuid>"): id "<name>_<app>".
std::optional<AppUnit> snap_app(std::string_view unit) {
  // Drops "snap." (5) and ".scope" (6). For "snap.vlc.vlc-<uuid>.scope", the name is "vlc" and the
  // app is "vlc-<uuid>".
  std::string_view body = unit.substr(5, unit.size() - 5 - 6);
  size_t dot = body.find('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view name = body.substr(0, dot);
  std::string_view app = body.substr(dot + 1);
  // Needing more than 37 characters leaves at least one character before the separator. The
  // character 37 from the end is that separator, a dash or a dot.
  if (app.size() > 37 && looks_like_uuid(app.substr(app.size() - 36))) {
    char before = app[app.size() - 37];
    if (before == '-' || before == '.') app.remove_suffix(37);
  }
  if (app.empty()) return std::nullopt;
  return AppUnit{AppKind::Snap, std::string(name) + "_" + std::string(app), {}};
}

// The template prefix of an instance unit, still escaped: "gnome\x2dsession\x2dmanager" for
// "gnome-session-manager@gnome.service" (a dash of the unit's own name is escaped when the
// name becomes a slice's).
std::string template_slice_body(std::string_view unit) {
  // An empty result means the unit is no instance, and it turns off the template-slice skip in
  // classify.
  size_t at = unit.find('@');
  if (at == std::string_view::npos) return {};
  std::string body;
  for (char c : unit.substr(0, at)) {
    if (c == '-') {
      body += "\\x2d";
    } else {
      body += c;
    }
  }
  return body;
}

}  // namespace

// The check i + 3 < size needs all four characters, so a cut-off "\x2" at the end is copied as
// written. For "\x2d", 2*16 + 13 gives 45, the byte of '-'.
std::string unescape_unit(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && is_hex(text[i + 2]) &&
        is_hex(text[i + 3])) {
      out += static_cast<char>(hex_value(text[i + 2]) * 16 + hex_value(text[i + 3]));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Lines with fewer than two colons are skipped. The path is everything after the second colon. A
// unified line that names a unit is returned at once, even when it comes after a name=systemd
// line. Otherwise the first name=systemd line whose path names a unit is kept, because a line that
// names none leaves named_systemd empty.
std::optional<UnitPlace> parse_cgroup(std::string_view cgroup_text) {
  std::optional<UnitPlace> named_systemd;
  for (auto line : split_lines(cgroup_text)) {
    size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    std::string_view id = line.substr(0, first);
    std::string_view controllers = line.substr(first + 1, second - first - 1);
    std::string_view path = line.substr(second + 1);
    if (id == "0" && controllers.empty()) {
      if (auto place = place_of_path(path)) return place;
    } else if (controllers == "name=systemd" && !named_systemd) {
      named_systemd = place_of_path(path);
    }
  }
  return named_systemd;
}

std::optional<AppUnit> app_of_unit(std::string_view unit) {
  if (unit.starts_with("snap.") && unit.ends_with(".scope")) return snap_app(unit);
  // D-Bus activated service: drops ".service" (8 characters) and any "@" instance, then unescapes
  // and removes the bus prefix. If the prefix is still there, or the id is empty, nothing is
  // returned.
  if (unit.starts_with("dbus-:") && unit.ends_with(".service")) {
    std::string_view name = unit.substr(0, unit.size() - 8);
    name = name.substr(0, name.find('@'));
    auto id = without_bus_prefix(unescape_unit(name));
    if (id.starts_with("dbus-:") || id.empty()) return std::nullopt;
    return AppUnit{AppKind::Desktop, id, {}};
  }
  if (!unit.starts_with("app-")) return std::nullopt;
  std::string_view body = unit.substr(4);
  if (body.ends_with(".scope")) {
    body.remove_suffix(6);
    size_t dash = body.rfind('-');  // the random part, required
    if (dash == std::string_view::npos || dash + 1 == body.size()) return std::nullopt;
    body = body.substr(0, dash);
    // "flatpak-" is 8 characters; asking for more keeps an empty id out. The rest is unescaped
    // whole, with no launcher split. A bare "flatpak" body goes on to desktop_app, which rejects
    // it.
    if (body.starts_with("flatpak-") && body.size() > 8) {
      return AppUnit{AppKind::Flatpak, unescape_unit(body.substr(8)), {}};
    }
  } else if (body.ends_with(".service")) {
    body.remove_suffix(8);
    // A service with no '@' keeps its whole body, since find gives npos.
    body = body.substr(0, body.find('@'));
  } else if (body.ends_with(".slice")) {
    // A slice has no random part to remove.
    body.remove_suffix(6);
  } else {
    return std::nullopt;
  }
  return desktop_app(body);
}

// The manager search stops before the last component, so the unit is never its own manager.
UnitClass classify(const UnitPlace& place) {
  UnitClass result;
  if (place.path.empty()) return result;
  size_t manager = place.path.size();  // the index of user@<uid>.service, if any
  for (size_t i = 0; i + 1 < place.path.size(); ++i) {
    std::string_view component = place.path[i];
    if (component.starts_with("user@") && component.ends_with(".service")) {
      manager = i;
      auto uid = to_u64(component.substr(5, component.size() - 5 - 8));
      if (uid && *uid <= UINT32_MAX) result.user = static_cast<uint32_t>(*uid);
      break;
    }
  }
  if (auto app = app_of_unit(place.unit)) {
    result.role = UnitRole::App;
    result.app = std::move(*app);
    return result;
  }
  // An enclosing app slice, from the nearest out; the slice systemd makes by itself for the
  // instances of a template ("app-gnome\x2dsession\x2dmanager.slice") names no app.
  std::string template_slice = template_slice_body(place.unit);
  // Starts at the component just inside the unit and walks out to the root. In [..., app.slice,
  // app-org.gnome.Terminal.slice, vte-spawn-1.scope], the Terminal slice is tried first and names
  // org.gnome.Terminal. app.slice does not start with "app-", so it names nothing.
  for (size_t i = place.path.size() - 1; i-- > 0;) {
    const auto& component = place.path[i];
    if (!component.ends_with(".slice")) continue;
    std::string_view body = std::string_view(component).substr(0, component.size() - 6);
    if (body.starts_with("app-") && !template_slice.empty() && body.substr(4) == template_slice) {
      continue;
    }
    if (auto app = app_of_unit(component)) {
      result.role = UnitRole::App;
      result.app = std::move(*app);
      return result;
    }
  }
  // A scope that names no app ends as None, wherever it sits.
  if (!place.unit.ends_with(".service")) return result;
  // The user-manager test comes first, so a service under user@<uid>.service is a user service.
  // user has already been filled for every role.
  if (manager < place.path.size()) {
    result.role = UnitRole::UserService;
    result.unit = place.unit;
    return result;
  }
  // Only services under the top-level system.slice are system services. Other services outside a
  // user manager stay None.
  if (place.path.size() >= 2 && place.path[0] == "system.slice") {
    result.role = UnitRole::SystemService;
    result.unit = place.unit;
  }
  return result;
}

}  // namespace qv::groups
