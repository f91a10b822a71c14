// quorvane-call NAME [ARGS-JSON]: runs one command through the program's own dispatcher and
// command table, prints the JSON reply, and exits 0 for a success reply, 1 for an error reply.
// quorvane-call --list names the commands; --help and --version answer as usual.
// quorvane-call --serve answers requests read line by line (see remote/serve_protocol.hpp).
#include <signal.h>
#include <unistd.h>

#include <asio/thread_pool.hpp>
#include <future>
#include <iostream>
#include <string>
#include <string_view>

#include "history/paths.hpp"
#include "protocol/dispatcher.hpp"
#include "remote/serve.hpp"
#include "shared_commands.hpp"

namespace {

constexpr char kUsage[] =
    "usage: quorvane-call NAME [ARGS-JSON]\n"
    "       quorvane-call --serve | --list | --help | --version\n"
    "Runs one command of the program's command table and prints its JSON reply; exits 0 for a\n"
    "success reply, 1 for an error reply.\n"
    "  ARGS-JSON is an object whose keys are the command's arguments,\n"
    "  for example '{\"configs\": {\"language\": \"fr\"}}'\n"
    "  --serve    answer one JSON request a line on standard input, one answer a line on\n"
    "             standard output (the protocol of quorvane --ssh), until the input ends\n"
    "  --list     print the command names, one a line\n"
    "  --help     print this help\n"
    "  --version  print the version\n";

// The program's commands less the window's own: the core's and the recorded history's (read from
// the user's history file; a recorder of this user's, the window or the service, writes it).
qv::CommandTable program_commands() {
  auto source = std::make_shared<qv::history::HistorySource>();
  source->database = qv::history::default_database_path();
  return qv::app::shared_commands(std::move(source));
}

// Answers an option (every command name is a word without a leading dash); returns the exit
// status.
int run_option(std::string_view option) {
  if (option == "--help" || option == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (option == "--version") {
    std::cout << "quorvane-call " << QV_VERSION << '\n';
    return 0;
  }
  if (option == "--serve") {
    // A reader that has gone (the connection dropped) ends the serving with status 1 instead
    // of the signal.
    ::signal(SIGPIPE, SIG_IGN);
    asio::thread_pool pool(4);
    return qv::remote::serve(STDIN_FILENO, STDOUT_FILENO, program_commands(),
                             qv::SysRoot::from_env(), pool, QV_VERSION);
  }
  if (option == "--list") {
    for (const qv::Command& command : program_commands()) std::cout << command.name << '\n';
    return 0;
  }
  std::cerr << "quorvane-call: unknown option " << option << "\n\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && argv[1][0] == '-') return run_option(argv[1]);
  if (argc < 2 || argc > 3 || argv[1][0] == '-') {
    std::cerr << kUsage;
    return 2;
  }
  // The command line's message, read once: the arguments' keys beside cmd and the two reply
  // identifiers, as the page writes its messages.
  qv::Json object = qv::Json::object();
  object["cmd"] = argv[1];
  object["callback"] = 1;
  object["error"] = 2;
  if (argc == 3) {
    qv::Json args = qv::Json::parse(argv[2], nullptr, false);
    if (args.is_discarded() || !args.is_object()) {
      std::cerr << "quorvane-call: ARGS-JSON must be a JSON object\n";
      return 2;
    }
    for (auto& [key, value] : args.items()) object[key] = std::move(value);
  }
  std::string problem;
  auto message = qv::read_message(std::move(object), problem);
  if (!message) {
    // Only ARGS-JSON's own callback or error keys can spoil the identifiers.
    std::cerr << "quorvane-call: " << problem << '\n';
    return 2;
  }

  asio::thread_pool pool(4);
  std::promise<std::pair<uint32_t, std::string>> answer;
  qv::Dispatcher dispatcher(program_commands(), {qv::SysRoot::from_env(), pool.get_executor()},
                            [&answer](uint32_t id, std::string text) {
                              answer.set_value({id, std::move(text)});
                            });
  dispatcher.handle(std::move(*message));
  auto [id, text] = answer.get_future().get();
  pool.join();
  std::cout << text << '\n';
  return id == 1 ? 0 : 1;
}
