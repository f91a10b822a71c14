#pragma once
// Where `quorvane --ssh [user@]host[:port]` points, and the ssh command line that reaches it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::remote {

struct SshTarget {
  std::string user;  // empty: ssh's own choice (the configuration's User, else the local name)
  std::string host;  // a name, an address, or a Host alias of the user's ssh configuration
  std::string port;  // empty: ssh's own choice
  std::string text;  // as the user wrote it, for the window's title and messages
};

// Reads "[user@]host[:port]"; an IPv6 address with a port is written in brackets
// ("[fe80::1]:2222"). `problem` says what is wrong otherwise.
std::optional<SshTarget> parse_ssh_target(std::string_view text, std::string& problem);

// The remote command; the remote user's PATH finds it.
inline constexpr char kServeCommand[] = "quorvane-call --serve";

// The command line that runs the serving side on the target over one connection, with the
// user's own ssh client (`ssh_program`), its configuration, keys and agent. No terminal (-T), no
// X11 or agent forwarding and none of the configuration's port forwardings (this is a second
// connection beside the user's own); a connect time-out and keep-alives so that a dead network
// is noticed in seconds rather than at the system's TCP time-out; and a connection of its own
// rather than one multiplexed over the user's master (whose keep-alives are not ours, and which
// ending ours could end).
std::vector<std::string> ssh_command(const SshTarget& target, const std::string& ssh_program);

// The ssh program: $QUORVANE_SSH when set (a wrapper with options of its own, like GIT_SSH),
// else "ssh" from PATH.
std::string ssh_program_from_env();

// What to run on the target when quorvane-call is missing there.
std::string install_command(std::string_view program_version);

}  // namespace qv::remote
