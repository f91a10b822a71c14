#include "settings/decode.hpp"

#include "protocol/decode.hpp"

namespace qv {

namespace {

Failure decode_value(const Json& v, Period& out) {
  if (v.is_number_unsigned() || v.is_number_integer()) {
    // Both integer kinds: parsed JSON holds non-negative numbers as unsigned, but a value
    // built in code may hold them as signed.
    bool negative = v.is_number_integer() && v.get<int64_t>() < 0;
    if (negative || (!negative && v.get<uint64_t>() > UINT32_MAX)) {
      return invalid_value(v, "u32");
    }
    out = static_cast<Period>(v.get<uint64_t>());
    return std::nullopt;
  }
  return invalid_type(v, "u32");
}

// The settings file holds one "key=value" line per field and joins the columns list with ",",
// so a value holding a line break (or any other control character) or "=", or a column
// holding ",", would change other settings or make the file unreadable on the next read.
// Such texts are refused here, before anything is written.
Failure file_safe(const Json& v, bool list_item) {
  const std::string& text = v.get_ref<const std::string&>();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    // C0 controls, DEL, and the C1 controls U+0080 to U+009F (0xC2 0x80..0x9F in UTF-8).
    const bool c1 = byte == 0xc2 && i + 1 < text.size() &&
                    (static_cast<unsigned char>(text[i + 1]) & 0xe0) == 0x80;
    if (byte < 0x20 || byte == 0x7f || c1) {
      return "invalid value: " + describe_json(v) +
             ", expected a string without control characters";
    }
    if (c == '=') return "invalid value: " + describe_json(v) + ", expected a string without `=`";
    if (list_item && c == ',') {
      return "invalid value: " + describe_json(v) + ", expected a column name without `,`";
    }
  }
  return std::nullopt;
}

Failure decode_value(const Json& v, Text& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  if (Failure unsafe = file_safe(v, false)) return unsafe;
  out = v.get<std::string>();
  return std::nullopt;
}

Failure decode_value(const Json& v, List& out) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  List items;
  items.reserve(v.size());
  for (const Json& item : v) {
    if (!item.is_string()) return invalid_type(item, "a string");
    if (Failure unsafe = file_safe(item, true)) return unsafe;
    items.push_back(item.get<std::string>());
  }
  out = std::move(items);
  return std::nullopt;
}

template <class Record>
size_t field_count() {
  size_t n = 0;
  const Record record;
  visit_fields(record, [&n](const char*, const auto&) { ++n; });
  return n;
}

template <class Record>
Failure decode_array(const Json& arg, Record& out) {
  const size_t wanted = field_count<Record>();
  size_t index = 0;
  Failure problem;
  visit_fields(out, [&](const char*, auto& field) {
    if (problem) return;
    if (index >= arg.size()) {
      problem = invalid_length(arg.size(), struct_with_elements(Record::type_name, wanted));
      return;
    }
    problem = decode_value(arg[index++], field);
  });
  if (!problem && arg.size() > wanted) {
    problem = invalid_length(arg.size(), "fewer elements in array");
  }
  return problem;
}

template <class Record>
Failure decode_object(const Json& arg, Record& out) {
  // Values are checked in the order the object holds them, then missing fields are named in
  // field order; keys the record does not have are ignored.
  for (const auto& item : arg.items()) {
    // The key and value are named outside the lambda: clang before 16 cannot capture
    // structured bindings, and the fuzz build uses clang.
    const std::string& key = item.key();
    const Json& value = item.value();
    Failure problem;
    visit_fields(out, [&](const char* name, auto& field) {
      if (key == name) problem = decode_value(value, field);
    });
    if (problem) return problem;
  }
  Failure missing;
  visit_fields(out, [&](const char* name, const auto&) {
    if (!missing && !arg.contains(name)) missing = missing_field(name);
  });
  return missing;
}

}  // namespace

template <class Record>
Failure decode_record(const Json& arg, Record& out) {
  if (arg.is_object()) return decode_object(arg, out);
  if (arg.is_array()) return decode_array(arg, out);
  return invalid_type(arg, struct_named(Record::type_name));
}

template Failure decode_record(const Json&, PorcessesConfig&);
template Failure decode_record(const Json&, PerformanceConfig&);
template Failure decode_record(const Json&, SensorsConfig&);
template Failure decode_record(const Json&, DisksConfig&);
template Failure decode_record(const Json&, NavbarConfig&);
template Failure decode_record(const Json&, HeatbarConfig&);
template Failure decode_record(const Json&, LanguageConfig&);

}  // namespace qv
