#pragma once
// What a command hands back to the dispatcher: a result, an error text, or a refused argument.
#include <string>
#include <utility>

#include "system/json.hpp"

namespace qv {

struct Outcome {
  enum class Kind { Ok, Error, BadArgs };
  Kind kind = Kind::Ok;
  Json value;  // Ok: the result; Error: the error text; BadArgs: the decoder's detail text
  // Ok only: the result already written as JSON text, sent as it is instead of `value` (large
  // answers skip the JSON tree and a second copy).
  std::string text;

  static Outcome ok(Json result) { return {Kind::Ok, std::move(result), {}}; }
  static Outcome ok_text(std::string json_text) {
    return {Kind::Ok, nullptr, std::move(json_text)};
  }
  static Outcome error(std::string text) { return {Kind::Error, Json(std::move(text)), {}}; }
  // The dispatcher wraps the detail into the "invalid args" text of the command.
  static Outcome bad_args(std::string detail) {
    return {Kind::BadArgs, Json(std::move(detail)), {}};
  }
};

}  // namespace qv
