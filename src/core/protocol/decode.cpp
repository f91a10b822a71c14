#include "protocol/decode.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace qv {

namespace {

// A double as the decoder prints it: the shortest text that reads back to the same value,
// never in exponent form, with ".0" added to a whole number.
std::string float_text(double value) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return "NaN";
  std::string text(buf, end);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// A string quoted with the usual escapes for quotes, backslashes and control characters.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          char hex[16];
          std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

}  // namespace

std::string describe_json(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<uint64_t>()) + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<int64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + float_text(value.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + quoted(value.get<std::string>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "byte array";
  }
}

std::string invalid_type(const Json& found, std::string_view expected) {
  return "invalid type: " + describe_json(found) + ", expected " + std::string(expected);
}

std::string invalid_value(const Json& found, std::string_view expected) {
  return "invalid value: " + describe_json(found) + ", expected " + std::string(expected);
}

std::string invalid_length(size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string struct_named(std::string_view type_name) {
  return "struct " + std::string(type_name);
}

std::string struct_with_elements(std::string_view type_name, size_t count) {
  return "struct " + std::string(type_name) + " with " + std::to_string(count) +
         (count == 1 ? " element" : " elements");
}

std::string missing_field(std::string_view name) {
  return "missing field `" + std::string(name) + "`";
}

std::optional<uint64_t> decode_u64(const Json& value, std::string& problem) {
  if (value.is_number_unsigned()) return value.get<uint64_t>();
  // A parsed text holds a whole number from 0 up as unsigned; one built in code may hold it
  // signed.
  if (value.is_number_integer() && value.get<int64_t>() >= 0) {
    return static_cast<uint64_t>(value.get<int64_t>());
  }
  if (value.is_number_integer()) {
    problem = invalid_value(value, "u64");  // a negative whole number
  } else {
    problem = invalid_type(value, "u64");
  }
  return std::nullopt;
}

}  // namespace qv
