#pragma once
// What answers the window's page, decided from the command line's options: the program's command
// table on this machine and, under --ssh, the link to the host that runs the data commands.
#include <memory>
#include <string>

#include "command_router.hpp"
#include "history/query.hpp"
#include "options.hpp"

namespace qv::app {

// "quorvane", or "quorvane — HOST" for a window on another machine.
std::string window_title(const Options& options);

// The router for the page's messages: a dispatcher over program_commands and, under --ssh, the
// link to the host (its first try starts at once). Every reply goes to `sink`. They live until
// the program ends: worker tasks still running when the window closes hold on to them, and are
// abandoned, not awaited.
CommandRouter& connect_page(const Options& options, const CommandEnv& env,
                            std::shared_ptr<const history::HistorySource> source, ReplySink sink);

}  // namespace qv::app
