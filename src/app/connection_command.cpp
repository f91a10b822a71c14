/*
 * Builds the get_connection answer and wraps it in an inline command that holds the window's
 * Connection. A local window gets a fixed record with every field but state null; a linked one is
 * read from one snapshot of the link's status.
 */
#include "connection_command.hpp"

#include "remote/ssh_target.hpp"

namespace qv::app {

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
  // The state is chosen in order: connected first, then lost for a link that was ever connected,
  // even with a problem recorded. Any other problem gives failed, and a fresh link with none stays
  // connecting.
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
  // Only the Missing problem carries an install command, built for this program's own version.
  record["install_command"] = status.problem == remote::LinkProblem::Missing
                                  ? Json(remote::install_command(QV_VERSION))
                                  : Json(nullptr);
  record["remote_version"] =
      status.remote_version.empty() ? Json(nullptr) : Json(status.remote_version);
  return record;
}

Command get_connection_command(Connection connection) {
  return {"get_connection",
          Runs::Inline,
          "",
          [connection = std::move(connection)](const Json&, const CommandEnv&) {
            return Outcome::ok(connection_record(connection.host, connection.link.get()));
          },
          {}};
}

}  // namespace qv::app
