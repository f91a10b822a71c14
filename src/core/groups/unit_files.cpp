/*
 * Finds a systemd unit's Description by scanning whole unit folders into maps from .service file
 * name to description. These maps are kept in a process-wide cache keyed by real path and
 * rescanned when the folder's stamp changes. unit_description looks through the folders in the
 * given order, first for the unit's own name and then for its template, and expands the specifiers
 * of the text it finds. A mutex guards the cache, and the scanned folders are shared as const, so
 * lookups run after the lock is released.
 */
#include "groups/unit_files.hpp"

#include <map>
#include <memory>
#include <mutex>

#include "groups/dir_stamps.hpp"
#include "groups/key_file.hpp"
#include "groups/units.hpp"
#include "system/sysroot_links.hpp"

namespace qv::groups {

namespace {

// One unit folder as scanned: the description of each unit file in it (nothing for a file
// without one, such as a mask's link to /dev/null).
struct UnitFolder {
  DirStamp stamp;
  std::map<std::string, std::optional<std::string>, std::less<>> descriptions;
};

// Only names ending in .service that are not directories are read; a symbolic link is resolved
// with resolve_in_root before it is mapped to a real path. An unreadable file, or one without a
// Description, is stored as nothing, which still shadows the same name in later folders.
std::shared_ptr<const UnitFolder> scan_folder(const SysRoot& root, const std::string& dir) {
  auto folder = std::make_shared<UnitFolder>();
  auto real = root.path(dir);
  folder->stamp = stamp_of(real);
  if (!folder->stamp.present) return folder;
  for (const auto& entry : list_dir(real)) {
    if (entry.is_directory) continue;  // *.wants/, *.d/
    const auto& name = entry.name;
    if (!name.ends_with(".service")) continue;
    auto path = entry.is_link ? root.path(resolve_in_root(root, dir + "/" + name)) : real / name;
    auto text = read_text_file(path);
    folder->descriptions.emplace(name, text ? parse_unit_description(*text) : std::nullopt);
  }
  return folder;
}

std::mutex cache_mutex;
std::map<std::string, std::shared_ptr<const UnitFolder>> cache;

}  // namespace

std::optional<std::string> parse_unit_description(std::string_view text) {
  auto keys = key_file_group(text, "Unit");
  auto it = keys.find("Description");
  if (it == keys.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

std::string fill_specifiers(std::string_view description, std::string_view unit) {
  std::string_view name = unit.substr(0, unit.rfind('.'));
  size_t at = name.find('@');
  std::string_view prefix = name.substr(0, at);
  std::string_view instance =
      at == std::string_view::npos ? std::string_view() : name.substr(at + 1);
  std::string out;
  for (size_t i = 0; i < description.size(); ++i) {
    if (description[i] != '%' || i + 1 == description.size()) {
      out += description[i];
      continue;
    }
    char spec = description[++i];
    switch (spec) {
      case 'i':
        out += instance;
        break;
      case 'I':
        out += unescape_unit(instance);
        break;
      case 'n':
        out += unit;
        break;
      case 'N':
        out += name;
        break;
      case 'p':
        out += prefix;
        break;
      case 'P':
        out += unescape_unit(prefix);
        break;
      case '%':
        out += '%';
        break;
      default:
        out += '%';
        out += spec;
    }
  }
  return out;
}

std::vector<std::string> system_unit_dirs() {
  return {"/etc/systemd/system", "/run/systemd/system", "/usr/local/lib/systemd/system",
          "/usr/lib/systemd/system", "/lib/systemd/system"};
}

std::vector<std::string> user_unit_dirs(const std::string& home) {
  std::vector<std::string> dirs;
  if (!home.empty()) dirs.push_back(home + "/.config/systemd/user");
  for (const char* dir : {"/etc/systemd/user", "/run/systemd/user", "/usr/local/lib/systemd/user",
                          "/usr/lib/systemd/user"}) {
    dirs.emplace_back(dir);
  }
  return dirs;
}

std::optional<std::string> unit_description(const SysRoot& root,
                                            const std::vector<std::string>& unit_dirs,
                                            std::string_view unit) {
  std::vector<std::shared_ptr<const UnitFolder>> folders;
  {
    std::lock_guard lock(cache_mutex);
    for (const auto& dir : unit_dirs) {
      auto& cached = cache[root.path(dir).string()];
      // A folder is scanned when first asked for and again when its directory's presence or time
      // has changed; a folder that vanished is rescanned to an empty one.
      if (!cached || !stamps_current({cached->stamp})) cached = scan_folder(root, dir);
      folders.push_back(cached);
    }
  }
  std::string template_name;
  size_t at = unit.find('@');
  size_t dot = unit.rfind('.');
  if (at != std::string_view::npos && dot != std::string_view::npos && dot > at) {
    template_name = std::string(unit.substr(0, at + 1)) + std::string(unit.substr(unit.rfind('.')));
  }
  for (std::string_view wanted : {unit, std::string_view(template_name)}) {
    if (wanted.empty()) continue;
    for (const auto& folder : folders) {
      auto it = folder->descriptions.find(wanted);
      if (it == folder->descriptions.end()) continue;
      // The first folder holding the name decides, even when it holds no description: a mask or a
      // blank Description answers nothing, and later folders are not read.
      if (!it->second) return std::nullopt;
      return fill_specifiers(*it->second, unit);
    }
  }
  return std::nullopt;
}

}  // namespace qv::groups
