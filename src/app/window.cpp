#include "window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "bridge.hpp"
#include "icon.hpp"
#include "page_scheme.hpp"
#include "window_engine.hpp"
#include "window_sight.hpp"

namespace qv::app {

bool automation_requested() {
  const char* value = std::getenv("QUORVANE_AUTOMATION");
  return value && std::strcmp(value, "1") == 0;
}

namespace {

// The smallest inner size of the window.
constexpr int kMinWidth = 640;
constexpr int kMinHeight = 480;

// The view shows the embedded page and nothing else: navigation to any other address is
// refused, in the top frame and in frames, and so is every new window.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(navigation);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (is_page_uri(uri)) return FALSE;  // the default: allow
      std::cerr << "quorvane: refused navigation to " << (uri ? uri : "(none)") << '\n';
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      // A response the view cannot show would become a download; the page has none.
      if (!webkit_response_policy_decision_is_mime_type_supported(
              WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Only what a monitor page needs: scripts and the page's own files. Media, WebRTC, WebGL and
// audio stay off; scripts cannot open windows or reach the clipboard.
WebKitSettings* make_settings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_top_navigation_to_data_urls(settings, FALSE);
  webkit_settings_set_enable_media(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  webkit_settings_set_enable_mediasource(settings, FALSE);
  webkit_settings_set_enable_encrypted_media(settings, FALSE);
  webkit_settings_set_enable_webrtc(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_html5_database(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  // The page is flat 2D text and a few small charts, drawn fine by the CPU. Composited layers
  // would bring a GL context per view: on a machine without a GPU (a virtual machine, a remote
  // X display) that is software GL, which doubled the web process's processor time and added
  // about 85 MB to its memory while the processes page refreshed.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

// WebKitWebDriver drives the program through an automation session, which asks for a view to
// control: it gets the main view (created with is-controlled-by-automation).
WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kPackageName);
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), view);
}

// A web process that crashed or ran out of memory leaves a blank window: say so and load the
// page again (it starts fresh: its state lives in memory and its settings in the file).
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  std::cerr << "quorvane: the page's web process "
            << (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit"
                                                                   : "crashed")
            << "; loading the page again\n";
  webkit_web_view_load_uri(view, kPageStartUri);
}

// The page (or an automation client) closing the view closes the window.
void on_view_close(WebKitWebView*, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
}

void set_icon(GtkWindow* window) {
  const IconPixels& pixels = window_icon();
  GdkPixbuf* icon = gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, kIconSize,
                                             kIconSize, kIconSize * 4, nullptr, nullptr);
  gtk_window_set_icon(window, icon);
  g_object_unref(icon);
}

}  // namespace

GtkWindow* open_window(GtkApplication* app, const std::string& title,
                       const std::function<CommandRouter&(ReplySink)>& connect) {
  WebKitWebContext* context = make_web_context();
  register_page_scheme(context);
  const bool automation = automation_requested();
  webkit_web_context_set_automation_allowed(context, automation);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitSettings* settings = make_settings();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, "settings", settings,
                                            "is-controlled-by-automation", automation, nullptr));
  g_object_unref(settings);

  install_message_handler(content, connect(reply_sink_for(view)));

  GtkWidget* window = gtk_application_window_new(app);
  gtk_widget_set_name(window, "main");
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  // The page is laid out to stay readable down to 640 x 480 in every language; below that the
  // navigation bar's buttons would collide, so the window does not shrink further. Asked of
  // the view, so the limit is the page's own size, not the size with the window's frame.
  gtk_widget_set_size_request(GTK_WIDGET(view), kMinWidth, kMinHeight);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  gtk_window_set_decorated(GTK_WINDOW(window), TRUE);
  set_icon(GTK_WINDOW(window));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  follow_window_sight(GTK_WINDOW(window), view);
  if (automation) {
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  }
  webkit_web_view_load_uri(view, kPageStartUri);
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));

  // The view holds the context and the content manager from here on.
  g_object_unref(content);
  g_object_unref(context);
  return GTK_WINDOW(window);
}

}  // namespace qv::app
