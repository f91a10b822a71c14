#pragma once
// The `batch` command: several read commands in one message, answered together. A page that
// refreshes several figures on one tick sends one message instead of one per figure:
//
//   {"cmd": "batch", "callback": 1, "error": 2,
//    "commands": [{"cmd": "get_mem_info"}, {"cmd": "get_history_span"}, {"cmd": "get_nothing"}]}
//
// is answered once, on its callback, with one entry per command in the same order, each the
// answer the command gives alone:
//
//   [{"ok": {"total": ...}}, {"ok": {...}}, {"error": "command get_nothing not found"}]
//
// Only reads (names that begin with get_) may be batched: a write or a signal keeps its own
// message, so that its answer and its order stay its own. A batch is refused as a whole (on its
// error identifier) when `commands` is missing or not a list of command objects, or names a
// command that cannot be batched.
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/message.hpp"
#include "system/json.hpp"

namespace qv {

inline constexpr char kBatchCommand[] = "batch";

// Whether `command` may be one of a batch's commands.
bool batchable(std::string_view command);

// The commands of a batch message's arguments, each with its own arguments (reply identifiers
// left at 0). On refusal gives nothing and sets `problem` to the error text of the whole batch.
std::optional<std::vector<Message>> read_batch(const Json& args, std::string& problem);

// The answer's JSON text from each command's outcome: whether it answered on its success side,
// and its JSON text.
std::string batch_answer_text(const std::vector<std::pair<bool, std::string>>& outcomes);

// Gathers the outcomes of a batch's commands, which may finish on any thread and in any order,
// and hands the whole answer to `done` once, when the last one is in.
class BatchAnswers {
 public:
  BatchAnswers(size_t count, std::function<void(std::string json_text)> done);
  // Places the outcome of command `index`. Calls `done` (outside the lock) if it was the last.
  void set(size_t index, bool ok, std::string json_text);

 private:
  std::mutex mutex_;
  std::vector<std::pair<bool, std::string>> outcomes_;
  size_t missing_;
  std::function<void(std::string)> done_;
};

}  // namespace qv
