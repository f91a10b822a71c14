/*
 * Finds the desktop's application entries by scanning each data directory's applications folder,
 * with subfolders, and parsing its .desktop files into DesktopEntry records keyed by id. Scanned
 * folders are cached process-wide under their real path, behind one mutex, and rescanned only when
 * their directory stamps are no longer current. DesktopFiles holds the shared, read-only folders
 * in the order of data_dirs, and by_id and by_exec search them in that order, so an earlier
 * folder's id shadows the same id later.
 */
#include "groups/desktop_files.hpp"

#include <mutex>
#include <set>

#include "groups/dir_stamps.hpp"
#include "groups/key_file.hpp"
#include "system/sysroot_links.hpp"
#include "system/text.hpp"

namespace qv::groups {

// The stamps cover every directory the scan looked at; std::less<> lets by_id find a string_view
// without building a string.
struct AppsFolder {
  std::vector<DirStamp> stamps;
  std::map<std::string, DesktopEntry, std::less<>> entries;  // by id
};

namespace {

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view file_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The arguments of an Exec value: white space separates them, double quotes group them and
// inside quotes a backslash takes the next character literally.
std::vector<std::string> exec_args(std::string_view exec) {
  std::vector<std::string> args;
  std::string current;
  bool in_arg = false;
  bool quoted = false;
  // For example, env "A=1 2" prog %f gives env, A=1 2, prog and %f: the quotes group and are
  // dropped.
  for (size_t i = 0; i < exec.size(); ++i) {
    char c = exec[i];
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size()) {
        current += exec[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      quoted = true;
      in_arg = true;
    } else if (c == ' ' || c == '\t') {
      // An empty pair of quotes still yields an empty argument, since the opening quote set
      // in_arg.
      if (in_arg) args.push_back(std::move(current));
      current.clear();
      in_arg = false;
    } else {
      current += c;
      in_arg = true;
    }
  }
  if (in_arg) args.push_back(std::move(current));
  return args;
}

constexpr int kMaxDepth = 4;  // applications/kde/... nests one or two levels in practice

void scan(const SysRoot& root, const std::string& dir, const std::string& id_prefix, int depth,
          AppsFolder& folder) {
  auto real = root.path(dir);
  // Pushed before the presence check, so a missing directory's stamp is recorded too.
  folder.stamps.push_back(stamp_of(real));
  if (!folder.stamps.back().present) return;
  for (const auto& entry : list_dir(real)) {
    std::string inside = dir + "/" + entry.name;
    if (entry.is_directory) {
      // Ids of nested files carry their folder names joined by dashes, so
      // applications/kde/foo.desktop becomes kde-foo.
      if (depth < kMaxDepth) scan(root, inside, id_prefix + entry.name + "-", depth + 1, folder);
      continue;
    }
    if (!entry.name.ends_with(".desktop")) continue;
    std::string id = id_prefix + entry.name.substr(0, entry.name.size() - 8);
    // Flatpak's exports are links into its installation: followed inside the root.
    auto path = entry.is_link ? root.path(resolve_in_root(root, inside)) : real / entry.name;
    auto text = read_text_file(path);
    if (!text) continue;
    auto parsed = parse_desktop_entry(*text, id);
    // emplace keeps the first file of an id within this folder; unreadable or unparsable files are
    // skipped.
    if (parsed) folder.entries.emplace(id, std::move(*parsed));
  }
}

std::shared_ptr<const AppsFolder> scan_folder(const SysRoot& root, const std::string& data_dir) {
  auto folder = std::make_shared<AppsFolder>();
  scan(root, data_dir + "/applications", "", 0, *folder);
  return folder;
}

// The process-wide cache of scanned folders, by their real path.
std::mutex cache_mutex;
std::map<std::string, std::shared_ptr<const AppsFolder>> cache;

}  // namespace

// A missing Type is accepted, any Type other than Application is refused, and an empty Icon leaves
// the icon unset.
std::optional<DesktopEntry> parse_desktop_entry(std::string_view text, std::string id) {
  auto keys = key_file_group(text, "Desktop Entry");
  if (keys.empty()) return std::nullopt;
  auto type = keys.find("Type");
  if (type != keys.end() && type->second != "Application") return std::nullopt;
  DesktopEntry entry;
  entry.id = std::move(id);
  if (auto it = keys.find("Name"); it != keys.end())
    entry.name = unescape_desktop_value(it->second);
  if (auto it = keys.find("Icon"); it != keys.end() && !it->second.empty()) {
    entry.icon = unescape_desktop_value(it->second);
  }
  if (auto it = keys.find("Exec"); it != keys.end()) {
    entry.exec_program = exec_program(unescape_desktop_value(it->second));
  }
  if (auto it = keys.find("NoDisplay"); it != keys.end())
    entry.no_display = desktop_true(it->second);
  if (auto it = keys.find("Hidden"); it != keys.end()) entry.hidden = desktop_true(it->second);
  return entry;
}

// A leading env, by name or path, is skipped with the assignments and options after it: env
// GDK_BACKEND=x11 app %U gives app; nothing left gives an empty string.
std::string exec_program(std::string_view exec) {
  auto args = exec_args(exec);
  size_t i = 0;
  if (i < args.size() && file_name(args[i]) == "env") {
    ++i;
    while (i < args.size() &&
           (args[i].find('=') != std::string::npos || args[i].starts_with("-"))) {
      ++i;
    }
  }
  return i < args.size() ? args[i] : std::string();
}

// Each home's folders come before the system ones, so a user's entry shadows a system entry of the
// same id.
std::vector<std::string> data_dirs_for(const std::vector<std::string>& homes) {
  std::vector<std::string> dirs;
  for (const auto& home : homes) {
    dirs.push_back(home + "/.local/share");
    dirs.push_back(home + "/.local/share/flatpak/exports/share");
  }
  for (const char* dir : {"/var/lib/flatpak/exports/share", "/usr/local/share", "/usr/share",
                          "/var/lib/snapd/desktop"}) {
    dirs.emplace_back(dir);
  }
  return dirs;
}

DesktopFiles DesktopFiles::load(const SysRoot& root, const std::vector<std::string>& data_dirs) {
  DesktopFiles files;
  std::lock_guard lock(cache_mutex);
  for (const auto& dir : data_dirs) {
    std::string key = root.path(dir).string();
    auto& cached = cache[key];
    // A rescan replaces the cache slot only; DesktopFiles already handed out keep the old folder
    // through their shared pointer.
    if (!cached || !stamps_current(cached->stamps)) cached = scan_folder(root, dir);
    files.folders_.push_back(cached);
  }
  return files;
}

const DesktopEntry* DesktopFiles::by_id(std::string_view id) const {
  for (const auto& folder : folders_) {
    auto it = folder->entries.find(id);
    // The first folder with the exact id decides, so a hidden entry hides that id in later folders
    // too.
    if (it != folder->entries.end()) return it->second.hidden ? nullptr : &it->second;
  }
  // seen takes each id only from its first folder, hidden entries included, so a shadowed copy
  // never matches case-insensitively.
  std::string wanted = lower_ascii(id);
  std::set<std::string_view> seen;
  for (const auto& folder : folders_) {
    for (const auto& [entry_id, entry] : folder->entries) {
      if (!seen.insert(entry_id).second || entry.hidden) continue;
      if (lower_ascii(entry_id) == wanted) return &entry;
    }
  }
  return nullptr;
}

// A bare program name matches the executable's file name, and a path matches it by file name too.
// An entry shown in menus wins; otherwise the first NoDisplay match is returned.
const DesktopEntry* DesktopFiles::by_exec(std::string_view executable) const {
  if (executable.empty()) return nullptr;
  std::string_view name = file_name(executable);
  const DesktopEntry* kept_out = nullptr;
  std::set<std::string_view> seen;
  for (const auto& folder : folders_) {
    for (const auto& [entry_id, entry] : folder->entries) {
      if (!seen.insert(entry_id).second || entry.hidden || entry.exec_program.empty()) continue;
      bool same =
          entry.exec_program == executable || (entry.exec_program.find('/') == std::string::npos
                                                   ? entry.exec_program == name
                                                   : file_name(entry.exec_program) == name);
      if (!same) continue;
      if (!entry.no_display) return &entry;
      if (kept_out == nullptr) kept_out = &entry;
    }
  }
  return kept_out;
}

}  // namespace qv::groups
