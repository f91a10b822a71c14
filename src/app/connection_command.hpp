#pragma once
// get_connection: the window's own command that tells the page which machine it shows and how
// the connection stands. Answered on this machine in every window, --ssh or not.
#include <memory>
#include <string>

#include "protocol/command.hpp"
#include "remote/ssh_link.hpp"

namespace qv::app {

// The machine a window shows: this one (no link), or a host reached over the link.
struct Connection {
  std::string host;  // the target as the user wrote it; empty for this machine
  std::shared_ptr<remote::SshLink> link;
};

// The get_connection answer: {host, state, problem, detail, install_command, remote_version}.
// `link` is null for the local machine (state "local"). state is "connecting", "connected",
// "lost" (it was connected and is trying again) or "failed" (it never connected, or the last
// try was refused); problem is one of remote::problem_name's words or null.
Json connection_record(const std::string& host, const remote::SshLink* link);

// The command's row: inline, no arguments.
Command get_connection_command(Connection connection);

}  // namespace qv::app
