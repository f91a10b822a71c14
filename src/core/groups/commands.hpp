#pragma once
// The process groups' command: get_process_groups.
#include "protocol/command.hpp"

namespace qv {

// {apps, services, other}: every process of the instant in exactly one of them. Reads files and
// never waits.
asio::awaitable<Outcome> get_process_groups_command(Json arg, CommandEnv env);

}  // namespace qv
