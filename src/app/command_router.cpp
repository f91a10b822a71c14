#include "command_router.hpp"

#include <iostream>

namespace qv::app {

bool stays_local(std::string_view command) {
  // The settings reads and writes (get_configs and the set_..._config(s) commands), the state of
  // the window's own connection, and the Export, whose dialog and file are on this machine (it
  // reads the far history through the link itself).
  return command == "get_configs" || command.starts_with("set_") || command == "get_connection" ||
         command == "export_history";
}

CommandRouter::CommandRouter(Dispatcher& local, std::shared_ptr<remote::SshLink> link)
    : local_(local), link_(std::move(link)) {}

void CommandRouter::handle(std::string_view message_text) {
  std::string problem;
  auto message = parse_message(message_text, problem);
  if (!message) {
    std::cerr << "Dropped a command message: " << problem << '\n';
    return;
  }
  if (!link_ || stays_local(message->cmd)) {
    local_.handle(std::move(*message));
  } else {
    link_->handle(std::move(*message));
  }
}

void CommandRouter::end_now() {
  if (link_) link_->end_now();
}

}  // namespace qv::app
