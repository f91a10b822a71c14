#pragma once
// The line protocol of `quorvane-call --serve`: one JSON object per line each way.
//
//   serve  -> {"quorvane_serve":1,"program":"quorvane-call","version":"1.0.0"}   first, once
//   client -> {"id":7,"cmd":"get_processes"}                     arguments beside cmd, as the page
//   serve  -> {"id":7,"ok":[...]}  or  {"id":7,"error":"..."}    in completion order
//   serve  -> {"id":null,"error":"line 3: ..."}                   a line that has no usable id
//
// Everything here is text in, record or text out; the session and the channel use it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/message.hpp"
#include "system/json.hpp"

namespace qv::remote {

// Raised whenever a message or answer changes meaning; both ends must speak the same number.
inline constexpr int kServeProtocolVersion = 1;

// The longest line the serving side reads (a request is a command name and a few arguments).
inline constexpr size_t kMaxRequestLine = 1 << 20;

// The first line the serving side writes.
std::string hello_line(std::string_view program_version);

// What the first line of a connection says.
struct Hello {
  enum class Kind {
    Ok,        // a hello of our protocol version
    Skew,      // a hello of another version: reported, the connection is not used
    NotHello,  // JSON without the hello key, or not JSON at all (a login banner, say)
  };
  Kind kind = Kind::NotHello;
  int protocol = 0;             // the number announced (Ok, Skew)
  std::string program_version;  // "1.0.0", or empty when it was not given
};
Hello read_hello(std::string_view line);

// One request line, read: its id and the message the dispatcher takes (cmd and the arguments;
// neither the id nor page identifiers sent along are arguments). The message's reply
// identifiers are left for the session to set. `problem` is set when the line cannot be
// answered on an id.
struct Request {
  uint64_t id = 0;
  Message message;
};
std::optional<Request> read_request(std::string_view line, std::string& problem);

// The request line for `message` under `id`: its cmd and arguments (an argument named id
// would be read back as the request's id, and is left out).
std::string request_line(uint64_t id, const Message& message);

// An answer line. `json_text` is the answer's compact JSON text; raw line breaks in it (only
// possible as whitespace in valid JSON) become spaces so the answer stays on one line.
std::string answer_line(uint64_t id, bool ok, std::string json_text);
// The answer to a line that had no usable id.
std::string unanswerable_line(std::string_view problem);

// An answer line, read. `value` is the JSON text of the answer. Lines in the form answer_line
// writes are split without parsing the answer (the process table is large); any other valid
// form is parsed.
struct Answer {
  std::optional<uint64_t> id;  // empty for the answer to an unusable line
  bool ok = false;
  std::string value;
};
std::optional<Answer> read_answer(std::string_view line);

}  // namespace qv::remote
