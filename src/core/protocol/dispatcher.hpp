#pragma once
// The command dispatcher: takes the page's message text, finds the command, decodes its argument,
// runs it inline or as a pool task, and sends exactly one reply through the sink.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "protocol/command.hpp"
#include "system/json_write.hpp"

namespace qv {

// Receives each reply: the identifier of the page function to call and the JSON text of its
// argument. Called on the receiving thread for inline commands and on a pool thread for worker
// commands; the window shell hops to the UI thread itself.
using ReplySink = std::function<void(uint32_t id, std::string json_text)>;

// A parsed command message.
struct Message {
  std::string cmd;
  uint32_t callback = 0;
  uint32_t error = 0;
  Json args = Json::object();  // every key but cmd, callback and error
};

// Parses a message text; on failure gives nothing and sets `problem`.
std::optional<Message> parse_message(std::string_view text, std::string& problem);

class Dispatcher {
 public:
  Dispatcher(const CommandTable& table, CommandEnv env, ReplySink sink);
  // Handles one message. Messages that cannot be answered (not JSON, no numeric callback or
  // error) are logged on standard error and dropped.
  void handle(std::string_view message_text);

 private:
  void reply(uint32_t id, const Json& value) const;
  std::unordered_map<std::string, Command> commands_;
  CommandEnv env_;
  ReplySink sink_;
};

}  // namespace qv
