#pragma once
// The window's command table: every command its page can call is one row of it.
#include <memory>

#include "connection_command.hpp"
#include "history/query.hpp"
#include "protocol/command.hpp"

namespace qv::app {

// The rows quorvane-call answers too (shared_commands: settings, collectors, history), then the
// window's own: export_history (the desktop's save dialog) and get_connection (the machine the
// window shows, `connection`).
CommandTable program_commands(std::shared_ptr<const history::HistorySource> source,
                              Connection connection);

}  // namespace qv::app
