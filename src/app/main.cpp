// quorvane: the system monitor. Prepares the settings file, then runs the window until it closes.
#include <asio/thread_pool.hpp>
#include <cstdio>
#include <cstdlib>

#include "window.hpp"

int main() {
  // TODO(settings): call qv::create_config() here, first thing, once src/core/config.hpp lands;
  // its result is ignored (a missing settings file never stops the program).
  asio::thread_pool workers(4);
  int status = qv::app::run_window({qv::SysRoot::from_env(), workers.get_executor()});
  // Commands still running on workers are abandoned: closing the window ends the program now.
  workers.stop();
  std::fflush(nullptr);
  std::_Exit(status);
}
