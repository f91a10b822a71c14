#pragma once
// The texts in which a command's argument is refused, as the usual JSON decoder words them: what
// was found, what was expected. The settings sections and the process row decode with them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/json.hpp"

namespace qv {

// How the decoder names an unexpected value: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_json(const Json& value);

// "invalid type: integer `5`, expected a string"
std::string invalid_type(const Json& found, std::string_view expected);
// "invalid value: integer `-1`, expected u32"
std::string invalid_value(const Json& found, std::string_view expected);
// "invalid length 3, expected struct Process with 11 elements"
std::string invalid_length(size_t length, std::string_view expected);
// "struct Process"
std::string struct_named(std::string_view type_name);
// "struct Process with 11 elements"; "element" for one.
std::string struct_with_elements(std::string_view type_name, size_t count);
// "missing field `pid`"
std::string missing_field(std::string_view name);

// A whole number from 0 to 2^64 - 1. Nothing for anything else, with the decoder's text in
// `problem`: "invalid type: string \"5\", expected u64", "invalid value: integer `-1`, expected
// u64".
std::optional<uint64_t> decode_u64(const Json& value, std::string& problem);

}  // namespace qv
