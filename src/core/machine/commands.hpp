#pragma once
// The machine's commands: get_mem_info, get_cpu_informations and get_total_usages.
#include "protocol/command.hpp"

namespace qv {

Outcome get_mem_info_command(const Json& arg, const CommandEnv& env);

// The description, then the usage over 200 ms; null when the description cannot be read.
asio::awaitable<Outcome> get_cpu_informations_command(Json arg, CommandEnv env);

// Null when the memory or the process count cannot be had, the error text of read_cpu_times
// when /proc/stat fails.
asio::awaitable<Outcome> get_total_usages_command(Json arg, CommandEnv env);

}  // namespace qv
