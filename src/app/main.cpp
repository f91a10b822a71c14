// quorvane: the system monitor. Reads its command line; then prepares the settings file and runs
// the window until it closes, or hands over to the window already open in the desktop session.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <malloc.h>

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
#include <variant>

#include "composition.hpp"
#include "headless.hpp"
#include "history/paths.hpp"
#include "history/recorder.hpp"
#include "metrics/latest_sample.hpp"
#include "options.hpp"
#include "processes/commands.hpp"
#include "processes/shared_sampler.hpp"
#include "settings/config.hpp"
#include "window.hpp"

namespace {

struct Program {
  qv::app::Options options;                  // read before anything runs
  std::optional<asio::thread_pool> workers;  // started with the window, in the first launch
  // Records the history while the window is open, unless the service already does.
  std::unique_ptr<qv::history::Recorder> recorder;
  // With --metrics: the endpoint, listening before the window opens, and the recorder it serves
  // the latest sample of once there is one (the endpoint's threads read it).
  std::shared_ptr<void> endpoint;
  std::atomic<qv::history::Recorder*> served{nullptr};
  qv::app::CommandRouter* router = nullptr;  // the page's, once the window is open
  gchar** arguments = nullptr;               // words on the command line that are not options
  std::string help;                          // the usage, kept once the command line is parsed
  std::string usage;                         // set when the command line cannot be parsed
};

// The program's options, in the order --help lists them. GApplication reads them before GTK
// opens the display and hands their values over in the options dictionary; read_options
// (options.cpp) decides what they mean.
struct OptionEntry {
  const char* name;
  GOptionArg arg;
  const char* description;
  const char* arg_description;
};

const OptionEntry kOptions[] = {
    {"version", G_OPTION_ARG_NONE, "Print the version and exit", nullptr},
    {"record", G_OPTION_ARG_NONE,
     "Record the history without a window until SIGTERM or SIGINT (as the "
     "quorvane-recorder user service does)",
     nullptr},
    {"metrics", G_OPTION_ARG_STRING,
     "With --record or the window: serve the latest sample to Prometheus on GET /metrics at "
     "[ADDRESS:]PORT (127.0.0.1 unless an address is given)",
     "[ADDRESS:]PORT"},
    {"export", G_OPTION_ARG_NONE,
     "Write the recorded history between --from and --to to standard output and exit", nullptr},
    {"from", G_OPTION_ARG_STRING,
     "With --export: the start, as seconds since 1970 or a local ISO 8601 time "
     "(2026-12-15T14:03:12)",
     "TIME"},
    {"to", G_OPTION_ARG_STRING, "With --export: the end, written as --from", "TIME"},
    {"format", G_OPTION_ARG_STRING, "With --export: csv (the default) or json", "csv|json"},
    {"series", G_OPTION_ARG_STRING_ARRAY,
     "With --export: only these series (cpu, memory/used, ...; repeat or separate with commas)",
     "NAMES"},
    {"processes", G_OPTION_ARG_NONE, "With --export: also the busiest processes of each sample",
     nullptr},
    {"ssh", G_OPTION_ARG_STRING, "Show another machine, over the user's own ssh",
     "[USER@]HOST[:PORT]"},
};

constexpr char kEnvironmentHelp[] =
    "Environment:\n"
    "  QUORVANE_SYSROOT=DIR      read /proc, /sys and /etc/passwd under DIR instead of /\n"
    "  QUORVANE_AUTOMATION=1     let WebKitWebDriver drive the window\n"
    "  QUORVANE_SSH=PROGRAM      the ssh client --ssh runs (default: ssh from PATH)";

// The program takes options only. GOption reports an unknown option as an error; a word that
// is not an option is made one too, here, after the whole line is parsed. The usage is kept for
// the refusals of read_options.
gboolean refuse_arguments(GOptionContext* context, GOptionGroup*, gpointer data, GError** error) {
  auto& program = *static_cast<Program*>(data);
  gchar* help = g_option_context_get_help(context, TRUE, nullptr);
  program.help = help;
  g_free(help);
  gchar** arguments = program.arguments;
  if (!arguments || !arguments[0]) return TRUE;
  g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_FAILED, "Unexpected argument %s", arguments[0]);
  return FALSE;
}

// GApplication writes the parse error and ends with status 1; main adds the usage after it and
// makes the status 2, as command-line programs do. Only the parse error hook sees the option
// context, which makes the usage text.
void keep_usage(GOptionContext* context, GOptionGroup*, gpointer data, GError**) {
  gchar* help = g_option_context_get_help(context, TRUE, nullptr);
  static_cast<Program*>(data)->usage = help;
  g_free(help);
}

