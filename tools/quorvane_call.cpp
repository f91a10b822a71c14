// quorvane-call NAME [ARGS-JSON]: runs one command through the program's own dispatcher and
// command table, prints the JSON reply, and exits 0 for a success reply, 1 for an error reply.
#include <asio/thread_pool.hpp>
#include <future>
#include <iostream>
#include <string>

#include "protocol/dispatcher.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: quorvane-call NAME [ARGS-JSON]\n"
                 "  ARGS-JSON is an object whose keys are the command's arguments,\n"
                 "  for example '{\"configs\": {\"language\": \"fr\"}}'\n";
    return 2;
  }
  qv::Json message = qv::Json::object();
  message["cmd"] = argv[1];
  message["callback"] = 1;
  message["error"] = 2;
  if (argc == 3) {
    qv::Json args = qv::Json::parse(argv[2], nullptr, false);
    if (args.is_discarded() || !args.is_object()) {
      std::cerr << "quorvane-call: ARGS-JSON must be a JSON object\n";
      return 2;
    }
    for (auto& [key, value] : args.items()) message[key] = value;
  }

  asio::thread_pool pool(4);
  std::promise<std::pair<uint32_t, std::string>> answer;
  qv::Dispatcher dispatcher(qv::command_table(), {qv::SysRoot::from_env(), pool.get_executor()},
                            [&answer](uint32_t id, std::string text) {
                              answer.set_value({id, std::move(text)});
                            });
  dispatcher.handle(message.dump());
  auto [id, text] = answer.get_future().get();
  pool.join();
  std::cout << text << '\n';
  return id == 1 ? 0 : 1;
}
