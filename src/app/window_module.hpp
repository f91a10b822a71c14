#pragma once
// The window is a module of its own, quorvane-window.so, which links GTK and WebKit; the program
// loads it only to open a window, so that the modes without one never map those libraries. It
// lies in ../lib/quorvane/ from the program's folder, in the build tree as where it is
// installed. Its code calls the program's own (the core, the history, the link), which the
// program exports.
#include <ostream>
#include <string>

#include "options.hpp"

// The module's entry: opens the window for `options`, or hands over to the one already open in
// the desktop session, and ends the program with its status. `argv` holds the command's name and
// GTK's own options (--display, ...), which the launcher has checked.
extern "C" [[noreturn]] void quorvane_window_run(int argc, char** argv,
                                                 const qv::app::Options* options);

namespace qv::app {

inline constexpr char kWindowEntry[] = "quorvane_window_run";
inline constexpr char kWindowModule[] = "../lib/quorvane/quorvane-window.so";

// Loads the module beside the running program and runs its entry with these arguments. Returns
// only when it cannot: 1, with the reason on `err`.
int run_window(int argc, char** argv, const Options& options, std::ostream& err);

}  // namespace qv::app
