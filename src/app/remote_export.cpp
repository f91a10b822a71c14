#include "remote_export.hpp"

#include <algorithm>
#include <map>
#include <numeric>

#include "history/export.hpp"

namespace qv::app {

namespace {

using history::kPeriodMs;
using history::StoredRow;

// A stretch of 33 minutes: 990 instants, a whole number of minutes, so that both kinds of rows
// keep their own times from one stretch to the next.
constexpr int64_t kStretchPoints = 990;
constexpr int64_t kStretchMs = kStretchPoints * kPeriodMs;
// The first look at the whole range, for where the history has something.
constexpr int64_t kOverviewPoints = 1000;

// The buckets' width in a get_history answer over a stretch from `from`: every point's time is
// `from` plus a multiple of it. 0 when every point is at `from`: then it cannot be told.
int64_t bucket_width(const Json& answer, int64_t from) {
  int64_t width = 0;
  for (const auto& series : answer) {
    for (const auto& point : series.at("points")) {
      width = std::gcd(width, point.at("t").get<int64_t>() - from);
    }
  }
  return width;
}

bool has_value(const Json& answer, size_t point) {
  for (const auto& series : answer) {
    const Json& points = series.at("points");
    if (point < points.size() && points[point].at("avg").is_number()) return true;
  }
  return false;
}

Json history_args(const std::vector<std::string>& series, int64_t from, int64_t to,
                  int64_t points) {
  return Json{{"series", series}, {"from", from}, {"to", to}, {"points", points}};
}

}  // namespace

std::vector<StoredRow> rows_of_points(const Json& answer, size_t series, int64_t from,
                                      int64_t lone_width) {
  int64_t width = bucket_width(answer, from);
  if (width == 0) width = lone_width;
  std::map<int64_t, StoredRow> rows;
  for (size_t i = 0; i < std::min(series, answer.size()); ++i) {
    for (const auto& point : answer[i].at("points")) {
      if (!point.at("avg").is_number()) continue;
      const int64_t t = point.at("t").get<int64_t>();
      auto [it, added] = rows.try_emplace(t);
      StoredRow& row = it->second;
      if (added) {
        row.t = t;
        row.period = width;
        row.avg.assign(series, std::nullopt);
        row.min.assign(series, std::nullopt);
        row.max.assign(series, std::nullopt);
      }
      row.avg[i] = point.at("avg").get<double>();
      if (point.at("min").is_number()) row.min[i] = point.at("min").get<double>();
      if (point.at("max").is_number()) row.max[i] = point.at("max").get<double>();
    }
  }
  std::vector<StoredRow> out;
  out.reserve(rows.size());
  for (auto& [t, row] : rows) out.push_back(std::move(row));
  return out;
}

std::optional<std::string> export_far_history_csv(const FarCall& call, int64_t from, int64_t to,
                                                  std::ostream& out) {
  if (from > to) return std::string("the start of the range is after its end");
  try {
    auto span = call("get_history_span", Json::object());
    if (auto* error = std::get_if<std::string>(&span)) return *error;
    const Json& s = std::get<Json>(span);
    if (s.at("problem").is_string()) return s.at("problem").get<std::string>();
    if (!s.at("oldest").is_number() || !s.at("newest").is_number() || s.at("series").empty()) {
      return std::string("no history: nothing has been recorded yet");
    }
    const auto series = s.at("series").get<std::vector<std::string>>();
    const auto oldest = s.at("oldest").get<int64_t>();
    const auto newest = s.at("newest").get<int64_t>();

    // Where the history has something, to a bucket of the whole range.
    auto overview =
        call("get_history", history_args(series, from, std::max(to, from + 1), kOverviewPoints));
    if (auto* error = std::get_if<std::string>(&overview)) return *error;
    const Json& coarse = std::get<Json>(overview);
    const int64_t coarse_width = std::max<int64_t>(bucket_width(coarse, from), 1);
    std::vector<int64_t> filled;  // the starts of buckets that hold something
    if (!coarse.empty()) {
      const Json& points = coarse[0].at("points");
      for (size_t i = 0; i < points.size(); ++i) {
        if (has_value(coarse, i)) filled.push_back(points[i].at("t").get<int64_t>());
      }
    }
    auto holds_something = [&](int64_t a, int64_t b) {
      return std::ranges::any_of(filled, [&](int64_t t) { return t <= b && t + coarse_width > a; });
    };

    history::write_csv_header(series, out);
    // Instants come after every minute: once some were read, a lone point is one.
    bool instants_seen = false;
    auto write = [&](const Json& answer, int64_t a) {
      if (bucket_width(answer, a) == kPeriodMs) instants_seen = true;
      const int64_t lone_width = instants_seen ? kPeriodMs : history::kMinuteMs;
      for (const auto& row : rows_of_points(answer, series.size(), a, lone_width)) {
        history::write_csv_row(row, out);
      }
    };
    // A stretch read a minute a bucket may end in instants (the newest minutes are not made
    // yet): it is written once the next stretch shows it was minutes alone, else read again a
    // minute at a time, where a minute of instants answers them one by one.
    std::optional<std::pair<int64_t, int64_t>> held;
    Json held_answer;
    auto write_held = [&](bool minutes_alone) -> std::optional<std::string> {
      if (!held) return std::nullopt;
      const auto [a, b] = *held;
      held.reset();
      if (minutes_alone) {
        write(held_answer, a);
        return std::nullopt;
      }
      for (int64_t m = a; m <= b; m += history::kMinuteMs) {
        const int64_t e = std::max(m + 1, std::min(m + history::kMinuteMs - 1, b));
        if (!holds_something(m, e)) continue;
        auto minute = call("get_history", history_args(series, m, e, kStretchPoints));
        if (auto* error = std::get_if<std::string>(&minute)) return *error;
        write(std::get<Json>(minute), m);
      }
      return std::nullopt;
    };
    // The stretches lie on the grid of the oldest sample's time.
    int64_t start = oldest;
    if (from > oldest) start += (from - oldest + kPeriodMs - 1) / kPeriodMs * kPeriodMs;
    for (int64_t a = start; a <= std::min(to, newest) && out; a += kStretchMs) {
      const int64_t b = std::max(a + 1, std::min(a + kStretchMs - 1, to));
      if (!holds_something(a, b)) continue;
      auto answer = call("get_history", history_args(series, a, b, kStretchPoints));
      if (auto* error = std::get_if<std::string>(&answer)) return *error;
      const Json& points = std::get<Json>(answer);
      const int64_t width = bucket_width(points, a);
      if (auto error = write_held(width > kPeriodMs)) return error;
      if (width == kPeriodMs) {
        write(points, a);
      } else {
        held = {a, b};
        held_answer = points;
      }
    }
    if (auto error = write_held(false)) return error;
  } catch (const Json::exception&) {
    return std::string("an answer of the far machine's history could not be read");
  }
  out.flush();
  if (!out) return std::string("the export could not be written");
  return std::nullopt;
}

}  // namespace qv::app
