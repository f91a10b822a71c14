#pragma once
// The nine settings commands: get_configs, the seven section writes and set_default_config.
#include "protocol/command.hpp"

namespace qv {

// Adds the settings commands to the command table; all of them run on the worker pool.
void add_config_commands(CommandTable& table);

}  // namespace qv
