// The window module's entry (window_module.hpp): the GTK application that opens the window, or
// hands over to the window already open in the desktop session. The launcher (main.cpp) has
// read and checked the command line.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "composition.hpp"
#include "history/paths.hpp"
#include "history/recorder.hpp"
#include "metrics/latest_sample.hpp"
#include "options.hpp"
#include "processes/commands.hpp"
#include "processes/shared_sampler.hpp"
#include "settings/config.hpp"
#include "window.hpp"
#include "window_engine.hpp"
#include "window_module.hpp"

namespace {

struct Program {
  qv::app::Options options;                  // as the launcher read them
  std::optional<asio::thread_pool> workers;  // started with the window, in the first launch
  // Records the history while the window is open, unless the service already does.
  std::unique_ptr<qv::history::Recorder> recorder;
  // With --metrics: the endpoint, listening before the window opens, and the recorder it serves
  // the latest sample of once there is one (the endpoint's threads read it).
  std::shared_ptr<void> endpoint;
  std::atomic<qv::history::Recorder*> served{nullptr};
  qv::app::CommandRouter* router = nullptr;  // the page's, once the window is open
};

// Only a bus the session names is tried: without one GIO would start a bus of its own for the
// X display. The connection stays open: it is the shared one GApplication registers on.
bool session_bus_reachable() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const bool named = (address && *address) ||
                     (runtime && *runtime &&
                      g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS));
  return named && g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr) != nullptr;
}

gint on_handle_local_options(GApplication* app, GVariantDict*, gpointer data) {
  // GtkApplication has set the desktop's locale again; numbers keep the C form (main.cpp).
  std::setlocale(LC_NUMERIC, "C");
  auto& program = *static_cast<Program*>(data);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "quorvane: failed to initialise GTK: no display (neither DISPLAY nor "
                 "WAYLAND_DISPLAY names a display that can be opened)\n";
    return 1;
  }
  qv::app::web_engine_display_opened();
  // One window per desktop session: a second launch hands over to the first through the session
  // bus. Under automation (the end-to-end tests run several programs at once), or without a
  // session bus, every launch runs on its own.
  // A window on another machine stands alone too: a later plain launch must not hand over to it.
  // A window that serves metrics stands alone as well: its endpoint is its own.
  if (qv::app::automation_requested() || program.options.ssh || program.options.metrics ||
      !session_bus_reachable()) {
    g_application_set_flags(
        app, GApplicationFlags(g_application_get_flags(app) | G_APPLICATION_NON_UNIQUE));
  }
  // The endpoint listens before the window opens, so that an address it cannot take is refused
  // with status 1 instead of a window that serves nothing.
  if (program.options.metrics) {
    program.endpoint = qv::metrics::serve_latest(
        [&program]() -> std::optional<qv::history::Sample> {
          const qv::history::Recorder* recorder = program.served.load();
          return recorder ? recorder->latest() : std::nullopt;
        },
        *program.options.metrics, std::cerr);
    if (!program.endpoint) return 1;
  }
  return -1;  // go on: register, then start up and activate
}

// SIGTERM (a logout) and SIGINT (Ctrl+C in the terminal) close the window as its close button
// does: the program then ends as after a close, and the recorder writes what it holds.
gboolean on_stop_signal(gpointer data) {
  auto* app = static_cast<GtkApplication*>(data);
  GList* windows = g_list_copy(gtk_application_get_windows(app));
  for (GList* window = windows; window; window = window->next) {
    gtk_widget_destroy(GTK_WIDGET(window->data));
  }
  g_list_free(windows);
  g_application_quit(G_APPLICATION(app));  // also when the window is not open yet
  return G_SOURCE_CONTINUE;
}

// Runs once, in the launch that opens the window.
void on_startup(GApplication* app, gpointer data) {
  g_unix_signal_add(SIGTERM, on_stop_signal, app);
  g_unix_signal_add(SIGINT, on_stop_signal, app);
  // First of all, so the page finds its settings; a failure never stops the program (the page
  // then sees the error from get_configs and keeps its own defaults).
  (void)qv::create_config();
  auto& program = *static_cast<Program*>(data);
  program.workers.emplace(4);
  const qv::SysRoot root = qv::SysRoot::from_env();
  // The first reading of the machine, taken while the window and its page start: the page's
  // first process table is then drawn from it at once, and the next has its shares.
  asio::post(*program.workers,
             [root] { qv::shared_sampler(root).latest(qv::kProcessReadingAge, true); });
  qv::history::RecorderOptions options{
      .root = root, .database = qv::history::default_database_path(), .role = "window"};
  // The recorder shares the readings of the page's commands.
  options.readings = &qv::shared_sampler(root);
  options.reading_age = qv::history::kSharedReadingAge;
  // Serving metrics, it samples even while the service writes the history.
  options.sample_without_lock = program.options.metrics.has_value();
  program.recorder = std::make_unique<qv::history::Recorder>(std::move(options));
  program.served = program.recorder.get();
  program.recorder->start();
}

// The first launch opens the window; a later launch in the same session activates the first
// again, which shows the window that is open.
void on_activate(GtkApplication* app, gpointer data) {
  if (GtkWindow* open = gtk_application_get_active_window(app)) {
    gtk_window_present(open);
    return;
  }
  auto& program = *static_cast<Program*>(data);
  auto source = std::make_shared<qv::history::HistorySource>();
  source->database = program.recorder->database();
  source->unsaved = program.recorder.get();
  const qv::CommandEnv env{qv::SysRoot::from_env(), program.workers->get_executor()};
  qv::app::open_window(app, qv::app::window_title(program.options),
                       [&](qv::ReplySink sink) -> qv::app::CommandRouter& {
                         program.router =
                             &qv::app::connect_page(program.options, env, source, std::move(sink));
                         return *program.router;
                       });
}

}  // namespace

extern "C" void quorvane_window_run(int argc, char** argv, const qv::app::Options* options) {
  qv::app::prepare_web_engine_environment();

  Program program;
  program.options = *options;
  GtkApplication* app = gtk_application_new(qv::app::kApplicationId, G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "handle-local-options", G_CALLBACK(on_handle_local_options), &program);
  g_signal_connect(app, "startup", G_CALLBACK(on_startup), &program);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &program);
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  // ssh, under --ssh, ends with the window.
  if (program.router) program.router->end_now();
  // Commands still running on workers are abandoned: closing the window ends the program now.
  if (program.workers) program.workers->stop();
  program.endpoint.reset();
  // The samples not yet written are written now.
  if (program.recorder) program.recorder->stop();
  std::fflush(nullptr);
  std::_Exit(status);
}
