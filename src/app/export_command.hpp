#pragma once
// export_history: the window's Export button. Asks for a file with GTK's native save dialog on
// the UI thread, then writes the range there as CSV on the worker; answers the path written, or
// null when the dialog was cancelled. Only the window has it (quorvane-call has no desktop to
// show a dialog on). A window on another machine exports that machine's history, read through
// the link (remote_export), into a file on this one.
#include <cstdint>
#include <memory>
#include <string>

#include "connection_command.hpp"
#include "history/readers.hpp"
#include "protocol/command.hpp"

namespace qv::app {

// The file name the dialog suggests: "quorvane-history-2026-12-15.csv", the local date of `ms`.
std::string suggested_export_name(int64_t ms);

// The command, reading the history through `source`, or through the connection's link when it
// has one. Arguments at the top level of the message: `from` and `to`, milliseconds since the
// Unix epoch.
Command export_history_command(std::shared_ptr<const history::HistorySource> source,
                               Connection connection);

}  // namespace qv::app
