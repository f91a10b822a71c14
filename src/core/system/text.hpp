#pragma once
// Small text helpers shared by the collectors: line and word splitting as the kernel files need
// it, checked number parsing with fixed error texts, and fixed-decimal formatting.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Lines split at line feeds; a carriage return before the line feed is dropped, empty lines
// are skipped.
std::vector<std::string_view> split_lines(std::string_view text);
// Words split at runs of ASCII white space.
std::vector<std::string_view> split_words(std::string_view text);
std::string_view trim(std::string_view text);

bool is_valid_utf8(std::string_view text);
// The text with every byte sequence that is not valid UTF-8 replaced by U+FFFD (one per
// maximal invalid sequence prefix, as decoders usually do).
std::string replace_invalid_utf8(std::string_view text);
// The system's description of an errno value, for example "No such file or directory".
std::string os_error_text(int err);

// Checked unsigned parsing. Accepts an optional leading "+" and decimal digits only. Errors:
// "cannot parse integer from empty string", "invalid digit found in string",
// "number too large to fit in target type".
struct ParsedU64 {
  std::optional<uint64_t> value;
  std::string error;
};
ParsedU64 parse_u64(std::string_view text, uint64_t max = UINT64_MAX);
std::optional<uint64_t> to_u64(std::string_view text);  // nothing on any error
std::optional<int64_t> to_i64(std::string_view text);   // optional sign, decimal digits
std::optional<int32_t> to_i32(std::string_view text);
std::optional<double> to_double(std::string_view text);  // a plain decimal number

// printf-style "%.Nf": rounds the exact binary value half to even.
std::string fixed(double value, int decimals);

}  // namespace qv
