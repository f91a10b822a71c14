#pragma once
// The Export's file: the name the save dialog suggests, and the name a typed one becomes.
#include <cstdint>
#include <filesystem>
#include <string>

namespace qv::app {

// The name the dialog suggests on the local date of `ms`: "quorvane-history-2026-12-15.csv", or
// for a window on another machine (`target` as the user wrote it after --ssh)
// "quorvane-history-box-2026-12-15.csv".
std::string suggested_export_name(int64_t ms);
std::string suggested_far_export_name(const std::string& target, int64_t ms);

// `path` with ".csv" added when its name has no extension ("history" -> "history.csv"); as it
// is otherwise ("history.txt", "history.csv").
std::filesystem::path with_csv_extension(std::filesystem::path path);

}  // namespace qv::app
