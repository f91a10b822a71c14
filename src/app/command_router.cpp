#include "command_router.hpp"

#include <iostream>

#include "remote/ssh_target.hpp"
#include "system/json_write.hpp"

namespace qv::app {

bool stays_local(std::string_view command) {
  // The settings reads and writes: get_configs and the set_..._config(s) commands.
  return command == "get_configs" || command.starts_with("set_");
}

Json connection_record(const std::string& host, const remote::SshLink* link) {
  Json record = Json::object();
  record["host"] = link ? Json(host) : Json(nullptr);
  if (!link) {
    record["state"] = "local";
    record["problem"] = nullptr;
    record["detail"] = nullptr;
    record["install_command"] = nullptr;
    record["remote_version"] = nullptr;
    return record;
  }
  const remote::SshLink::Status status = link->status();
  using State = remote::SshLink::State;
  const char* state = "connecting";
  if (status.state == State::Connected) {
    state = "connected";
  } else if (status.ever_connected) {
    state = "lost";
  } else if (status.problem != remote::LinkProblem::None) {
    state = "failed";
  }
  record["state"] = state;
  const std::string_view problem = remote::problem_name(status.problem);
  record["problem"] = problem.empty() ? Json(nullptr) : Json(problem);
  record["detail"] = status.detail.empty() ? Json(nullptr) : Json(status.detail);
  record["install_command"] = status.problem == remote::LinkProblem::Missing
                                  ? Json(remote::install_command(QV_VERSION))
                                  : Json(nullptr);
  record["remote_version"] =
      status.remote_version.empty() ? Json(nullptr) : Json(status.remote_version);
  return record;
}

CommandRouter::CommandRouter(Dispatcher& local, ReplySink sink,
                             std::shared_ptr<remote::SshLink> link, std::string host)
    : local_(local), sink_(std::move(sink)), link_(std::move(link)), host_(std::move(host)) {}

void CommandRouter::handle(std::string_view message_text) {
  std::string problem;
  auto message = parse_message(message_text, problem);
  if (!message) {
    std::cerr << "Dropped a command message: " << problem << '\n';
    return;
  }
  if (message->cmd == "get_connection") {
    sink_(message->callback, to_json_text(connection_record(host_, link_.get())));
  } else if (!link_ || stays_local(message->cmd)) {
    local_.handle(message_text);
  } else {
    link_->handle(message_text);
  }
}

}  // namespace qv::app
