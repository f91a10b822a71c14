/*
 * Sends SIGKILL through the shared signal delivery, which checks the start ticks and words the
 * errors.
 */
#include "processes/kill.hpp"

#include <csignal>

#include "processes/signal.hpp"

namespace qv {

std::optional<std::string> kill_process(const SysRoot& root, const Process& process) {
  return deliver_signal(root, process.pid, process.start_ticks, SIGKILL,
                        "Failed to kill process with PID ");
}

}  // namespace qv
