/*
 * Builds the history file's location from the environment. A relative XDG_STATE_HOME or HOME is
 * ignored.
 */
#include "history/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace qv::history {

std::filesystem::path default_database_path() {
  std::filesystem::path state;
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && xdg[0] == '/') {
    state = xdg;
  } else {
    const char* home = std::getenv("HOME");
    std::filesystem::path home_dir;
    if (home && home[0] == '/') {
      home_dir = home;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
      home_dir = pw->pw_dir;
    } else {
      home_dir = "/tmp";
    }
    state = home_dir / ".local" / "state";
  }
  return state / "quorvane" / "history.sqlite";
}

std::filesystem::path lock_path_for(const std::filesystem::path& database) {
  // The lock sits beside the database: "history.sqlite" gives "history.sqlite.lock".
  return database.parent_path() / (database.filename().string() + ".lock");
}

}  // namespace qv::history
