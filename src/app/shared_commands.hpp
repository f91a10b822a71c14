#pragma once
// The rows of the command table that both programs answer, the window and quorvane-call: the
// core's (settings and collectors) and the recorded history's. No GTK here: quorvane-call links
// it. The window adds its own rows to them (program_commands.hpp).
#include <memory>

#include "history/query.hpp"
#include "protocol/command.hpp"

namespace qv::app {

// The history commands read the database named by `source` (and its recorder's samples not yet
// written, when the program records).
CommandTable shared_commands(std::shared_ptr<const history::HistorySource> source);

}  // namespace qv::app
