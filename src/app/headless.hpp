#pragma once
// The program's modes without a window: `quorvane --record` and `quorvane --export`, run from
// the options read by read_options. No GTK, no display; the history library gives them
// functions and error values, and the words for the terminal are written here.
#include <optional>
#include <ostream>

#include "history/export.hpp"
#include "metrics/endpoint.hpp"
#include "system/sysroot.hpp"

namespace qv::app {

// Records as the service ("service" in the lock file), with the metrics endpoint on `metrics`
// when given, until SIGTERM or SIGINT; then writes what it holds and returns 0. Returns 1 when
// another recorder holds the lock, the history cannot be written or the endpoint cannot be
// served, with a line on `err`.
int run_record(const SysRoot& root, const std::optional<metrics::ListenAddress>& metrics,
               std::ostream& err);

// Writes the range to `out`: 0, or 1 with the reason on `err` (no history, an unknown series).
int run_export(const history::ExportRequest& request, std::ostream& out, std::ostream& err);

}  // namespace qv::app
