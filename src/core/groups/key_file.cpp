/*
 * Reads the bracketed-group, Key=Value text of desktop entries, unit files and .flatpak-info: one
 * pass over trimmed lines collects one group's keys, and two helpers decode desktop-entry values.
 */
#include "groups/key_file.hpp"

#include "system/text.hpp"

namespace qv::groups {

std::map<std::string, std::string, std::less<>> key_file_group(std::string_view text,
                                                               std::string_view group) {
  std::map<std::string, std::string, std::less<>> keys;
  bool inside = false;
  bool seen = false;
  for (auto raw : split_lines(text)) {
    auto line = trim(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      if (seen) break;  // only the first group of that name
      // Only an exact name between the brackets enters the group; once the wanted group has been
      // entered, the next header of any name ends the scan.
      inside = line.size() >= 2 && line.back() == ']' && line.substr(1, line.size() - 2) == group;
      seen = inside;
      continue;
    }
    if (!inside) continue;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    auto key = trim(line.substr(0, equals));
    if (key.empty()) continue;
    // emplace keeps the first value of a repeated key. A line starting with ";" was already
    // skipped, whatever the kind of file.
    keys.emplace(std::string(key), std::string(trim(line.substr(equals + 1))));
  }
  return keys;
}

std::string unescape_desktop_value(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // A lone trailing backslash is copied as it is, and an unknown escape keeps both of its
    // characters.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char next = value[++i];
    switch (next) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        out += next;
    }
  }
  return out;
}

bool desktop_true(std::string_view value) {
  return value == "true" || value == "1";
}

}  // namespace qv::groups
