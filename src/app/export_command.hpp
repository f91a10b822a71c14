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

// The command, reading the history through `source`, or through the connection's link when it
// has one. Arguments at the top level of the message: `from` and `to`, milliseconds since the
// Unix epoch; `title`, `accept` and `cancel`, the dialog's title and buttons in the page's
// language, may be left out.
Command export_history_command(std::shared_ptr<const history::HistorySource> source,
                               Connection connection);

}  // namespace qv::app
