/*
 * Turns the command-line options into the window's title and the page's message router; under
 * --ssh the link is started first, so the same link backs both get_connection and the router's far
 * side.
 */
#include "composition.hpp"

#include "program_commands.hpp"

namespace qv::app {

std::string window_title(const Options& options) {
  std::string title = "quorvane";
  if (options.ssh) title += " \u2014 " + options.ssh->text;
  return title;
}

CommandRouter& connect_page(const Options& options, const CommandEnv& env,
                            std::shared_ptr<const history::HistorySource> source, ReplySink sink) {
  Connection connection;
  std::shared_ptr<remote::SshLink> link;
  if (options.ssh) {
    link = remote::SshLink::start(env.executor,
                                  remote::ssh_command(*options.ssh, remote::ssh_program_from_env()),
                                  options.ssh->text, sink, remote::greeting_limit_from_env());
    connection = {options.ssh->text, link};
  }
  auto* dispatcher =
      new Dispatcher(program_commands(std::move(source), std::move(connection)), env, sink);
  // Neither object is ever deleted, so the returned reference stays valid to the program's end.
  return *new CommandRouter(*dispatcher, std::move(link));
}

}  // namespace qv::app
