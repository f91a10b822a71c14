#pragma once
// The network commands: get_interfaces and get_network.
#include "protocol/command.hpp"

namespace qv {

asio::awaitable<Outcome> get_interfaces_command(Json arg, CommandEnv env);
// The bytes each listed interface moved during one second.
asio::awaitable<Outcome> get_network_command(Json arg, CommandEnv env);

}  // namespace qv
