#include "processes/signal.hpp"

#include <array>
#include <csignal>

#include "processes/process_dirs.hpp"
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

std::optional<std::string> signal_process(const SysRoot& root, const std::string& pid,
                                          const SignalKind& signal) {
  // The same checks, in the same order, as kill_process.
  auto id = parse_u64(pid, UINT32_MAX).value;
  if (!id && sysinfo::is_pid_name(pid)) return "No process found with PID " + pid;
  if (!id) return "Invalid PID: " + pid;
  auto handle = sysinfo::ProcessHandle::find(root, static_cast<uint32_t>(*id));
  if (!handle) return "No process found with PID " + pid;
  if (!handle->send(signal.number)) {
    return "Failed to send " + std::string(signal.label) + " to process with PID " + pid;
  }
  return std::nullopt;
}

}  // namespace qv
