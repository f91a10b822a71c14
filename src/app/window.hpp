#pragma once
// The window shell: the one GTK window with the web view that shows the embedded page.
#include "protocol/command.hpp"

namespace qv::app {

// Fixed description of the program.
inline constexpr char kPackageName[] = "quorvane";
inline constexpr char kVersion[] = "1.0.0";
inline constexpr char kDescription[] = "Quorvane";
inline constexpr char kApplicationId[] = "com.quorvane.dev";

// Opens the window, installs the command dispatcher (worker commands run on env.executor) and
// runs the event loop until the window is closed. Returns the process exit status; when the
// window system cannot be initialised it writes a fatal message and returns non-zero at once.
int run_window(const CommandEnv& env);

}  // namespace qv::app
