#pragma once
// Child processes started without a shell: spawned with pipes to the standard streams the
// caller asks for, read with a time limit, reaped without blocking, and ended together with what
// they started when they run in a process group of their own. The lscpu runner
// (program_output) and the window's ssh link (remote/ssh_link) start theirs here.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct ChildOptions {
  // Each standard stream is either a pipe to the caller or /dev/null.
  bool pipe_in = false;
  bool pipe_out = true;
  bool pipe_err = false;
  // A process group of its own, so that signal_child reaches whatever the child started too.
  // A child that may ask for a password on the terminal (ssh) stays in the caller's group.
  bool own_group = false;
  // The caller's environment with every locale variable replaced by LC_ALL=C, so that a
  // program's labels are the untranslated ones; otherwise the environment as it is.
  bool c_locale = false;
};

// A started child: its process id and the caller's ends of the pipes asked for (-1 for streams
// on /dev/null). The descriptors are the caller's to close; they close on exec.
struct Child {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  int err = -1;
  bool own_group = false;
};

// Starts command[0], looked up on PATH, with command[1..] as its arguments. The child starts
// with SIGPIPE's default action, whatever the caller set. Nothing, with the reason in
// `problem`, when it cannot be started.
std::optional<Child> spawn_child(const std::vector<std::string>& command,
                                 const ChildOptions& options, std::string& problem);

// Reads `fd` to its end, appending to `out`; with a `deadline`, gives up once it passes and
// answers false.
bool read_to_end(int fd, std::string& out,
                 std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

// Sends `signal` to the child, or to its whole group when it has one of its own.
void signal_child(const Child& child, int signal);

// Reaps the child when it has ended, without waiting: nothing while it runs; once it has ended,
// its exit status, or -1 when a signal ended it or it cannot be waited for.
std::optional<int> reap_if_ended(const Child& child);

// Waits for the child to end and reaps it; its exit status as reap_if_ended gives it.
int wait_for_child(const Child& child);

}  // namespace qv
