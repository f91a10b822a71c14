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
// another recorder holds the lock or the history cannot be written, with a line on `err`;
// with the endpoint it says so and serves on, recording once it can. Returns 1 when the endpoint
// cannot be served.
int run_record(const SysRoot& root, const std::optional<metrics::ListenAddress>& metrics,
               std::ostream& err);

// Writes the range to `out`: 0; 2 for a series the history does not hold; 1 when there is no
// history or it cannot be read or written. The reason goes to `err`.
int run_export(const history::ExportRequest& request, std::ostream& out, std::ostream& err);

}  // namespace qv::app
