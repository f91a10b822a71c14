#pragma once
// Where the history lives: $XDG_STATE_HOME/quorvane/history.sqlite, or
// ~/.local/state/quorvane/history.sqlite when XDG_STATE_HOME is unset or not absolute; the lock
// file beside it.
#include <filesystem>

namespace qv::history {

std::filesystem::path default_database_path();
std::filesystem::path lock_path_for(const std::filesystem::path& database);

}  // namespace qv::history
