/*
 * Turns the page's command messages into Message records. read_message checks the two reply
 * identifiers, then command_of takes the name and the remaining keys. parse_message parses the
 * text first.
 */
#include "protocol/message.hpp"

namespace qv {

namespace {

std::optional<uint32_t> read_id(const Json& v) {
  // Only whole JSON numbers qualify, so 1.0, "5" and true are refused. Example: 7 gives 7, while
  // -1 and 4294967296 give nothing.
  if (!v.is_number_integer() && !v.is_number_unsigned()) return std::nullopt;
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(u);
  }
  auto i = v.get<int64_t>();
  if (i < 0 || i > static_cast<int64_t>(UINT32_MAX)) return std::nullopt;
  return static_cast<uint32_t>(i);
}

}  // namespace

Message command_of(Json object) {
  Message m;
  // A missing or non-text name cannot match the table; it is answered as not found.
  if (object.contains("cmd") && object["cmd"].is_string()) m.cmd = object["cmd"].get<std::string>();
  for (auto& [key, value] : object.items()) {
    if (key != "cmd" && key != "callback" && key != "error") m.args[key] = std::move(value);
  }
  return m;
}

std::optional<Message> read_message(Json doc, std::string& problem) {
  if (!doc.is_object()) {
    problem = "message is not a JSON object";
    return std::nullopt;
  }
  auto cb = doc.contains("callback") ? read_id(doc["callback"]) : std::nullopt;
  auto err = doc.contains("error") ? read_id(doc["error"]) : std::nullopt;
  // Both identifiers are read before command_of, because command_of consumes the document.
  if (!cb || !err) {
    problem = "message lacks a numeric callback or error identifier";
    return std::nullopt;
  }
  Message m = command_of(std::move(doc));
  m.callback = *cb;
  m.error = *err;
  return m;
}

std::optional<Message> parse_message(std::string_view text, std::string& problem) {
  Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    problem = "message is not JSON";
    return std::nullopt;
  }
  return read_message(std::move(doc), problem);
}

}  // namespace qv
