#pragma once
// The window shell: the one GTK window with the web view that shows the embedded page.
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "command_router.hpp"
#include "program_info.hpp"

namespace qv::app {

// QUORVANE_AUTOMATION=1: WebKitWebDriver may drive the window.
bool automation_requested();

// Opens the application's window under `title`. `connect` is called once, with the sink that
// hands replies to the window's page, and gives the router of the page's messages; it must live
// as long as the program. GTK must be initialised. The application runs until the window is
// closed.
GtkWindow* open_window(GtkApplication* app, const std::string& title,
                       const std::function<CommandRouter&(ReplySink)>& connect);

}  // namespace qv::app
