/*
 * Recovers a process name longer than the kernel keeps. leading_args splits the command line at
 * its zero bytes, and full_name compares the 15-byte comm against the file names of the executable
 * and of those two arguments. cut_mid_character tells a caller when that lookup is worth the extra
 * reads. Bytes stay raw until the chosen name is returned, so a character split by the cut is
 * still matched whole.
 */
#include "processes/names.hpp"

#include "system/text.hpp"

namespace qv {

namespace {

std::string_view file_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

LeadingArgs leading_args(std::string_view bytes) {
  LeadingArgs args;
  size_t end = bytes.find('\0');
  args.first = bytes.substr(0, end);
  // No zero byte: the whole text is the first argument and the second stays empty.
  if (end == std::string_view::npos) return args;
  std::string_view rest = bytes.substr(end + 1);
  args.second = rest.substr(0, rest.find('\0'));
  return args;
}

std::string full_name(std::string_view comm, std::string_view executable, LeadingArgs args) {
  if (comm.size() == kCommBytes) {
    constexpr std::string_view kDeleted = " (deleted)";
    if (executable.ends_with(kDeleted)) executable.remove_suffix(kDeleted.size());
    for (std::string_view path : {executable, args.first, args.second}) {
      std::string_view name = file_name(path);
      // The name must be strictly longer than comm, so a file name equal to comm is never
      // preferred.
      if (name.size() > comm.size() && name.starts_with(comm)) return replace_invalid_utf8(name);
    }
  }
  return replace_invalid_utf8(comm);
}

bool cut_mid_character(std::string_view comm) {
  if (comm.size() != kCommBytes) return false;
  // Back over the continuation bytes (10xxxxxx) to the byte that began the last character.
  size_t lead = comm.size();
  size_t continuations = 0;
  while (lead > 0 && continuations < 4 &&
         (static_cast<unsigned char>(comm[lead - 1]) & 0xC0) == 0x80) {
    --lead;
    ++continuations;
  }
  if (lead == 0) return false;
  auto first = static_cast<unsigned char>(comm[lead - 1]);
  size_t length = (first & 0xE0) == 0xC0   ? 2
                  : (first & 0xF0) == 0xE0 ? 3
                  : (first & 0xF8) == 0xF0 ? 4
                                           : 1;
  // Example: a last byte \xc3 starts a 2-byte character with no continuation byte after it, so 0 +
  // 1 < 2 and the name counts as cut.
  return length > 1 && continuations + 1 < length;
}

}  // namespace qv
