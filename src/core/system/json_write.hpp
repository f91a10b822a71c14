#pragma once
// Writing JSON text straight into a string, for answers too large to build as a JSON tree first
// (the process table). The text is the same as the tree's compact dump would give.
#include <string>
#include <string_view>

namespace qv {

// Appends `text` as a JSON string: quotes, backslash and control characters escaped as the
// compact dump escapes them (\b \t \n \f \r, \u00XX in lower-case hex for the others), other
// characters as they are. Text that is not valid UTF-8 is written as the dump's replacement
// handler writes it.
void append_json_string(std::string& out, std::string_view text);

}  // namespace qv
