/*
 * Routes each page message to its command in the table and makes sure every message gets one
 * reply. handle sends `batch` messages to run_batch and all others to run. run looks up the name,
 * extracts the argument, and calls the command inline or spawns it on the executor. It then turns
 * the Outcome into JSON text for a Finished callback. For a single message, that callback picks
 * the callback or error identifier; for a batch, it fills one slot of a shared BatchAnswers.
 */
#include "protocol/dispatcher.hpp"

#include <asio/co_spawn.hpp>
#include <exception>
#include <memory>

#include "protocol/batch.hpp"

namespace qv {

namespace {

std::string invalid_args(const std::string& key, const Command& c, const std::string& detail) {
  return "invalid args `" + key + "` for command `" + c.name + "`: " + detail;
}

// Example: key `pid` of command `c` gives "invalid args `pid` for command `c`: command c missing
// required key pid".
std::string missing_key(const std::string& key, const Command& c) {
  return invalid_args(key, c, "command " + c.name + " missing required key " + key);
}

// The "invalid args" text of a refused argument: the key the handler named (commands that take
// the whole arguments object) or the table's key.
std::string refusal_text(const Command& c, const Outcome& outcome) {
  const std::string& key = outcome.arg_key.empty() ? c.arg_key : outcome.arg_key;
  // A null value is how Outcome::missing_arg marks an absent key, so it gets the missing-key text;
  // any other BadArgs value is the decoder's detail string.
  if (outcome.value.is_null()) return missing_key(key, c);
  return invalid_args(key, c, outcome.value.get<std::string>());
}

}  // namespace

Dispatcher::Dispatcher(const CommandTable& table, CommandEnv env, ReplySink sink)
    : env_(std::move(env)), sink_(std::move(sink)) {
  // emplace keeps the first entry when two table entries share a name. The map is only filled
  // here, so the Command references held by pending tasks stay valid as long as the dispatcher
  // lives.
  for (const auto& c : table) commands_.emplace(c.name, c);
}

void Dispatcher::reply(uint32_t id, const Json& value) const {
  sink_(id, to_json_text(value));
}

void Dispatcher::refuse(uint32_t error_id, const std::string& text) const {
  reply(error_id, Json(text));
}

void Dispatcher::handle(Message message) {
  if (message.cmd == kBatchCommand) {
    run_batch(std::move(message));
    return;
  }
  const uint32_t ok_id = message.callback;
  const uint32_t err_id = message.error;
  run(std::move(message), [this, ok_id, err_id](bool ok, std::string json_text) {
    sink_(ok ? ok_id : err_id, std::move(json_text));
  });
}

void Dispatcher::run_batch(Message message) {
  std::string problem;
  auto commands = read_batch(message.args, problem);
  if (!commands) {
    reply(message.error, Json(problem));
    return;
  }
  // An empty batch is answered at once with an empty array; every batch that was read is answered
  // on its callback identifier.
  if (commands->empty()) {
    sink_(message.callback, "[]");
    return;
  }
  // Each per-command callback holds a copy of this pointer, so the answers object lives until the
  // last command, however late, has finished.
  auto answers = std::make_shared<BatchAnswers>(
      commands->size(), [this, ok_id = message.callback](std::string json_text) {
        sink_(ok_id, std::move(json_text));
      });
  for (size_t i = 0; i < commands->size(); ++i) {
    run(std::move((*commands)[i]), [answers, i](bool ok, std::string json_text) {
      answers->set(i, ok, std::move(json_text));
    });
  }
}

void Dispatcher::run(Message message, Finished finished) {
  auto it = commands_.find(message.cmd);
  if (it == commands_.end()) {
    finished(false, to_json_text(Json("command " + message.cmd + " not found")));
    return;
  }
  const Command& command = it->second;

  // Step one of decoding happens here for both kinds: an absent argument key.
  Json arg;  // null for commands without an argument
  // kArgsObject commands get the whole arguments object. A command with one key gets only that
  // key's value, and its other arguments are dropped.
  if (command.arg_key == kArgsObject) {
    arg = std::move(message.args);  // the handler reads and refuses each key itself
  } else if (!command.arg_key.empty()) {
    if (!message.args.contains(command.arg_key)) {
      finished(false, to_json_text(Json(missing_key(command.arg_key, command))));
      return;
    }
    arg = std::move(message.args[command.arg_key]);
  }

  // An Ok outcome with pre-written text is sent unchanged, so ok_text results skip serialisation.
  // Otherwise the value is written, and an empty Ok sends null.
  auto finish = [finished = std::move(finished), &command](Outcome& outcome) {
    switch (outcome.kind) {
      case Outcome::Kind::Ok:
        if (!outcome.text.empty()) {
          finished(true, std::move(outcome.text));
        } else {
          finished(true, to_json_text(outcome.value));
        }
        break;
      case Outcome::Kind::Error:
        finished(false, to_json_text(outcome.value));
        break;
      case Outcome::Kind::BadArgs:
        finished(false, to_json_text(Json(refusal_text(command, outcome))));
        break;
    }
  };

  if (command.runs == Runs::Inline) {
    Outcome outcome;
    try {
      outcome = command.run_inline(arg, env_);
    } catch (const std::exception& e) {
      outcome = Outcome::error(std::string("command failed: ") + e.what());
    }
    finish(outcome);
    return;
  }

  // Worker command: the task owns copies of everything it needs; the dispatcher outlives it
  // in the program (it lives as long as the window) and in quorvane-call (joined before exit).
  asio::co_spawn(env_.executor, command.run_worker(std::move(arg), env_),
                 [finish](std::exception_ptr failure, Outcome outcome) {
                   // A worker's exception arrives as an exception_ptr; rethrowing it lets its
                   // message become the Error text. Anything not derived from std::exception gets
                   // the bare "command failed".
                   if (failure) {
                     try {
                       std::rethrow_exception(failure);
                     } catch (const std::exception& e) {
                       outcome = Outcome::error(std::string("command failed: ") + e.what());
                     } catch (...) {
                       outcome = Outcome::error("command failed");
                     }
                   }
                   finish(outcome);
                 });
}

}  // namespace qv
