/*
 * Starts from the core rows and appends the history commands after them, in the order
 * history_commands gives.
 */
#include "shared_commands.hpp"

#include "history/commands.hpp"

namespace qv::app {

CommandTable shared_commands(std::shared_ptr<const history::HistorySource> source) {
  CommandTable table = core_commands();
  for (Command& command : history::history_commands(std::move(source))) {
    table.push_back(std::move(command));
  }
  return table;
}

}  // namespace qv::app
