/*
 * Writes and reads the lines of the serve protocol: the hello, request lines with a 64-bit id
 * beside the command message, and answer lines. An answer line wraps a reply's JSON text under
 * "ok" or "error", or carries a null id for a line that could not be read. read_answer has a fast
 * path for the exact form answer_line writes and falls back to a full parse for any other layout.
 */
#include "remote/serve_protocol.hpp"

#include <charconv>

#include "system/json_write.hpp"

namespace qv::remote {

namespace {

constexpr char kHelloKey[] = "quorvane_serve";

// Unlike the 32-bit message identifiers, request ids take the whole range 0 to 2^64 - 1; negative
// and fractional numbers are refused.
std::optional<uint64_t> read_id(const Json& value) {
  if (value.is_number_unsigned()) return value.get<uint64_t>();
  if (value.is_number_integer() && value.get<int64_t>() >= 0) {
    return static_cast<uint64_t>(value.get<int64_t>());
  }
  return std::nullopt;
}

}  // namespace

std::string hello_line(std::string_view program_version) {
  Json hello = Json::object();
  hello[kHelloKey] = kServeProtocolVersion;
  hello["program"] = "quorvane-call";
  hello["version"] = program_version;
  return to_json_text(hello);
}

Hello read_hello(std::string_view line) {
  Hello hello;
  Json doc = Json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains(kHelloKey)) return hello;
  const Json& number = doc[kHelloKey];
  if (!number.is_number_integer()) return hello;
  hello.protocol = number.get<int>();
  // Any whole number under the key marks a hello. A number that differs from kServeProtocolVersion
  // is Skew rather than a failure to read.
  hello.kind = hello.protocol == kServeProtocolVersion ? Hello::Kind::Ok : Hello::Kind::Skew;
  if (doc.contains("version") && doc["version"].is_string()) {
    hello.program_version = doc["version"].get<std::string>();
  }
  return hello;
}

std::optional<Request> read_request(std::string_view line, std::string& problem) {
  Json doc = Json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    problem = "the line is not JSON";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    problem = "the line is not a JSON object";
    return std::nullopt;
  }
  auto id = doc.contains("id") ? read_id(doc["id"]) : std::nullopt;
  if (!id) {
    problem = "the message has no id (a whole number of 0 or more)";
    return std::nullopt;
  }
  // The id is removed before command_of so that it does not end up among the command's arguments.
  doc.erase("id");
  return Request{*id, command_of(std::move(doc))};
}

std::string request_line(uint64_t id, const Message& message) {
  Json line = Json::object();
  line["id"] = id;
  line["cmd"] = message.cmd;
  for (const auto& [key, value] : message.args.items()) {
    // An `id` among the arguments is skipped so it cannot overwrite the request's own id.
    if (key != "id") line[key] = value;
  }
  return to_json_text(line);
}

std::string answer_line(uint64_t id, bool ok, std::string json_text) {
  // JSON allows raw line breaks only as whitespace between tokens, so replacing them with spaces
  // keeps the value and keeps the answer on one line. Example: id 3, ok, "[1,\n2]" gives
  // {"id":3,"ok":[1, 2]}.
  for (char& c : json_text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::string head = "{\"id\":" + std::to_string(id) + (ok ? ",\"ok\":" : ",\"error\":");
  json_text.insert(0, head);
  json_text.push_back('}');
  return json_text;
}

std::string unanswerable_line(std::string_view problem) {
  std::string line = "{\"id\":null,\"error\":";
  append_json_string(line, problem);
  line.push_back('}');
  return line;
}

std::optional<Answer> read_answer(std::string_view line) {
  // The form answer_line writes: {"id":<digits>,"ok":<value>} or {"id":<digits>,"error":<value>}.
  constexpr std::string_view kHead = "{\"id\":";
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with(kHead) && line.ends_with('}')) {
    std::string_view rest = line.substr(kHead.size());
    uint64_t id = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
    if (ec == std::errc() && end != rest.data()) {
      rest.remove_prefix(static_cast<size_t>(end - rest.data()));
      for (auto [key, ok] : {std::pair{std::string_view(",\"ok\":"), true},
                             std::pair{std::string_view(",\"error\":"), false}}) {
        // Example: {"id":12,"ok":[1]} leaves ",\"ok\":[1]}" after the digits, and the value
        // between the key and the closing brace is "[1]". The size check requires at least one
        // byte of value.
        if (rest.starts_with(key) && rest.size() > key.size() + 1) {
          // The value goes to the page as it is, so it must be one JSON value: a line such as
          // {"id":1,"ok":1,"error":2} is not an answer.
          std::string_view value = rest.substr(key.size(), rest.size() - key.size() - 1);
          if (!Json::accept(value)) return std::nullopt;
          return Answer{id, ok, std::string(value)};
        }
      }
    }
  }
  // Any other key order or spacing: parse the whole line.
  Json doc = Json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("id")) return std::nullopt;
  const bool ok = doc.contains("ok");
  if (ok == doc.contains("error")) return std::nullopt;
  Answer answer;
  // A null id marks an answer to an unreadable line; answer.id then stays empty.
  if (!doc["id"].is_null()) {
    answer.id = read_id(doc["id"]);
    if (!answer.id) return std::nullopt;
  }
  answer.ok = ok;
  answer.value = to_json_text(doc[ok ? "ok" : "error"]);
  return answer;
}

}  // namespace qv::remote
