#include "window_sight.hpp"

namespace qv::app {

namespace {

// What hides the window from the person; any one of them does.
struct Sight {
  WebKitWebView* view = nullptr;  // a weak pointer: null once the view is gone
  bool minimised = false;         // iconified or withdrawn, by the window manager or the program
  bool unmapped = true;  // not on screen: before it is first shown, or on another workspace
  bool covered = false;  // fully covered by other windows
  bool told = false;     // whether the page has been told anything yet
  bool told_hidden = false;

  bool hidden() const { return minimised || unmapped || covered; }
};

void tell_page(Sight& sight, bool force) {
  if (!sight.view) return;
  const bool hidden = sight.hidden();
  if (!force && sight.told && hidden == sight.told_hidden) return;
  sight.told = true;
  sight.told_hidden = hidden;
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "hidden", g_variant_new_boolean(hidden));
  // WebKit only borrows the arguments: the reference is ours to drop.
  GVariant* args = g_variant_ref_sink(g_variant_dict_end(&arguments));
  webkit_web_view_call_async_javascript_function(sight.view, kWindowSightBody, -1, args, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
  g_variant_unref(args);
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& sight = *static_cast<Sight*>(data);
  const auto gone =
      static_cast<GdkWindowState>(GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN);
  sight.minimised = (event->new_window_state & gone) != 0;
  tell_page(sight, false);
  return FALSE;
}

// The X server's own map and unmap: also those the program did not ask for (a window manager
// moving the window to another workspace, or another client).
gboolean on_map_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto& sight = *static_cast<Sight*>(data);
  sight.unmapped = false;
  // A window mapped again may come back uncovered without a visibility event of its own.
  sight.covered = false;
  tell_page(sight, false);
  return FALSE;
}

gboolean on_unmap_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto& sight = *static_cast<Sight*>(data);
  sight.unmapped = true;
  tell_page(sight, false);
  return FALSE;
}

gboolean on_visibility(GtkWidget*, GdkEventVisibility* event, gpointer data) {
  auto& sight = *static_cast<Sight*>(data);
  sight.covered = event->state == GDK_VISIBILITY_FULLY_OBSCURED;
  tell_page(sight, false);
  return FALSE;
}

// A page that has just loaded knows nothing yet: tell it the state as it is.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_FINISHED) tell_page(*static_cast<Sight*>(data), true);
}

void free_sight(gpointer data, GClosure*) {
  auto* sight = static_cast<Sight*>(data);
  if (sight->view) {
    g_object_remove_weak_pointer(G_OBJECT(sight->view), reinterpret_cast<gpointer*>(&sight->view));
  }
  delete sight;
}

}  // namespace

void follow_window_sight(GtkWindow* window, WebKitWebView* view) {
  auto* sight = new Sight{.view = view};
  // The view goes with the window, and may go first while the window is destroyed.
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&sight->view));
  GtkWidget* widget = GTK_WIDGET(window);
  gtk_widget_add_events(widget, GDK_VISIBILITY_NOTIFY_MASK | GDK_STRUCTURE_MASK);
  // The window owns the record: it is freed with the last of these handlers, the window's.
  g_signal_connect_data(widget, "window-state-event", G_CALLBACK(on_window_state), sight,
                        free_sight, GConnectFlags{});
  g_signal_connect(widget, "map-event", G_CALLBACK(on_map_event), sight);
  g_signal_connect(widget, "unmap-event", G_CALLBACK(on_unmap_event), sight);
  g_signal_connect(widget, "visibility-notify-event", G_CALLBACK(on_visibility), sight);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), sight);
}

}  // namespace qv::app
