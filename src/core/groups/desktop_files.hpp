#pragma once
// The desktop's application entries (.desktop files under the XDG data directories'
// applications/ folders), read once and kept until a folder changes, and the three ways an app
// is found among them: by its id, by its executable's name, by the program of its Exec line.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/sysroot.hpp"

namespace qv::groups {

struct DesktopEntry {
  std::string id;    // the desktop file id: "org.gnome.TextEditor", "kde-konsole" for kde/konsole
  std::string name;  // Name= (the unlocalised one); empty when none
  std::optional<std::string> icon;  // Icon=: a theme icon name or an absolute path
  std::string exec_program;         // the program Exec= runs, as written ("/usr/bin/foo", "foo")
  bool no_display = false;          // NoDisplay=true: an app kept out of the menus
  bool hidden = false;              // Hidden=true: deleted, and hides the id in later folders
};

// The [Desktop Entry] group of a desktop file; nothing when there is none or its Type is not
// Application (a Link or a Directory).
std::optional<DesktopEntry> parse_desktop_entry(std::string_view text, std::string id);

// The program of an Exec= value: its first argument, with the entry's quoting undone, after an
// "env" and its VAR=value words ("env GDK_BACKEND=x11 /usr/bin/foo %U" runs "/usr/bin/foo").
std::string exec_program(std::string_view exec);

// The data directories searched, first wins: each home's ~/.local/share and its Flatpak exports,
// the system's Flatpak exports, /usr/local/share, /usr/share, and snapd's desktop folder.
std::vector<std::string> data_dirs_for(const std::vector<std::string>& homes);

// One applications/ folder as scanned.
struct AppsFolder;

// The entries of several data directories, in their order, from the process-wide cache: each
// folder is read again only when one of its directories' modification time has changed.
class DesktopFiles {
 public:
  static DesktopFiles load(const SysRoot& root, const std::vector<std::string>& data_dirs);

  // The entry whose id is `id` (the first folder that has it decides; a hidden entry answers
  // nothing), else the first whose id matches without regard to ASCII case.
  const DesktopEntry* by_id(std::string_view id) const;
  // The first entry whose Exec program is `executable` (a path) or has its file name; entries
  // kept out of the menus only when no other matches.
  const DesktopEntry* by_exec(std::string_view executable) const;

 private:
  std::vector<std::shared_ptr<const AppsFolder>> folders_;
};

}  // namespace qv::groups
