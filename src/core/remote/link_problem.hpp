#pragma once
// Why a connection to the serving side ended or never started, read from what ssh left behind,
// and how long to wait before the next try.
#include <chrono>
#include <string>
#include <string_view>

namespace qv::remote {

enum class LinkProblem {
  None,
  Unreachable,     // no connection: name not resolved, refused, timed out, ssh not started
  AuthRefused,     // the server refused every key and password
  HostKey,         // the host's key is unknown: ssh will not go on without the user
  HostKeyChanged,  // the host's key differs from the one known for it
  Missing,         // connected, but the remote shell has no quorvane-call
  Version,         // the serving side speaks another protocol version, or not ours at all
  NoGreeting,      // no hello within the time limit: ssh waited for a password or an answer, or
                   // the login never ran the command
  Lost,            // it was serving and the connection ended
};

// The name the page gets: "unreachable", "auth", "host_key", "host_key_changed", "missing",
// "version", "timeout", "lost", or "" for None.
std::string_view problem_name(LinkProblem problem);

// How a connection ended: `served` when the hello had arrived; `exit_status` is ssh's (255 for
// its own failures, else the remote command's; -1 when it died of a signal); `stderr_tail` is the
// end of what ssh and the remote shell wrote on standard error.
LinkProblem classify_end(bool served, int exit_status, std::string_view stderr_tail);

// The last line of `stderr_tail` that says something, for the window (ssh's own words).
std::string last_error_line(std::string_view stderr_tail);

// What the window shows of `stderr_tail` for `problem`: the last line that says something, and
// for a changed host key ssh's warning, the fingerprint the host sent, the known_hosts line that
// holds the old key and the line that names the host, one sentence after the other.
std::string end_words(LinkProblem problem, std::string_view stderr_tail);

// The wait before try number `attempt` (0 for the first retry): 1 s, doubled each time, at most
// 30 s.
std::chrono::milliseconds backoff_delay(unsigned attempt);

}  // namespace qv::remote
