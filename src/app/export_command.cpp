#include "export_command.hpp"

#include <gtk/gtk.h>

#include <asio/async_result.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <cmath>
#include <filesystem>
#include <future>
#include <optional>
#include <utility>

#include "export_file.hpp"
#include "history/export.hpp"
#include "protocol/decode.hpp"
#include "remote_export.hpp"

namespace qv::app {

namespace {

constexpr char kName[] = "export_history";

std::string refused(std::string_view key, const std::string& detail) {
  return "invalid args `" + std::string(key) + "` for command `" + kName + "`: " + detail;
}

// A time in milliseconds since the epoch: a finite number from 0 on.
std::optional<int64_t> read_time(const Json& args, const char* key, std::string& problem) {
  if (!args.is_object() || !args.contains(key)) {
    problem = refused(key, missing_field(key));
    return std::nullopt;
  }
  const Json& v = args[key];
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 ||
      v.get<double>() > 1e15) {
    problem = refused(key, invalid_value(v, "a time in milliseconds since 1970"));
    return std::nullopt;
  }
  return static_cast<int64_t>(std::floor(v.get<double>()));
}

// What the dialog shows: its title and buttons in the page's language (GTK's own, translated
// with the program's locale, for a button the page did not name), and the file it suggests (a
// name, or a whole path to show its folder).
struct SaveAs {
  std::string title = "Export the history";
  std::string accept;
  std::string cancel;
  std::filesystem::path suggested;
};

// A text argument that may be left out: its text, or `fallback`.
std::string optional_text(const Json& args, const char* key, std::string fallback) {
  if (args.is_object() && args.contains(key) && args[key].is_string() &&
      !args[key].get<std::string>().empty()) {
    return args[key].get<std::string>();
  }
  return fallback;
}

// One dialog's wait: the coroutine's completion handler, run on its own executor with the
// chosen path (nothing when cancelled) once the person has answered.
template <typename Handler>
struct Asked {
  Handler handler;
  SaveAs save_as;
};

template <typename Handler>
void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* asked = static_cast<Asked<Handler>*>(data);
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = name;
      g_free(name);
    }
  }
  g_object_unref(dialog);
  auto executor = asio::get_associated_executor(asked->handler);
  asio::post(executor, [handler = std::move(asked->handler), path = std::move(path)]() mutable {
    std::move(handler)(std::move(path));
  });
  delete asked;
}

template <typename Handler>
gboolean show_dialog(gpointer data) {
  auto* asked = static_cast<Asked<Handler>*>(data);
  GtkWindow* parent = nullptr;
  if (GApplication* app = g_application_get_default(); app && GTK_IS_APPLICATION(app)) {
    parent = gtk_application_get_active_window(GTK_APPLICATION(app));
  }
  const SaveAs& save_as = asked->save_as;
  auto label = [](const std::string& text) { return text.empty() ? nullptr : text.c_str(); };
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(save_as.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE,
                                  label(save_as.accept), label(save_as.cancel));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (save_as.suggested.has_parent_path()) {
    gtk_file_chooser_set_current_folder(chooser, save_as.suggested.parent_path().c_str());
  }
  gtk_file_chooser_set_current_name(chooser, save_as.suggested.filename().c_str());
  GtkFileFilter* csv = gtk_file_filter_new();
  gtk_file_filter_set_name(csv, "CSV");
  gtk_file_filter_add_pattern(csv, "*.csv");
  gtk_file_chooser_add_filter(chooser, csv);  // takes the filter
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response<Handler>), asked);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return G_SOURCE_REMOVE;
}

// Shows the save dialog on the UI thread (the GTK main context) and resumes the calling
// coroutine on its own executor with the chosen path, or nothing.
asio::awaitable<std::optional<std::string>> ask_once(SaveAs save_as) {
  return asio::async_initiate<decltype(asio::use_awaitable), void(std::optional<std::string>)>(
      [](auto handler, SaveAs words) {
        using Handler = decltype(handler);
        auto* asked = new Asked<Handler>{std::move(handler), std::move(words)};
        g_main_context_invoke(nullptr, show_dialog<Handler>, asked);
      },
      asio::use_awaitable, std::move(save_as));
}

// The file to write, or nothing when the person cancelled. A name typed without an extension
// gets ".csv"; when a file of that name is there already, the dialog asks again with it, so
// that GTK asks before it is replaced.
asio::awaitable<std::optional<std::string>> ask_for_path(SaveAs save_as) {
  for (;;) {
    auto chosen = co_await ask_once(save_as);
    if (!chosen) co_return std::nullopt;
    const std::filesystem::path path = with_csv_extension(*chosen);
    std::error_code ignored;
    if (path == *chosen || !std::filesystem::exists(path, ignored)) co_return path.string();
    save_as.suggested = path;
  }
}

// A command on the far machine through the link, waited for on this worker (the link's strand
// runs on the others).
FarCall far_call(std::shared_ptr<remote::SshLink> link) {
  return [link](const std::string& cmd, Json args) -> std::variant<Json, std::string> {
    std::promise<std::pair<bool, std::string>> answered;
    auto answer = answered.get_future();
    link->call({cmd, 0, 0, std::move(args)}, [&answered](bool ok, std::string text) {
      answered.set_value({ok, std::move(text)});
    });
    auto [ok, text] = answer.get();
    Json value = Json::parse(text, nullptr, false);
    if (!ok) return value.is_string() ? value.get<std::string>() : text;
    if (value.is_discarded()) return std::string("an answer that cannot be read");
    return value;
  };
}

asio::awaitable<Outcome> run_export(std::shared_ptr<const history::HistorySource> source,
                                    Connection connection, Json args) {
  std::string problem;
  auto from = read_time(args, "from", problem);
  if (!from) co_return Outcome::error(problem);
  auto to = read_time(args, "to", problem);
  if (!to) co_return Outcome::error(problem);
  if (*from >= *to) co_return Outcome::error(refused("to", "`to` must be after `from`"));
  const bool far = connection.link != nullptr;
  SaveAs save_as;
  save_as.title = optional_text(args, "title", save_as.title);
  save_as.accept = optional_text(args, "accept", "");
  save_as.cancel = optional_text(args, "cancel", "");
  save_as.suggested =
      far ? suggested_far_export_name(connection.host, *to) : suggested_export_name(*to);
  auto path = co_await ask_for_path(std::move(save_as));
  if (!path) co_return Outcome::ok(nullptr);
  std::optional<std::string> error;
  if (far) {
    error = history::write_whole_file(*path, [&](std::ostream& out) {
      return export_far_history_csv(far_call(connection.link), *from, *to, out);
    });
  } else {
    error = history::export_history_csv_file(*source, *from, *to, *path);
  }
  if (error) co_return Outcome::error(*error);
  co_return Outcome::ok(*path);
}

}  // namespace

Command export_history_command(std::shared_ptr<const history::HistorySource> source,
                               Connection connection) {
  // A worker command: the dialog waits on the UI thread without holding a worker, and the file
  // is written on the worker, never on the UI thread.
  return {kName,
          Runs::Worker,
          kArgsObject,
          {},
          [source, connection = std::move(connection)](Json args, CommandEnv) {
            return run_export(source, connection, std::move(args));
          }};
}

}  // namespace qv::app
