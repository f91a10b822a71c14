#include "processes/signal.hpp"

#include <array>
#include <cerrno>
#include <csignal>

#include "processes/process_dirs.hpp"
#include "processes/process_handle.hpp"
#include "system/text.hpp"

namespace qv {

namespace {

constexpr std::array<SignalKind, 6> kSignals = {{
    {"term", "SIGTERM", SIGTERM},
    {"kill", "SIGKILL", SIGKILL},
    {"stop", "SIGSTOP", SIGSTOP},
    {"cont", "SIGCONT", SIGCONT},
    {"hup", "SIGHUP", SIGHUP},
    {"int", "SIGINT", SIGINT},
}};

}  // namespace

std::optional<SignalKind> signal_named(std::string_view name) {
  for (const auto& s : kSignals) {
    if (s.name == name) return s;
  }
  return std::nullopt;
}

std::string signal_names_text() {
  std::string text = "one of ";
  for (size_t i = 0; i < kSignals.size(); ++i) {
    if (i > 0) text += ", ";
    text += "`" + std::string(kSignals[i].name) + "`";
  }
  return text;
}

std::optional<std::string> deliver_signal(const SysRoot& root, const std::string& pid,
                                          std::optional<uint64_t> start_ticks, int signal,
                                          const std::string& failure) {
  auto id = parse_u64(pid, UINT32_MAX).value;
  // Digits beyond the id range name no process that can exist: the same answer as a free id.
  if (!id && sysinfo::is_pid_name(pid)) return "No process found with PID " + pid;
  if (!id) return "Invalid PID: " + pid;
  // The handle pins the process found, so the signal cannot reach a later process that took
  // over its id in between; the start pins the process the caller saw.
  auto handle = sysinfo::ProcessHandle::find(root, static_cast<uint32_t>(*id), start_ticks);
  if (!handle) return "No process found with PID " + pid;
  // Failures say why when the reason is known, naming the process: "Failed to kill process
  // with PID 1 (systemd): permission denied".
  std::string named = failure + pid + (handle->name().empty() ? "" : " (" + handle->name() + ")");
  // The kernel accepts these signals and does nothing with them: saying "done" would mislead.
  if (handle->is_kernel_thread()) return named + ": it is a kernel thread, which ignores signals";
  if (handle->has_ended()) {
    return named + ": it has already ended and waits for its parent to collect it (a zombie)";
  }
  int refused = handle->send(signal);
  if (refused == EPERM) return named + ": permission denied";
  if (refused != 0) return failure + pid;
  return std::nullopt;
}

std::optional<std::string> signal_process(const SysRoot& root, const std::string& pid,
                                          const SignalKind& signal,
                                          std::optional<uint64_t> start_ticks) {
  return deliver_signal(root, pid, start_ticks, signal.number,
                        "Failed to send " + std::string(signal.label) + " to process with PID ");
}

}  // namespace qv
