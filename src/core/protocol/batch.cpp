#include "protocol/batch.hpp"

#include "protocol/decode.hpp"

namespace qv {

namespace {

// Built by appending: GCC 12 warns falsely (array-bounds) on a chain of + from a literal.
std::string refused(std::string_view detail) {
  std::string text = "invalid args `commands` for command `";
  text += kBatchCommand;
  text += "`: ";
  text += detail;
  return text;
}

}  // namespace

bool batchable(std::string_view command) {
  return command.starts_with("get_");
}

std::optional<std::vector<Message>> read_batch(const Json& args, std::string& problem) {
  if (!args.is_object() || !args.contains("commands")) {
    std::string detail = "command ";
    detail += kBatchCommand;
    detail += " missing required key commands";
    problem = refused(detail);
    return std::nullopt;
  }
  const Json& list = args["commands"];
  if (!list.is_array()) {
    problem = refused(invalid_type(list, "a sequence"));
    return std::nullopt;
  }
  std::vector<Message> commands;
  commands.reserve(list.size());
  for (const Json& entry : list) {
    if (!entry.is_object()) {
      problem = refused(invalid_type(entry, "a command object"));
      return std::nullopt;
    }
    Message m = command_of(entry);
    // A missing or misspelt name is the command's own answer ("not found"), like a lone message;
    // a name that is not a read is a fault of the whole request.
    if (!m.cmd.empty() && !batchable(m.cmd)) {
      std::string detail = "command ";
      detail += m.cmd;
      detail += " cannot be batched: only get_ commands can";
      problem = refused(detail);
      return std::nullopt;
    }
    commands.push_back(std::move(m));
  }
  return commands;
}

std::string batch_answer_text(const std::vector<std::pair<bool, std::string>>& outcomes) {
  size_t size = 2;
  for (const auto& [ok, text] : outcomes) size += text.size() + 12;
  std::string out;
  out.reserve(size);
  out += '[';
  for (size_t i = 0; i < outcomes.size(); ++i) {
    if (i > 0) out += ',';
    out += outcomes[i].first ? "{\"ok\":" : "{\"error\":";
    out += outcomes[i].second;
    out += '}';
  }
  out += ']';
  return out;
}

BatchAnswers::BatchAnswers(size_t count, std::function<void(std::string)> done)
    : outcomes_(count), missing_(count), done_(std::move(done)) {}

void BatchAnswers::set(size_t index, bool ok, std::string json_text) {
  {
    std::lock_guard lock(mutex_);
    if (index >= outcomes_.size() || missing_ == 0) return;
    outcomes_[index] = {ok, std::move(json_text)};
    if (--missing_ > 0) return;
  }
  // The last outcome: nobody else touches the list any more.
  done_(batch_answer_text(outcomes_));
}

}  // namespace qv
