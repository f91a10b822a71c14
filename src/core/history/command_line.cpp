/*
 * Turns the raw bytes of /proc/<pid>/cmdline into one display line.
 */
#include "history/command_line.hpp"

#include "system/text.hpp"

namespace qv::history {

namespace {
constexpr size_t kMaxBytes = 4096;
}

// /proc/<pid>/cmdline: "/usr/bin/python3\0-m\0http.server\0"
std::string command_line_text(std::string_view bytes) {
  while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  // The trailing NULs go first, so the line ends without a space. The cut may split a multibyte
  // character, which the UTF-8 pass sees.
  if (bytes.size() > kMaxBytes) bytes = bytes.substr(0, kMaxBytes);
  std::string joined(bytes);
  for (char& c : joined) {
    if (c == '\0') c = ' ';
  }
  return replace_invalid_utf8(joined);
}

}  // namespace qv::history
