#pragma once
// Runs a helper program found on the search path, without a shell, and reads its output whole.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// Starts `program` (looked up on PATH) with `args`, its standard input and error on /dev/null,
// reads its standard output to the end and waits for it. The program runs in the C locale so its
// labels are the untranslated ones the caller looks for. Nothing when it cannot be started or its
// output is not valid UTF-8; the exit status is not looked at. With a `limit`, a program that has
// not finished its output by then is ended (with everything it started: it runs in a process
// group of its own), reaped, and counts as one that gave nothing.
std::optional<std::string> program_output(
    const std::string& program, const std::vector<std::string>& args = {},
    std::optional<std::chrono::milliseconds> limit = std::nullopt);

}  // namespace qv
