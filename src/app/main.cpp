// quorvane: the system monitor. Prepares the settings file, then runs the window until it closes.
#include <malloc.h>

#include <asio/thread_pool.hpp>
#include <cstdio>
#include <cstdlib>

#include "settings/config.hpp"
#include "window.hpp"

int main() {
  // Worker commands run on pool threads, and glibc gives each thread that allocates an arena of
  // its own, which keeps the memory freed by that thread's last large answer (about 1 MB a
  // thread for the process table). The workers allocate little and briefly, so every thread
  // shares one arena. Set before any thread exists.
  mallopt(M_ARENA_MAX, 1);
  // First of all, so the page finds its settings; a failure never stops the program (the page
  // then sees the error from get_configs and keeps its own defaults).
  (void)qv::create_config();
  asio::thread_pool workers(4);
  int status = qv::app::run_window({qv::SysRoot::from_env(), workers.get_executor()});
  // Commands still running on workers are abandoned: closing the window ends the program now.
  workers.stop();
  std::fflush(nullptr);
  std::_Exit(status);
}
