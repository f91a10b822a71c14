#include "window_module.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace qv::app {

int run_window(int argc, char** argv, const Options& options, std::ostream& err) {
  namespace fs = std::filesystem;
  std::error_code error;
  // The program's own file, symbolic links followed: the module lies relative to it.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    err << "quorvane: cannot find the window module: /proc/self/exe: " << error.message() << '\n';
    return 1;
  }
  const fs::path module = (self.parent_path() / kWindowModule).lexically_normal();
  // Every symbol is bound now, so that a module that does not fit this program is refused here
  // rather than in the middle of the window.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    err << "quorvane: cannot load the window: " << dlerror() << '\n';
    return 1;
  }
  auto* entry = reinterpret_cast<decltype(&quorvane_window_run)>(dlsym(handle, kWindowEntry));
  if (!entry) {
    err << "quorvane: " << module.string() << " is not the window module: " << dlerror() << '\n';
    return 1;
  }
  entry(argc, argv, &options);
  return 1;  // not reached: the entry ends the program
}

}  // namespace qv::app
