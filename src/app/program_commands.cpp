/*
 * Builds the window's table from the shared rows, then appends export_history and get_connection,
 * so those two come after them.
 */
#include "program_commands.hpp"

#include "export_command.hpp"
#include "shared_commands.hpp"

namespace qv::app {

CommandTable program_commands(std::shared_ptr<const history::HistorySource> source,
                              Connection connection) {
  CommandTable table = shared_commands(source);
  table.push_back(export_history_command(std::move(source), connection));
  table.push_back(get_connection_command(std::move(connection)));
  return table;
}

}  // namespace qv::app
