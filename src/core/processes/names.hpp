#pragma once
// A process's name. The kernel keeps the first 15 bytes of the executable's file name (or of the
// name the program gave itself); the longer name is found again from the executable and the
// command line, which also mends a name the cut left ending inside a multibyte character.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// TASK_COMM_LEN less its terminating zero.
inline constexpr size_t kCommBytes = 15;

// The first argument of /proc/<pid>/cmdline and the one after it, as bytes (empty when absent).
struct LeadingArgs {
  std::string_view first;
  std::string_view second;
};
LeadingArgs leading_args(std::string_view cmdline_bytes);

// When `comm` (the kernel's name, as bytes) is 15 bytes long and the file name of the
// executable, of the first argument or of the second (a script's path, after its interpreter)
// begins with those bytes, that longer file name is the full name; otherwise `comm`. Either is
// made valid UTF-8 only then, so a character the cut split is still found whole:
//   "abcdefghijklmn\xc3" with /usr/sbin/abcdefghijklmné-daemon gives "abcdefghijklmné-daemon"
std::string full_name(std::string_view comm, std::string_view executable, LeadingArgs args);

// True when `comm` is as long as the kernel keeps and its last character is incomplete: the
// kernel cut the name inside it ("abcdefghijklmn\xc3").
bool cut_mid_character(std::string_view comm);

}  // namespace qv
