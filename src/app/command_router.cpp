#include "command_router.hpp"

#include <iostream>

#include "protocol/batch.hpp"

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
  } else if (message->cmd == kBatchCommand) {
    route_batch(std::move(*message));
  } else {
    link_->handle(std::move(*message));
  }
}

void CommandRouter::route_batch(Message message) {
  // A batch travels whole, to the one side all its commands belong to; the far side's dispatcher
  // reads it as the local one would (a malformed batch is refused there).
  bool any_local = false;
  bool any_far = false;
  if (message.args.contains("commands") && message.args["commands"].is_array()) {
    for (const Json& entry : message.args["commands"]) {
      const bool local = entry.is_object() && entry.contains("cmd") && entry["cmd"].is_string() &&
                         stays_local(entry["cmd"].get<std::string>());
      (local ? any_local : any_far) = true;
    }
  }
  if (any_local && any_far) {
    local_.refuse(message.error,
                  "a batch cannot mix this machine's commands with the far machine's");
  } else if (any_local) {
    local_.handle(std::move(message));
  } else {
    link_->handle(std::move(message));
  }
}

void CommandRouter::end_now() {
  if (link_) link_->end_now();
}

}  // namespace qv::app
