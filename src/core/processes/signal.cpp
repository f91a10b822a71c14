#include "processes/signal.hpp"

#include <array>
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
  if (handle->send(signal) != 0) return failure + pid;
  return std::nullopt;
}

std::optional<std::string> signal_process(const SysRoot& root, const std::string& pid,
                                          const SignalKind& signal,
                                          std::optional<uint64_t> start_ticks) {
  return deliver_signal(root, pid, start_ticks, signal.number,
                        "Failed to send " + std::string(signal.label) + " to process with PID ");
}

}  // namespace qv
