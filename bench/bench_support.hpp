#pragma once
// What the C++ benches share: processor time (of a finished child, or on a clock of this process
// or thread), one run of ps whose processor time is the yardstick, and the extra sleeping
// processes that make a busy process table.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qv::bench {

// User + system time of a resource usage, in seconds.
inline double cpu_seconds(const rusage& r) {
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// A clock's time in seconds: CLOCK_THREAD_CPUTIME_ID for the calling thread's processor time,
// CLOCK_PROCESS_CPUTIME_ID for the whole process's.
inline double clock_seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct PsRun {
  double cpu = 0;   // seconds of processor time, from wait4
  size_t rows = 0;  // the lines it wrote, less the header
};

// Runs `ps -eo FORMAT` with its output into a pipe that is counted and dropped.
inline PsRun run_ps(const char* format) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execlp("ps", "ps", "-eo", format, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  PsRun run;
  char buf[65536];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) run.rows += std::count(buf, buf + n, '\n');
  close(fds[0]);
  int status = 0;
  rusage r{};
  wait4(pid, &status, 0, &r);
  run.cpu = cpu_seconds(r);
  if (run.rows > 0) --run.rows;  // the header
  return run;
}

// `count` children that sleep until killed, or until this process ends.
inline std::vector<pid_t> start_sleepers(int count) {
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      for (;;) pause();
    }
    if (pid > 0) children.push_back(pid);
  }
  return children;
}

inline void stop_sleepers(const std::vector<pid_t>& children) {
  for (pid_t pid : children) kill(pid, SIGKILL);
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
}

}  // namespace qv::bench
