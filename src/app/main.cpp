// quorvane: the system monitor. Prepares the settings file, then runs the window until it closes.
#include <asio/thread_pool.hpp>
#include <cstdio>
#include <cstdlib>

#include "config.hpp"
#include "window.hpp"

int main() {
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
