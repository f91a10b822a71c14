#pragma once
// The "[Group]" and "Key=Value" files of the desktop (desktop entries, systemd unit files,
// Flatpak's .flatpak-info): one group's keys, as written.
#include <map>
#include <string>
#include <string_view>

namespace qv::groups {

// The keys of the first group named `group`, their values trimmed of the white space around
// them. Comment lines ("#", and ";" in unit files) and lines without "=" are skipped; the first
// line of a key that appears twice wins. Localised keys ("Name[fr]") are kept under their whole
// name. Empty when the group is missing.
std::map<std::string, std::string, std::less<>> key_file_group(std::string_view text,
                                                               std::string_view group);

// A desktop entry's string value with its escapes undone: "\s" space, "\n", "\t", "\r", "\\".
std::string unescape_desktop_value(std::string_view value);

// The value of a key that is a boolean in a desktop entry: "true" (or "1", which old files use).
bool desktop_true(std::string_view value);

}  // namespace qv::groups
