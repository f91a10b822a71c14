#pragma once
// The program's modes without a window: `quorvane --record` and `quorvane --export`. No GTK,
// no display; the program's option table hands the command line's values over.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "system/sysroot.hpp"

namespace qv::history {

// Records as the service ("service" in the lock file) until SIGTERM or SIGINT, then writes what
// it holds and returns 0. Returns 1 when another recorder holds the lock or the history cannot
// be written, with a line on `err`.
int run_recorder_until_signal(const SysRoot& root, std::ostream& err);

struct ExportArguments {
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> format;  // "csv" (the default) or "json"
  std::vector<std::string> series;    // names; a word may hold several, separated by commas
  bool processes = false;
};

// Writes the range to `out`; 0, or 2 for unusable arguments and 1 for a missing history, with
// the reason on `err`.
int run_export(const ExportArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace qv::history
