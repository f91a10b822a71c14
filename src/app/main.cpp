// quorvane: the system monitor. Reads its command line and runs the mode it names. The modes
// without a window (--version, --record, --export) run here, on GLib alone; the window lives in
// a module of its own (window_module.hpp), loaded only to open one, so that a recorder or an
// export never maps GTK or WebKit.
#include <gio/gio.h>
#include <malloc.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "headless.hpp"
#include "options.hpp"
#include "program_info.hpp"
#include "window_module.hpp"

namespace {

struct Launch {
  qv::app::Options options;     // read before anything runs
  bool window = false;          // the options name the window
  gchar** arguments = nullptr;  // words on the command line that are not options
  std::string help;             // the usage, kept once the command line is parsed
  std::string usage;            // set when the command line cannot be parsed
  // The toolkit's own options (--display, --class, ...), as given, passed on to the window.
  std::vector<std::string> toolkit;
};

// The program's options, in the order --help lists them. GApplication reads them and hands their
// values over in the options dictionary; read_options (options.cpp) decides what they mean.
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
  auto& launch = *static_cast<Launch*>(data);
  gchar* help = g_option_context_get_help(context, TRUE, nullptr);
  launch.help = help;
  g_free(help);
  gchar** arguments = launch.arguments;
  if (!arguments || !arguments[0]) return TRUE;
  g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_FAILED, "Unexpected argument %s", arguments[0]);
  return FALSE;
}

// GApplication writes the parse error and ends with status 1; main adds the usage after it and
// makes the status 2, as command-line programs do. Only the parse error hook sees the option
// context, which makes the usage text.
void keep_usage(GOptionContext* context, GOptionGroup*, gpointer data, GError**) {
  gchar* help = g_option_context_get_help(context, TRUE, nullptr);
  static_cast<Launch*>(data)->usage = help;
  g_free(help);
}

// GTK's options, as the window's GTK reads them. They are checked here, with every other
// option, and passed on as given; their words are GTK's own, in its translations.
gboolean keep_toolkit_option(const gchar* name, const gchar* value, gpointer data, GError**) {
  std::string option = name;
  if (value) option += std::string("=") + value;
  static_cast<Launch*>(data)->toolkit.push_back(std::move(option));
  return TRUE;
}

GOptionGroup* toolkit_options(Launch& launch) {
  auto* keep = reinterpret_cast<gpointer>(keep_toolkit_option);
  const GOptionEntry entries[] = {
      {"class", 0, 0, G_OPTION_ARG_CALLBACK, keep, "Program class as used by the window manager",
       "CLASS"},
      {"name", 0, 0, G_OPTION_ARG_CALLBACK, keep, "Program name as used by the window manager",
       "NAME"},
      {"display", 0, 0, G_OPTION_ARG_CALLBACK, keep, "X display to use", "DISPLAY"},
      {"gtk-module", 0, 0, G_OPTION_ARG_CALLBACK, keep, "Load additional GTK+ modules", "MODULES"},
      {"g-fatal-warnings", 0, G_OPTION_FLAG_NO_ARG, G_OPTION_ARG_CALLBACK, keep,
       "Make all warnings fatal", nullptr},
      {}};
  GOptionGroup* group =
      g_option_group_new("gtk", "GTK+ Options", "Show GTK+ Options", &launch, nullptr);
  g_option_group_set_translation_domain(group, "gtk30");
  g_option_group_add_entries(group, entries);
  return group;
}

void add_options(GApplication* app, Launch& launch) {
  for (const OptionEntry& option : kOptions) {
    g_application_add_main_option(app, option.name, 0, G_OPTION_FLAG_NONE, option.arg,
                                  option.description, option.arg_description);
  }
  const GOptionEntry rest[] = {{G_OPTION_REMAINING, 0, G_OPTION_FLAG_NONE,
                                G_OPTION_ARG_STRING_ARRAY, &launch.arguments, nullptr, nullptr},
                               {}};
  g_application_add_main_option_entries(app, rest);
  // A group without options of its own, there for its hooks.
  GOptionGroup* checks = g_option_group_new("quorvane-checks", "", "", &launch, nullptr);
  g_option_group_set_parse_hooks(checks, nullptr, refuse_arguments);
  g_option_group_set_error_hook(checks, keep_usage);
  g_application_add_option_group(app, checks);
  g_application_add_option_group(app, toolkit_options(launch));
  g_application_set_option_context_summary(app,
                                           "A system monitor: processes, processor, memory, "
                                           "graphics card, disks, network and sensors.");
  g_application_set_option_context_description(app, kEnvironmentHelp);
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

// The options are read here, and here only: the launcher's application is never registered,
// and every path ends the parse with a status; the window's own application starts afresh.
gint on_handle_local_options(GApplication*, GVariantDict* options, gpointer data) {
  // Numbers in kernel files and in replies use the C form ("2599.998", "47.0 °C") whatever the
  // user's language, so number parsing and formatting must not follow LC_NUMERIC.
  std::setlocale(LC_NUMERIC, "C");
  auto& launch = *static_cast<Launch*>(data);
  auto read = qv::app::read_options(command_line(options));
  if (const auto* refused = std::get_if<qv::app::UsageError>(&read)) {
    std::cerr << refused->message << '\n';
    if (refused->with_usage) std::cerr << '\n' << launch.help;
    return 2;
  }
  launch.options = std::get<qv::app::Options>(std::move(read));
  const int status = run_mode(launch.options);
  launch.window = status < 0;
  return launch.window ? 0 : status;
}

}  // namespace

int main(int argc, char** argv) {
  // Worker threads each get an arena of their own from glibc, which keeps the memory freed by
  // that thread's last large answer (about 1 MB a thread for the process table). The workers
  // allocate little and briefly, so every thread shares one arena. Set before any thread exists.
  mallopt(M_ARENA_MAX, 1);
  // The desktop's language for the option parser's words (--help, its errors).
  std::setlocale(LC_ALL, "");
  g_set_prgname(qv::app::kPackageName);
  g_set_application_name(qv::app::kDescription);

  Launch launch;
  GApplication* app = g_application_new(qv::app::kApplicationId, G_APPLICATION_DEFAULT_FLAGS);
  add_options(app, launch);
  g_signal_connect(app, "handle-local-options", G_CALLBACK(on_handle_local_options), &launch);
  int status = g_application_run(app, argc, argv);
  // Released before the window's application exists, which becomes the process's default one.
  g_object_unref(app);
  if (!launch.usage.empty()) {
    std::cerr << '\n' << launch.usage;
    status = 2;
  } else if (launch.window) {
    // Returns only when the window cannot be loaded.
    std::vector<char*> window_argv{argv[0]};
    for (std::string& option : launch.toolkit) window_argv.push_back(option.data());
    window_argv.push_back(nullptr);
    status = qv::app::run_window(static_cast<int>(window_argv.size()) - 1, window_argv.data(),
                                 launch.options, std::cerr);
  }
  std::fflush(nullptr);
  std::_Exit(status);
}
