#pragma once
// The process table's commands: get_processes, kill_process, signal_process and
// get_process_details.
#include <vector>

#include "processes/record.hpp"
#include "protocol/command.hpp"
#include "system/sysroot.hpp"

namespace qv {

// A reading this recent serves the table as it is (the page asks every 2 s by default, the
// recorder samples every 2 s: whichever comes second in a period shares the first one's).
inline constexpr double kProcessReadingAge = 1.0;

// The rows of the machine's latest shared reading, with the shares and speeds since the newest
// reading at least a second older; without one, those are absent (no wait).
std::vector<ProcessRow> get_processes(const SysRoot& root);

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
