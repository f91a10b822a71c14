#pragma once
// Writing JSON text: a value's compact text, and strings appended straight to a text for answers
// too large to build as a JSON tree first (the process table), exactly as the compact dump
// writes them.
#include <string>
#include <string_view>

#include "system/json.hpp"

namespace qv {

// Serialises a value as compact JSON text; text that is not valid UTF-8 is replaced, never
// thrown on.
std::string to_json_text(const Json& value);

// Appends `text` as a JSON string: quotes, backslash and control characters escaped as the
// compact dump escapes them (\b \t \n \f \r, \u00XX in lower-case hex for the others), other
// characters as they are. Text that is not valid UTF-8 is written as the dump's replacement
// handler writes it.
void append_json_string(std::string& out, std::string_view text);

}  // namespace qv
