#pragma once
// The command dispatcher: takes a message read where it entered (protocol/message.hpp), finds the
// command, decodes its argument, runs it inline or as a pool task, and sends exactly one reply
// through the sink.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "protocol/command.hpp"
#include "protocol/message.hpp"
#include "system/json_write.hpp"

namespace qv {

// Receives each reply: the identifier of the page function to call and the JSON text of its
// argument. Called on the receiving thread for inline commands and on a pool thread for worker
// commands; the window shell hops to the UI thread itself.
using ReplySink = std::function<void(uint32_t id, std::string json_text)>;

class Dispatcher {
 public:
  Dispatcher(const CommandTable& table, CommandEnv env, ReplySink sink);
  // Handles one message: answers it exactly once, on its callback or its error identifier. A
  // `batch` message (protocol/batch.hpp) runs each of its commands and answers them together.
  void handle(Message message);
  // Answers `error_id` with `text`, for a message refused before it reaches a command.
  void refuse(uint32_t error_id, const std::string& text) const;

 private:
  // Gets the outcome of one command: whether it answered on its success side, and its JSON text.
  using Finished = std::function<void(bool ok, std::string json_text)>;
  // Runs one command (looked up, its argument decoded, inline or on the pool); `finished` runs
  // exactly once.
  void run(Message message, Finished finished);
  void run_batch(Message message);
  void reply(uint32_t id, const Json& value) const;
  std::unordered_map<std::string, Command> commands_;
  CommandEnv env_;
  ReplySink sink_;
};

}  // namespace qv
