#include "remote/link_problem.hpp"

#include <algorithm>

namespace qv::remote {

std::string_view problem_name(LinkProblem problem) {
  switch (problem) {
    case LinkProblem::None:
      return "";
    case LinkProblem::Unreachable:
      return "unreachable";
    case LinkProblem::AuthRefused:
      return "auth";
    case LinkProblem::HostKey:
      return "host_key";
    case LinkProblem::Missing:
      return "missing";
    case LinkProblem::Version:
      return "version";
    case LinkProblem::NoGreeting:
      return "timeout";
    case LinkProblem::Lost:
      return "lost";
  }
  return "";
}

LinkProblem classify_end(bool served, int exit_status, std::string_view stderr_tail) {
  if (served) return LinkProblem::Lost;
  auto says = [&](std::string_view words) {
    return stderr_tail.find(words) != std::string_view::npos;
  };
  // The remote shell: bash says "command not found", dash "quorvane-call: not found"; both end
  // with status 127.
  if (exit_status == 127 || says("quorvane-call: command not found") ||
      says("quorvane-call: not found")) {
    return LinkProblem::Missing;
  }
  if (says("Host key verification failed") || says("REMOTE HOST IDENTIFICATION HAS CHANGED")) {
    return LinkProblem::HostKey;
  }
  if (says("Permission denied") || says("Too many authentication failures") ||
      says("No more authentication methods")) {
    return LinkProblem::AuthRefused;
  }
  if (exit_status == 255 || exit_status == -1) return LinkProblem::Unreachable;
  // The remote command ran and ended without a hello (an old quorvane-call without --serve
  // prints its usage and exits 2): not the program this window can talk to.
  return LinkProblem::Version;
}

std::string last_error_line(std::string_view stderr_tail) {
  std::string_view rest = stderr_tail;
  while (!rest.empty()) {
    size_t end = rest.find_last_not_of("\r\n \t");
    if (end == std::string_view::npos) break;
    rest = rest.substr(0, end + 1);
    size_t start = rest.find_last_of('\n');
    std::string_view line = rest.substr(start == std::string_view::npos ? 0 : start + 1);
    rest = start == std::string_view::npos ? std::string_view() : rest.substr(0, start);
    // ssh's warnings about host keys added to known_hosts say nothing about the failure.
    if (line.starts_with("Warning: Permanently added")) continue;
    size_t first = line.find_first_not_of(" \t\r");
    return std::string(line.substr(first));
  }
  return {};
}

std::chrono::milliseconds backoff_delay(unsigned attempt) {
  const unsigned shift = std::min(attempt, 5u);  // 32 s would pass the ceiling
  return std::min(std::chrono::milliseconds(1000u << shift), std::chrono::milliseconds(30000));
}

}  // namespace qv::remote
