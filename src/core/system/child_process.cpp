/*
 * Starts programs directly, without a shell, through posix_spawnp, and gives the caller the ends
 * of pipes to the child's standard streams. spawn_child builds the pipes, file actions and spawn
 * attributes, then closes the child's pipe ends in the caller. The returned Child is what
 * read_to_end, signal_child, reap_if_ended and wait_for_child work on. A caller reads the pipes it
 * asked for, signals the child if needed, and must reap it with one of the two wait calls.
 */
#include "system/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

extern char** environ;

namespace qv {

namespace {

// The caller's environment with every locale variable replaced by LC_ALL=C.
std::vector<std::string> c_locale_environment() {
  std::vector<std::string> env;
  // Copies each entry except those starting with LC_, LANG= or LANGUAGE=, so LC_ALL=C is the only
  // locale setting the child sees.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view var = *e;
    if (var.starts_with("LC_") || var.starts_with("LANG=") || var.starts_with("LANGUAGE=")) {
      continue;
    }
    env.emplace_back(var);
  }
  env.emplace_back("LC_ALL=C");
  return env;
}

// The pointers point into `texts` and stay valid only while it lives unchanged. The array ends
// with the null entry that argv and envp need.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> p;
  for (const auto& t : texts) p.push_back(const_cast<char*>(t.c_str()));
  p.push_back(nullptr);
  return p;
}

// One standard stream of the child: a pipe whose other end the caller keeps, or /dev/null.
struct Stream {
  int child_end = -1;
  int caller_end = -1;
  void close_both() {
    if (child_end >= 0) ::close(child_end);
    if (caller_end >= 0) ::close(caller_end);
    child_end = caller_end = -1;
  }
};

// A pipe for the stream when asked: the child reads the input, writes the outputs.
bool open_stream(bool piped, bool input, Stream& stream) {
  if (!piped) return true;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  // For input the child reads the pipe's read end; for an output it writes the write end.
  stream.child_end = input ? ends[0] : ends[1];
  stream.caller_end = input ? ends[1] : ends[0];
  return true;
}

void connect(posix_spawn_file_actions_t& actions, const Stream& stream, int target, int flags) {
  if (stream.child_end >= 0) {
    // Each pipe end is opened with O_CLOEXEC, but the dup2 copy at `target` does not keep that
    // flag. The child therefore keeps the stream while the original ends close on exec.
    posix_spawn_file_actions_adddup2(&actions, stream.child_end, target);
  } else {
    posix_spawn_file_actions_addopen(&actions, target, "/dev/null", flags, 0);
  }
}

int exit_status_of(int wait_status) {
  // A child ended by a signal has no exit code, so it gives -1.
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

}  // namespace

std::optional<Child> spawn_child(const std::vector<std::string>& command,
                                 const ChildOptions& options, std::string& problem) {
  if (command.empty()) {
    problem = "no program to start";
    return std::nullopt;
  }
  Stream in, out, err;
  if (!open_stream(options.pipe_in, true, in) || !open_stream(options.pipe_out, false, out) ||
      !open_stream(options.pipe_err, false, err)) {
    problem = std::strerror(errno);
    in.close_both(), out.close_both(), err.close_both();
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  connect(actions, in, STDIN_FILENO, O_RDONLY);
  connect(actions, out, STDOUT_FILENO, O_WRONLY);
  connect(actions, err, STDERR_FILENO, O_WRONLY);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A program that ignores SIGPIPE (so that a write to a child that has gone is an error, not
  // its end) gives its children the default back.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  short flags = POSIX_SPAWN_SETSIGDEF;
  if (options.own_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    // Group 0 makes the child lead a new group whose id is its own pid, so signal_child can
    // address it as -pid.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  posix_spawnattr_setflags(&attributes, flags);

  auto argv = pointers(command);
  std::vector<std::string> env_text;
  if (options.c_locale) env_text = c_locale_environment();
  auto envp = pointers(env_text);
  pid_t pid = -1;
  // posix_spawnp returns an error number rather than setting errno, so the failure text below is
  // built from rc.
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(),
                                options.c_locale ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The caller's copies of the child's ends are closed whether or not the spawn worked. Otherwise
  // the caller's own write end would keep an output pipe open, and reading would never see
  // end-of-file.
  for (Stream* s : {&in, &out, &err}) {
    if (s->child_end >= 0) ::close(s->child_end);
    s->child_end = -1;
  }
  if (rc != 0) {
    problem = "could not start " + command[0] + ": " + std::strerror(rc);
    in.close_both(), out.close_both(), err.close_both();
    return std::nullopt;
  }
  return Child{pid, in.caller_end, out.caller_end, err.caller_end, options.own_group};
}

bool read_to_end(int fd, std::string& out,
                 std::optional<std::chrono::steady_clock::time_point> deadline) {
  char buf[4096];
  for (;;) {
    if (deadline) {
      // Rounded up, so that the wait never ends before the deadline.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline -
                                                               std::chrono::steady_clock::now());
      // An example: with 0.3 ms left, ceil gives 1 ms, so poll still waits; zero or less means the
      // deadline has passed.
      if (left.count() <= 0) return false;
      pollfd p{fd, POLLIN, 0};
      int ready = ::poll(&p, 1, static_cast<int>(left.count()));
      // An interrupted poll retries, and the time left is recomputed from the clock.
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) return false;
    }
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // End-of-file and a read error both end the loop as finished.
    if (n <= 0) return true;
    out.append(buf, static_cast<size_t>(n));
  }
}

void signal_child(const Child& child, int signal) {
  if (child.pid <= 0) return;  // never kill(0) or kill(-1): this group, or every process
  ::kill(child.own_group ? -child.pid : child.pid, signal);
}

std::optional<int> reap_if_ended(const Child& child) {
  int wait_status = 0;
  // With WNOHANG, waitpid answers 0 while the child still runs.
  const pid_t done = ::waitpid(child.pid, &wait_status, WNOHANG);
  if (done == 0) return std::nullopt;
  // A failed wait, for instance on a child already reaped, gives -1.
  return done == child.pid ? exit_status_of(wait_status) : -1;
}

int wait_for_child(const Child& child) {
  int wait_status = 0;
  pid_t done;
  // Retries only when a signal interrupts the wait.
  while ((done = ::waitpid(child.pid, &wait_status, 0)) < 0 && errno == EINTR) {
  }
  return done == child.pid ? exit_status_of(wait_status) : -1;
}

}  // namespace qv