void add_options(GApplication* app, Program& program) {
  for (const OptionEntry& option : kOptions) {
    g_application_add_main_option(app, option.name, 0, G_OPTION_FLAG_NONE, option.arg,
                                  option.description, option.arg_description);
  }
  const GOptionEntry rest[] = {{G_OPTION_REMAINING, 0, G_OPTION_FLAG_NONE,
                                G_OPTION_ARG_STRING_ARRAY, &program.arguments, nullptr, nullptr},
                               {}};
  g_application_add_main_option_entries(app, rest);
  // A group without options of its own, there for its hooks.
  GOptionGroup* checks = g_option_group_new("quorvane-checks", "", "", &program, nullptr);
  g_option_group_set_parse_hooks(checks, nullptr, refuse_arguments);
  g_option_group_set_error_hook(checks, keep_usage);
  g_application_add_option_group(app, checks);
  g_application_set_option_context_summary(app,
                                           "A system monitor: processes, processor, memory, "
                                           "graphics card, disks, network and sensors.");
  g_application_set_option_context_description(app, kEnvironmentHelp);
}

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

std::optional<std::string> string_option(GVariantDict* options, const char* name) {
  const gchar* value = nullptr;
  if (!g_variant_dict_lookup(options, name, "&s", &value) || !value) return std::nullopt;
  return std::string(value);
}

// The options GApplication read, as given.
qv::app::CommandLine command_line(GVariantDict* options) {
  qv::app::CommandLine line;
  line.version = g_variant_dict_contains(options, "version");
  line.record = g_variant_dict_contains(options, "record");
  line.metrics = string_option(options, "metrics");
  line.export_history = g_variant_dict_contains(options, "export");
  line.from = string_option(options, "from");
  line.to = string_option(options, "to");
  line.format = string_option(options, "format");
  gchar** series = nullptr;
  if (g_variant_dict_lookup(options, "series", "^as", &series) && series) {
    line.series.emplace();
    for (gchar** word = series; *word; ++word) line.series->emplace_back(*word);
    g_strfreev(series);
  }
  line.processes = g_variant_dict_contains(options, "processes");
  line.ssh = string_option(options, "ssh");
  return line;
}

// Runs a mode without a window: its exit status, or -1 for the window.
int run_mode(const qv::app::Options& options) {
  switch (options.mode) {
    case qv::app::Mode::Version:
      std::printf("%s %s\n", qv::app::kPackageName, qv::app::kVersion);
      return 0;
    case qv::app::Mode::Record:
      return qv::app::run_record(qv::SysRoot::from_env(), options.metrics, std::cerr);
    case qv::app::Mode::Export:
      return qv::app::run_export(options.export_request, std::cout, std::cerr);
    case qv::app::Mode::Window:
      break;
  }
  return -1;
}

gint on_handle_local_options(GApplication* app, GVariantDict* options, gpointer data) {
  // GtkApplication has set the desktop's locale to read the command line. Numbers in kernel
  // files and in replies use the C form ("2599.998", "47.0 °C") whatever the user's language, so
  // number parsing and formatting must not follow LC_NUMERIC, in the window or without it.
  std::setlocale(LC_NUMERIC, "C");
  auto& program = *static_cast<Program*>(data);
  auto read = qv::app::read_options(command_line(options));
  if (const auto* refused = std::get_if<qv::app::UsageError>(&read)) {
    std::cerr << refused->message << '\n';
    if (refused->with_usage) std::cerr << '\n' << program.help;
    return 2;
  }
  program.options = std::get<qv::app::Options>(std::move(read));
  if (int status = run_mode(program.options); status >= 0) return status;
  if (!gtk_init_check(nullptr, nullptr)) {
    std::cerr << "quorvane: failed to initialise GTK: no display (neither DISPLAY nor "
                 "WAYLAND_DISPLAY names a display that can be opened)\n";
    return 1;
  }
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
  options.reading_age = qv::kProcessReadingAge;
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

int main(int argc, char** argv) {
  // Worker commands run on pool threads, and glibc gives each thread that allocates an arena of
  // its own, which keeps the memory freed by that thread's last large answer (about 1 MB a
  // thread for the process table). The workers allocate little and briefly, so every thread
  // shares one arena. Set before any thread exists.
  mallopt(M_ARENA_MAX, 1);
  // The page's code runs for a few milliseconds each second. JavaScriptCore's top compiler tier
  // (FTL) kept compiling it through the first minutes of a polled page: about 10 MB more web
  // process memory that never came back, and more processor time than the faster code saved.
  // The lower tiers stay; the web process inherits this environment. A value already set wins.
  g_setenv("JSC_useFTLJIT", "0", FALSE);
  g_set_prgname(qv::app::kPackageName);
  g_set_application_name(qv::app::kDescription);

  Program program;
  GtkApplication* app = gtk_application_new(qv::app::kApplicationId, G_APPLICATION_DEFAULT_FLAGS);
  add_options(G_APPLICATION(app), program);
  g_signal_connect(app, "handle-local-options", G_CALLBACK(on_handle_local_options), &program);
  g_signal_connect(app, "startup", G_CALLBACK(on_startup), &program);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &program);
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  if (!program.usage.empty()) {
    std::cerr << '\n' << program.usage;
    status = 2;
  }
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
