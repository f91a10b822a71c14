#pragma once
// Where each of the page's messages goes. A message is read here, once, where it enters from the
// page; the record goes on to the local dispatcher or to the link. The settings commands and the
// window's own get_connection always run here: the settings are this user's preferences, and
// the connection's state is the window's. Under --ssh every other command goes to the serving
// side on the host; without it, to the local dispatcher. A batch goes whole to one side, and one
// that mixes commands of both is refused.
#include <memory>
#include <string_view>

#include "protocol/dispatcher.hpp"
#include "remote/ssh_link.hpp"

namespace qv::app {

// The commands that stay on this machine under --ssh.
bool stays_local(std::string_view command);

class CommandRouter {
 public:
  // `link` is null for a window on this machine.
  CommandRouter(Dispatcher& local, std::shared_ptr<remote::SshLink> link);
  // One message text as the page posted it. A text that is not a message (not JSON, no numeric
  // callback or error) cannot be answered: it is logged on standard error and dropped.
  void handle(std::string_view message_text);
  // For the program's end: ends ssh at once, so that nothing it runs outlives the window (a
  // prompt waiting on the terminal, a login that never ran the command).
  void end_now();

 private:
  // A batch under --ssh: to this machine when all its commands stay here, else to the far side.
  void route_batch(Message message);
  Dispatcher& local_;
  std::shared_ptr<remote::SshLink> link_;
};

}  // namespace qv::app
