#pragma once
// Reading the arguments of a command that takes them at the top level of the message
// ({cmd, callback, error, pid, signal}): each key is one argument, refused on its own with the
// usual decoder texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/outcome.hpp"
#include "system/json.hpp"

namespace qv {

// The text argument `key` of `args`. Nothing when it is missing or not a string; `refused`
// then holds the argument error ("missing required key", "invalid type: integer `5`, expected a
// string").
std::optional<std::string> text_arg(const Json& args, const std::string& key, Outcome& refused);

// The optional whole-number argument `key` of `args` into `out`: left empty when the key is
// missing or null. False when it holds anything but a number from 0 to 2^64 - 1; `refused` then
// holds the argument error ("invalid type: string \"5\", expected u64").
bool optional_u64_arg(const Json& args, const std::string& key, std::optional<uint64_t>& out,
                      Outcome& refused);

}  // namespace qv
