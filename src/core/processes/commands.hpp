#pragma once
// The process table's commands: get_processes, kill_process, signal_process and
// get_process_details.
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
// {pid: text, signal: "term" | "kill" | "stop" | "cont" | "hup" | "int", start_ticks?: number}:
// the arguments at the top level of the message. An unknown signal name is an argument error.
// With `start_ticks` an id that now names another process is refused as not found.
Outcome signal_process_command(const Json& args, const CommandEnv& env);
// {pid: text, start_ticks?: number}: the process's details, or "No process found with PID "
// once it has ended (or, with `start_ticks`, once its id names another process).
asio::awaitable<Outcome> get_process_details_command(Json args, CommandEnv env);

}  // namespace qv
