#pragma once
// The command line of a process as the history shows it.
#include <string>
#include <string_view>

namespace qv::history {

// The arguments of /proc/<pid>/cmdline (each ended by a NUL byte) joined by single spaces, made
// valid UTF-8; empty for a kernel thread, whose file is empty. At most 4,096 bytes are kept.
std::string command_line_text(std::string_view cmdline_bytes);

}  // namespace qv::history
