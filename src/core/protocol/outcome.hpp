#pragma once
// What a command hands back to the dispatcher: a result, an error text, or a refused argument.
#include <string>
#include <utility>

#include "system/json.hpp"

namespace qv {

struct Outcome {
  enum class Kind { Ok, Error, BadArgs };
  Kind kind = Kind::Ok;
  // Ok: the result; Error: the error text; BadArgs: the decoder's detail text, or null when the
  // argument is missing
  Json value;
  // Ok only: the result already written as JSON text, sent as it is instead of `value` (large
  // answers skip the JSON tree and a second copy).
  std::string text;
  // BadArgs of a command that takes its arguments at the top level of the message: the key of
  // the argument refused. Empty for the others, whose one key the table gives.
  std::string arg_key;

  static Outcome ok(Json result) { return {Kind::Ok, std::move(result), {}, {}}; }
  static Outcome ok_text(std::string json_text) {
    return {Kind::Ok, nullptr, std::move(json_text), {}};
  }
  static Outcome error(std::string text) { return {Kind::Error, Json(std::move(text)), {}, {}}; }
  // The dispatcher wraps the detail into the "invalid args" text of the command.
  static Outcome bad_args(std::string detail) {
    return {Kind::BadArgs, Json(std::move(detail)), {}, {}};
  }
  // The argument `key` of a command that takes the whole arguments object was refused; the
  // dispatcher names that key in the "invalid args" text.
  static Outcome bad_arg(std::string key, std::string detail) {
    return {Kind::BadArgs, Json(std::move(detail)), {}, std::move(key)};
  }
  // The argument `key` is missing: "command <name> missing required key <key>".
  static Outcome missing_arg(std::string key) {
    return {Kind::BadArgs, nullptr, {}, std::move(key)};
  }
};

}  // namespace qv
