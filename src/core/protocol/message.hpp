#pragma once
// The page's command message, {cmd, callback, error, ...arguments}, read once where it enters
// (the window's router, quorvane-call --serve, quorvane-call's command line) and handed on as a
// record to the dispatcher or the ssh link.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/json.hpp"

namespace qv {

struct Message {
  std::string cmd;  // empty when the message named none (no command matches it)
  uint32_t callback = 0;
  uint32_t error = 0;
  Json args = Json::object();  // every key but cmd, callback and error, in the message's order
};

// The name and arguments of a message object: `cmd` when it is a text, and every key but cmd,
// callback and error. The reply identifiers are left at 0 for the caller to set.
Message command_of(Json object);

// A message object with both reply identifiers (whole numbers from 0 to 2^32 - 1). On failure
// gives nothing and sets `problem`.
std::optional<Message> read_message(Json doc, std::string& problem);

// A message text: read_message of its JSON.
std::optional<Message> parse_message(std::string_view text, std::string& problem);

}  // namespace qv
