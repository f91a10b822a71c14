#pragma once
// Ending a process with the kill signal, as the process table's kill button asks.
#include <optional>
#include <string>

#include "processes/record.hpp"
#include "system/sysroot.hpp"

namespace qv {

// The process's `start_ticks`, when the record carries them, must match: an id that now names a
// later process is not killed. Nothing on success, else the error text: "Invalid PID: ", "No
// process found with PID " or "Failed to kill process with PID ", each followed by the pid text
// as received; a failure whose reason is known names the process and says why, as
// signal_process does.
std::optional<std::string> kill_process(const SysRoot& root, const Process& process);

}  // namespace qv
