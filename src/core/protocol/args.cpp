/*
 * Pulls single arguments out of a command's arguments object. Each failure writes its error into
 * `refused` and leaves the other keys untouched.
 */
#include "protocol/args.hpp"

#include "protocol/decode.hpp"

namespace qv {

std::optional<std::string> text_arg(const Json& args, const std::string& key, Outcome& refused) {
  if (!args.is_object() || !args.contains(key)) {
    refused = Outcome::missing_arg(key);
    return std::nullopt;
  }
  const Json& value = args[key];
  if (!value.is_string()) {
    refused = Outcome::bad_arg(key, invalid_type(value, "a string"));
    return std::nullopt;
  }
  return value.get<std::string>();
}

bool optional_u64_arg(const Json& args, const std::string& key, std::optional<uint64_t>& out,
                      Outcome& refused) {
  // Cleared first, so a missing, null or refused key never leaves an earlier value behind.
  out.reset();
  // A null value counts as absent, which is success with `out` left empty.
  if (!args.is_object() || !args.contains(key) || args[key].is_null()) return true;
  std::string problem;
  out = decode_u64(args[key], problem);
  if (!out) refused = Outcome::bad_arg(key, problem);
  return out.has_value();
}

}  // namespace qv
