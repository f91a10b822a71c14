/*
 * Turns JSON values into compact text and appends strings in the same escaped form, so answers
 * assembled piece by piece match a full dump.
 */
#include "system/json_write.hpp"

#include "system/text.hpp"

namespace qv {

std::string to_json_text(const Json& value) {
  // No indentation and no ASCII escaping, so non-ASCII characters stay as UTF-8; invalid bytes are
  // replaced instead of throwing.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void append_json_string(std::string& out, std::string_view text) {
  if (!is_valid_utf8(text)) {
    // Rare (the readers hand over validated text): the dump's own replacement rules.
    out += to_json_text(Json(std::string(text)));
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t plain = 0;  // start of the run of characters copied as they are
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // Bytes of 0x80 and above pass through unchanged, because the text was already checked as
    // valid UTF-8.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Writes out the plain run before this character, which is then escaped.
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(escaped, sizeof escaped);
      }
    }
  }
  // Writes the plain run after the last escaped character.
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

}  // namespace qv
