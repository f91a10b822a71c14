#pragma once
// Tells the page whether its window can be seen. WebKit keeps a page "visible" in a window that
// is minimised or unmapped (another workspace), so the page would poll and draw for nobody: the
// window's own GTK state says what the person can see.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace qv::app {

// The page function's body: it sets `window.__quorvane_window_hidden` to its `hidden` argument
// and dispatches a `quorvane-window-state` event on the window.
inline constexpr char kWindowSightBody[] =
    "window.__quorvane_window_hidden = hidden;"
    "window.dispatchEvent(new Event('quorvane-window-state'));";

// Follows `window`'s state (minimised, withdrawn, unmapped, fully covered) and hands each change
// to the page in `view`, and the current state again each time a page has loaded. Lives as long
// as the window.
void follow_window_sight(GtkWindow* window, WebKitWebView* view);

}  // namespace qv::app
