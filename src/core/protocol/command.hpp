#pragma once
// The shape of one command of the table: its name, where it runs, its argument key and handler.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <functional>
#include <string>
#include <vector>

#include "protocol/outcome.hpp"
#include "system/json.hpp"
#include "system/sysroot.hpp"

namespace qv {

// What every handler gets: the root of the kernel files and the worker pool's executor (for
// timers and sub-tasks). Copied into each task; holds nothing that outlives a command.
struct CommandEnv {
  SysRoot root;
  asio::any_io_executor executor;
};

// Inline commands run on the thread that receives messages (the UI thread in the program);
// worker commands run as tasks on the pool and may suspend.
enum class Runs { Inline, Worker };

// The argument key of a command that takes its arguments at the top level of the message, each
// under its own key ({cmd, callback, error, pid, signal}): its handler gets the whole arguments
// object and refuses a key with Outcome::bad_arg or Outcome::missing_arg (protocol/args.hpp).
inline constexpr const char* kArgsObject = "*";

// `arg` is the value under the command's argument key, the whole arguments object for
// kArgsObject, or null for commands without arguments.
using InlineHandler = std::function<Outcome(const Json& arg, const CommandEnv& env)>;
using WorkerHandler = std::function<asio::awaitable<Outcome>(Json arg, CommandEnv env)>;

struct Command {
  std::string name;
  Runs runs = Runs::Worker;
  std::string arg_key;  // "configs", "process", kArgsObject, or empty for none
  InlineHandler run_inline;
  WorkerHandler run_worker;
};

using CommandTable = std::vector<Command>;

// The core's rows of the command table: the settings and every collector (commands.cpp). The
// programs add the history's rows and their own to them (src/app/shared_commands.cpp).
CommandTable core_commands();

}  // namespace qv
