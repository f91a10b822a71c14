#include "processes/kill.hpp"

#include "processes/process_dirs.hpp"
#include "system/text.hpp"

namespace qv {

std::optional<std::string> kill_process(const SysRoot& root, const Process& process) {
  auto pid = parse_u64(process.pid, UINT32_MAX).value;
  // Digits beyond the id range name no process that can exist: the same answer as a free id.
  if (!pid && sysinfo::is_pid_name(process.pid)) return "No process found with PID " + process.pid;
  if (!pid) return "Invalid PID: " + process.pid;
  // The handle pins the process found, so the signal cannot reach a later process that took
  // over its id in between.
  auto handle = sysinfo::ProcessHandle::find(root, static_cast<uint32_t>(*pid));
  if (!handle) return "No process found with PID " + process.pid;
  if (!handle->kill()) return "Failed to kill process with PID " + process.pid;
  return std::nullopt;
}

}  // namespace qv
