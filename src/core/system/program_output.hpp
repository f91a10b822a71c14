#pragma once
// Runs a helper program found on the search path, without a shell, and reads its output whole.
#include <optional>
#include <string>
#include <vector>

namespace qv {

// Starts `program` (looked up on PATH) with `args`, its standard input and error on /dev/null,
// reads its standard output to the end and waits for it. The program runs in the C locale so its
// labels are the untranslated ones the caller looks for. Nothing when it cannot be started or its
// output is not valid UTF-8; the exit status is not looked at.
std::optional<std::string> program_output(const std::string& program,
                                          const std::vector<std::string>& args = {});

}  // namespace qv
