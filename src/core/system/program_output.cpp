/*
 * Runs a helper program with only its standard output piped, collects that output whole, and
 * always waits for the program before answering.
 */
#include "system/program_output.hpp"

#include <signal.h>
#include <unistd.h>

#include "system/child_process.hpp"
#include "system/text.hpp"

namespace qv {

std::optional<std::string> program_output(const std::string& program,
                                          const std::vector<std::string>& args,
                                          std::optional<std::chrono::milliseconds> limit) {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (limit) deadline = std::chrono::steady_clock::now() + *limit;
  std::vector<std::string> command{program};
  command.insert(command.end(), args.begin(), args.end());
  // A process group of its own, so that a program past its limit is ended with its children.
  std::string problem;
  // Standard output stays piped by default, while input and error go to /dev/null.
  auto child = spawn_child(command, {.own_group = true, .c_locale = true}, problem);
  if (!child) return std::nullopt;

  std::string out;
  bool finished = read_to_end(child->out, out, deadline);
  ::close(child->out);
  // Past the deadline, the whole group is killed so that nothing it started keeps running.
  if (!finished) signal_child(*child, SIGKILL);
  // The program is reaped on every path. Its status is ignored.
  wait_for_child(*child);
  if (!finished || !is_valid_utf8(out)) return std::nullopt;
  return out;
}

}  // namespace qv
