/*
 * Checks the arguments of the three history commands and answers them as JSON. Each *_command
 * returns a missing_arg or bad_arg Outcome at the first problem. Otherwise it calls a reader and
 * turns the reader's string error into Outcome::error, or its value into JSON through the to_json
 * overloads. history_commands wraps the commands in coroutines run as worker commands. Every table
 * entry captures its own copy of the shared_ptr, so the HistorySource lives as long as the table
 * or any running call.
 */
#include "history/commands.hpp"

#include <cmath>

#include "protocol/decode.hpp"

namespace qv::history {

namespace {

// The upper bound of `points`, as the refusal text below states.
inline constexpr int64_t kMaxPoints = 1000;

Json or_null(const std::optional<double>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// A time in milliseconds since the epoch: a finite number, not negative. Nothing when refused;
// `refused` then holds the argument error.
std::optional<int64_t> read_time(const Json& args, const std::string& key, Outcome& refused) {
  if (!args.contains(key)) {
    refused = Outcome::missing_arg(key);
    return std::nullopt;
  }
  const Json& v = args[key];
  // Refuses non-numbers, NaN, infinities, negative times and anything past 1e15 ms.
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 ||
      v.get<double>() > 1e15) {
    refused = Outcome::bad_arg(key, invalid_value(v, "a time in milliseconds since 1970"));
    return std::nullopt;
  }
  // Fractional milliseconds are dropped: 1500.7 becomes 1500.
  return static_cast<int64_t>(std::floor(v.get<double>()));
}

struct Window {
  int64_t from = 0;
  int64_t to = 0;
};

// The times `from` and `to`, the second after the first. Nothing when refused; `refused` then
// holds the argument error.
std::optional<Window> read_window(const Json& args, Outcome& refused) {
  // `from` is read first, so when both times are missing, the error names `from`.
  auto from = read_time(args, "from", refused);
  if (!from) return std::nullopt;
  auto to = read_time(args, "to", refused);
  if (!to) return std::nullopt;
  // Equal times are refused as well, because the window would be empty.
  if (*from >= *to) {
    refused = Outcome::bad_arg("to", "`to` must be after `from`");
    return std::nullopt;
  }
  return Window{*from, *to};
}

Outcome span_command(const HistorySource& source) {
  return Outcome::ok(to_json(read_span(source)));
}

Outcome history_command(const HistorySource& source, const Json& args) {
  if (!args.contains("series")) return Outcome::missing_arg("series");
  const Json& list = args["series"];
  // An empty list is refused, like a non-list.
  if (!list.is_array() || list.empty()) {
    return Outcome::bad_arg("series", invalid_type(list, "a list of series names"));
  }
  std::vector<std::string> series;
  for (const auto& s : list) {
    // The first element that is not a string refuses the whole call.
    if (!s.is_string()) return Outcome::bad_arg("series", invalid_type(s, "a string"));
    series.push_back(s.get<std::string>());
  }
  Outcome refused;
  auto window = read_window(args, refused);
  if (!window) return refused;
  if (!args.contains("points")) return Outcome::missing_arg("points");
  const Json& p = args["points"];
  // Only a JSON integer passes, so 10.0 is refused even though it is whole.
  if (!p.is_number_integer() || p.get<int64_t>() < 1 || p.get<int64_t>() > kMaxPoints) {
    return Outcome::bad_arg("points", invalid_value(p, "a whole number from 1 to 1000"));
  }
  auto answer = read_series(source, series, window->from, window->to, p.get<int64_t>());
  // The reader answers either the points or an error text, never both.
  if (auto* error = std::get_if<std::string>(&answer)) return Outcome::error(*error);
  return Outcome::ok(to_json(std::get<std::vector<SeriesPoints>>(answer)));
}

// The window form: the busiest processes where `series` peaked in [from, to).
Outcome processes_at_peak_command(const HistorySource& source, const Json& args) {
  // This form is reached only when `from` or `to` is given, so here `time` can only clash with
  // them.
  if (args.contains("time")) {
    return Outcome::bad_arg("time", "give either `time` or `from`, `to` and `series`");
  }
  Outcome refused;
  auto window = read_window(args, refused);
  if (!window) return refused;
  if (!args.contains("series")) return Outcome::missing_arg("series");
  const Json& series = args["series"];
  if (!series.is_string()) return Outcome::bad_arg("series", invalid_type(series, "a string"));
  auto answer = read_processes_at_peak(source, series.get<std::string>(), window->from, window->to);
  if (auto* error = std::get_if<std::string>(&answer)) return Outcome::error(*error);
  return Outcome::ok(to_json(std::get<ProcessesAtTime>(answer)));
}

Outcome processes_at_command(const HistorySource& source, const Json& args) {
  // Either window time selects the peak form. A call with only `from` is then refused for its
  // missing `to`, not handled as the `time` form.
  if (args.contains("from") || args.contains("to")) return processes_at_peak_command(source, args);
  Outcome refused;
  auto t = read_time(args, "time", refused);
  if (!t) return refused;
  auto answer = read_processes_at(source, *t);
  if (auto* error = std::get_if<std::string>(&answer)) return Outcome::error(*error);
  return Outcome::ok(to_json(std::get<ProcessesAtTime>(answer)));
}

}  // namespace

Json to_json(const Span& span) {
  Json j = Json::object();
  j["oldest"] = span.oldest ? Json(*span.oldest) : Json(nullptr);
  j["newest"] = span.newest ? Json(*span.newest) : Json(nullptr);
  // The period is the recorder's fixed constant, not a property of this span.
  j["period_ms"] = kPeriodMs;
  j["recorder"] = span.recorder;
  j["series"] = span.series;
  j["problem"] = span.problem ? Json(*span.problem) : Json(nullptr);
  return j;
}

Json to_json(const std::vector<SeriesPoints>& series) {
  Json list = Json::array();
  for (const auto& s : series) {
    Json points = Json::array();
    for (const auto& p : s.points) {
      points.push_back(Json{
          {"t", p.t}, {"avg", or_null(p.avg)}, {"min", or_null(p.min)}, {"max", or_null(p.max)}});
    }
    list.push_back(Json{{"name", s.name}, {"unit", s.unit}, {"points", std::move(points)}});
  }
  return list;
}

Json to_json(const ProcessesAtTime& at) {
  return Json{{"time", at.time}, {"processes", processes_json(at.processes)}};
}

namespace {

// Coroutines of their own (not lambdas): what they need is in their parameters, which the
// coroutine frame keeps.
asio::awaitable<Outcome> run_span(std::shared_ptr<const HistorySource> source) {
  co_return span_command(*source);
}
asio::awaitable<Outcome> run_history(std::shared_ptr<const HistorySource> source, Json args) {
  co_return history_command(*source, args);
}
asio::awaitable<Outcome> run_processes_at(std::shared_ptr<const HistorySource> source, Json args) {
  co_return processes_at_command(*source, args);
}

}  // namespace

// Each entry's lambda copies `source`, keeping the HistorySource alive while the table exists.
CommandTable history_commands(std::shared_ptr<const HistorySource> source) {
  // Worker commands: a query over a month of rows may take tens of milliseconds, which the UI
  // thread should not wait for.
  return {
      {"get_history_span",
       Runs::Worker,
       "",
       {},
       [source](Json, CommandEnv) { return run_span(source); }},
      {"get_history",
       Runs::Worker,
       kArgsObject,
       {},
       [source](Json args, CommandEnv) { return run_history(source, std::move(args)); }},
      {"get_processes_at",
       Runs::Worker,
       kArgsObject,
       {},
       [source](Json args, CommandEnv) { return run_processes_at(source, std::move(args)); }},
  };
}

}  // namespace qv::history
