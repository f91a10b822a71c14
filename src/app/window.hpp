#pragma once
// The window shell: the one GTK window with the web view that shows the embedded page.
#include <gtk/gtk.h>

#include "protocol/command.hpp"

namespace qv::app {

// Fixed description of the program.
inline constexpr char kPackageName[] = "quorvane";
inline constexpr char kVersion[] = QV_VERSION;  // the build's project version
inline constexpr char kDescription[] = "Quorvane";
inline constexpr char kApplicationId[] = "com.quorvane.dev";

// QUORVANE_AUTOMATION=1: WebKitWebDriver may drive the window.
bool automation_requested();

// Opens the application's window and installs the command dispatcher over `commands` (worker
// commands run on env.executor). GTK must be initialised. The application runs until the window
// is closed.
GtkWindow* open_window(GtkApplication* app, const CommandEnv& env, const CommandTable& commands);

}  // namespace qv::app
