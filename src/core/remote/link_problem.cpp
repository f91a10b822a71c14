#include "remote/link_problem.hpp"

#include <algorithm>
#include <vector>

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
    case LinkProblem::HostKeyChanged:
      return "host_key_changed";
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
  if (says("REMOTE HOST IDENTIFICATION HAS CHANGED")) return LinkProblem::HostKeyChanged;
  if (says("Host key verification failed")) return LinkProblem::HostKey;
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

std::string end_words(LinkProblem problem, std::string_view stderr_tail) {
  const std::string last = last_error_line(stderr_tail);
  if (problem != LinkProblem::HostKeyChanged) return last;
  // ssh's warning box, the fingerprint on the line after "The fingerprint for ...",
  // "Offending ... key in FILE:LINE" and "Host key for HOST has changed ...".
  std::vector<std::string> lines;
  for (size_t start = 0; start < stderr_tail.size();) {
    size_t end = stderr_tail.find('\n', start);
    if (end == std::string_view::npos) end = stderr_tail.size();
    std::string_view line = stderr_tail.substr(start, end - start);
    const size_t first = line.find_first_not_of("@ \t\r");
    const size_t past = line.find_last_not_of("@ \t\r");
    lines.emplace_back(first == std::string_view::npos ? std::string_view()
                                                       : line.substr(first, past - first + 1));
    start = end + 1;
  }
  std::string words;
  auto add = [&](const std::string& sentence) {
    if (sentence.empty()) return;
    if (!words.empty()) words += ' ';
    words += sentence;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find("REMOTE HOST IDENTIFICATION HAS CHANGED") != std::string::npos ||
        line.starts_with("Offending ") || line.starts_with("Host key for ")) {
      add(line);
    } else if (line.starts_with("The fingerprint for ") && i + 1 < lines.size()) {
      add(line + ' ' + lines[i + 1]);
    }
  }
  if (last != words && !words.ends_with(last)) add(last);
  return words;
}

std::chrono::milliseconds backoff_delay(unsigned attempt) {
  const unsigned shift = std::min(attempt, 5u);  // 32 s would pass the ceiling
  return std::min(std::chrono::milliseconds(1000u << shift), std::chrono::milliseconds(30000));
}

}  // namespace qv::remote
