#pragma once
// The storage command: get_disks.
#include "protocol/command.hpp"

namespace qv {

// The disks with their speeds over one second; the error text when /proc/diskstats cannot be
// read or parsed.
asio::awaitable<Outcome> get_disks_command(Json arg, CommandEnv env);

}  // namespace qv
