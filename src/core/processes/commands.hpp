#pragma once
// The process table's commands: get_processes and kill_process.
#include <vector>

#include "processes/record.hpp"
#include "protocol/command.hpp"
#include "system/sysroot.hpp"

namespace qv {

// Lists the processes, samples them over one second (waited on a timer of the coroutine's
// executor), then builds the rows.
asio::awaitable<std::vector<ProcessRow>> get_processes(SysRoot root);

asio::awaitable<Outcome> get_processes_command(Json arg, CommandEnv env);
Outcome kill_process_command(const Json& arg, const CommandEnv& env);

}  // namespace qv
