#pragma once
// Where each of the page's messages goes. The settings commands always run here: they are this
// user's preferences. Under --ssh every other command goes to the serving side on the host;
// without it, to the local dispatcher. `get_connection` is answered here in both cases: it tells
// the page which machine it shows and how the connection stands.
#include <memory>
#include <string>
#include <string_view>

#include "protocol/dispatcher.hpp"
#include "remote/ssh_link.hpp"

namespace qv::app {

// The commands that stay on this machine under --ssh.
bool stays_local(std::string_view command);

// The get_connection answer: {host, state, problem, detail, install_command, remote_version}.
// `link` is null for the local machine (state "local"). state is "connecting", "connected",
// "lost" (it was connected and is trying again) or "failed" (it never connected, or the last
// try was refused); problem is one of remote::problem_name's words or null.
Json connection_record(const std::string& host, const remote::SshLink* link);

class CommandRouter {
 public:
  CommandRouter(Dispatcher& local, ReplySink sink, std::shared_ptr<remote::SshLink> link,
                std::string host);
  void handle(std::string_view message_text);

 private:
  Dispatcher& local_;
  ReplySink sink_;
  std::shared_ptr<remote::SshLink> link_;
  std::string host_;
};

}  // namespace qv::app
