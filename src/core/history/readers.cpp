/*
 * Answers history queries by merging two sources: the rows committed to the store, opened anew on
 * each call, and the recorder's unsaved samples, copied when the store is opened. A reader treats
 * the history as missing only when neither exists. It adds an unsaved sample only when that sample
 * is later than the last committed row it read, so a sample counted in both copies appears once.
 * ExportReading fixes its range when it opens and then streams rows and processes through each_row
 * and each_process.
 */
#include "history/readers.hpp"

#include <algorithm>
#include <unordered_set>

#include "history/paths.hpp"
#include "history/time_text.hpp"
#include "history/writer_lock.hpp"

namespace qv::history {

namespace {

// A range end more than this outside the recorded span has nothing to show.
constexpr int64_t kSlackMs = 60000;

// `store` is empty when the file could not be opened, and `error` then says why. `unsaved` is
// empty without a recorder in this process.
struct Opened {
  std::optional<Store> store;
  std::string error;
  std::vector<Sample> unsaved;
};

Opened open_for_reading(const HistorySource& source) {
  Opened o;
  o.store = Store::open(source.database, false, o.error);
  if (source.unsaved) o.unsaved = source.unsaved->unsaved();
  return o;
}

// A raw sample as a row: min, max and average are the single value, and a series the sample lacks
// is empty in all three.
StoredRow row_of(const Sample& sample, const std::vector<std::string>& series) {
  StoredRow row;
  row.t = sample.time_ms;
  row.period = kPeriodMs;
  for (const auto& name : series) {
    auto it = std::find_if(sample.machine.begin(), sample.machine.end(),
                           [&](const SeriesValue& v) { return v.name == name; });
    std::optional<double> value;
    if (it != sample.machine.end()) value = it->value;
    row.avg.push_back(value);
    row.min.push_back(value);
    row.max.push_back(value);
  }
  return row;
}

// The newest unsaved sample's series come first, then the store's names. A name present in both
// appears once.
std::vector<std::string> all_series(Opened& o) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  if (!o.unsaved.empty()) {
    for (const auto& v : o.unsaved.back().machine) {
      if (seen.insert(v.name).second) names.push_back(v.name);
    }
  }
  if (o.store) {
    for (auto& name : o.store->series_names()) {
      if (seen.insert(name).second) names.push_back(std::move(name));
    }
  }
  return names;
}

std::optional<int64_t> oldest_of(Opened& o) {
  // The oldest time comes from the store when it has one. The newest prefers the unsaved samples,
  // which follow the committed rows.
  std::optional<int64_t> t = o.store ? o.store->oldest() : std::nullopt;
  if (!t && !o.unsaved.empty()) t = o.unsaved.front().time_ms;
  return t;
}

std::optional<int64_t> newest_of(Opened& o) {
  if (!o.unsaved.empty()) return o.unsaved.back().time_ms;
  return o.store ? o.store->newest() : std::nullopt;
}

std::string missing_history(const Opened& o) {
  return "no history: " + o.error;
}

// A history file without a sample yet (a recorder writes its first batch 20 s after it starts),
// and when the recording began, while one runs.
std::string nothing_recorded(const HistorySource& source) {
  std::string text = "nothing has been recorded yet";
  if (auto since = recording_since(lock_path_for(source.database))) {
    text += ": recording started at " + local_time_text(*since) +
            " (the samples are written 20 s at a time)";
  }
  return text;
}

}  // namespace

Span read_span(const HistorySource& source) {
  Span span;
  Opened o = open_for_reading(source);
  span.oldest = oldest_of(o);
  span.newest = newest_of(o);
  span.series = all_series(o);
  span.recorder = current_recorder(lock_path_for(source.database));
  std::string problem = source.unsaved ? source.unsaved->problem() : std::string();
  if (!problem.empty()) {
    span.problem = problem;
  } else if (!o.store && span.recorder == "none" && o.unsaved.empty()) {
    span.problem = missing_history(o);
  }
  return span;
}

std::variant<std::vector<SeriesPoints>, std::string> read_series(
    const HistorySource& source, const std::vector<std::string>& series, int64_t from, int64_t to,
    int64_t points) {
  Opened o = open_for_reading(source);
  if (!o.store && o.unsaved.empty()) return missing_history(o);
  auto known = all_series(o);
  for (const auto& name : series) {
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      // A name that unit_of knows but the history lacks is a real series that has not been
      // recorded yet.
      return "unknown series `" + name + "`" +
             (unit_of(name).empty() ? "" : ": it has not been recorded");
    }
  }
  auto oldest = oldest_of(o);
  auto newest = newest_of(o);
  if (!oldest || !newest) return std::string("no history: nothing has been recorded yet");
  // With an oldest time of 1,000,000, a `to` of 945,000 still passes, while 939,999 is refused.
  if (to < *oldest - kSlackMs || from > *newest + kSlackMs) {
    return "no samples between " + local_time_text(from) + " and " + local_time_text(to) +
           ": the history runs from " + local_time_text(*oldest) + " to " +
           local_time_text(*newest);
  }
  auto values = o.store ? o.store->series_rows(series, from, to)
                        : std::vector<std::vector<SeriesRow>>(series.size());
  // The unsaved samples after the last committed row.
  int64_t last = INT64_MIN;
  // The cut-off for unsaved samples is the latest row over all the requested series.
  for (const auto& list : values) {
    if (!list.empty()) last = std::max(last, list.back().t);
  }
  for (const auto& sample : o.unsaved) {
    // Both ends are inclusive here, unlike the peak window.
    if (sample.time_ms <= last || sample.time_ms < from || sample.time_ms > to) continue;
    const StoredRow row = row_of(sample, series);
    for (size_t i = 0; i < series.size(); ++i) {
      if (row.avg[i])
        values[i].push_back({row.t, row.period, *row.avg[i], *row.avg[i], *row.avg[i]});
    }
  }
  std::vector<SeriesPoints> out;
  for (size_t i = 0; i < series.size(); ++i) {
    // Each series' rows, committed then unsaved, are reduced to at most `points` points over the
    // window.
    out.push_back({series[i], unit_of(series[i]), reduce(values[i], from, to, points)});
  }
  return out;
}

std::variant<ProcessesAtTime, std::string> read_processes_at(const HistorySource& source,
                                                             int64_t t) {
  Opened o = open_for_reading(source);
  if (!o.store && o.unsaved.empty()) return missing_history(o);
  auto oldest = oldest_of(o);
  auto newest = newest_of(o);
  if (!oldest || !newest) return std::string("no history: nothing has been recorded yet");
  if (t < *oldest - kSlackMs || t > *newest + kSlackMs) {
    return "no sample near " + local_time_text(t) + ": the history runs from " +
           local_time_text(*oldest) + " to " + local_time_text(*newest);
  }
  auto distance = [t](int64_t other) { return other > t ? other - t : t - other; };
  std::optional<int64_t> stored = o.store ? o.store->nearest_process_time(t) : std::nullopt;
  bool found = stored.has_value();
  int64_t best = stored.value_or(0);
  const Sample* unsaved = nullptr;
  for (const auto& s : o.unsaved) {
    if (s.processes.empty()) continue;
    // The strict comparison lets the stored time win a tie. Unsaved samples without processes are
    // never chosen.
    if (!found || distance(s.time_ms) < distance(best)) {
      found = true;
      best = s.time_ms;
      unsaved = &s;
    }
  }
  if (!found) return std::string("no processes have been recorded");
  ProcessesAtTime answer;
  answer.time = best;
  if (unsaved) {
    int rank = 1;
    // Unsaved processes are ranked from 1 in the order the sample holds them.
    for (const auto& p : unsaved->processes) answer.processes.push_back({rank++, p});
  } else {
    // Reached only when the stored time won, so `store` is present here.
    answer.processes = o.store->processes_at(best);
  }
  return answer;
}

std::variant<ProcessesAtTime, std::string> read_processes_at_peak(const HistorySource& source,
                                                                  const std::string& series,
                                                                  int64_t from, int64_t to) {
  Opened o = open_for_reading(source);
  if (!o.store && o.unsaved.empty()) return missing_history(o);
  // The committed values of the window, then the unsaved samples after the last of them.
  std::vector<SeriesRow> values;
  // `to - 1` leaves a row exactly at `to` out, matching the half-open test on the unsaved samples
  // below.
  if (o.store) values = std::move(o.store->series_rows({series}, from, to - 1)[0]);
  const int64_t last = values.empty() ? INT64_MIN : values.back().t;
  for (const auto& sample : o.unsaved) {
    if (sample.time_ms <= last || sample.time_ms < from || sample.time_ms >= to) continue;
    const StoredRow row = row_of(sample, {series});
    if (row.max[0]) values.push_back({row.t, row.period, *row.avg[0], *row.min[0], *row.max[0]});
  }
  const SeriesRow* peak = nullptr;
  for (const auto& v : values) {
    // The strict comparison keeps the earliest of equal peaks.
    if (!peak || v.max > peak->max) peak = &v;
  }
  if (!peak) {
    return "no sample of `" + series + "` between " + local_time_text(from) + " and " +
           local_time_text(to);
  }
  ProcessesAtTime answer;
  answer.time = peak->t;
  if (o.store) answer.processes = o.store->processes_at(peak->t);
  // When the store holds no processes at the peak's time, the unsaved sample of that exact time
  // supplies them.
  if (answer.processes.empty()) {
    for (const auto& s : o.unsaved) {
      if (s.time_ms != peak->t) continue;
      int rank = 1;
      for (const auto& p : s.processes) answer.processes.push_back({rank++, p});
    }
  }
  return answer;
}

std::variant<ExportReading, std::string> ExportReading::open(const HistorySource& source,
                                                             std::vector<std::string> series,
                                                             int64_t from, int64_t to) {
  Opened o = open_for_reading(source);
  if (!o.store && o.unsaved.empty()) {
    // No file yet, but a recorder that will make one.
    if (current_recorder(lock_path_for(source.database)) != "none") {
      return nothing_recorded(source);
    }
    return missing_history(o);
  }
  // A file or recorder without any sample yet gets the "nothing recorded" text, not "no history".
  if (!oldest_of(o)) return nothing_recorded(source);
  auto known = all_series(o);
  if (series.empty()) {
    series = known;
  } else {
    for (const auto& name : series) {
      if (std::find(known.begin(), known.end(), name) == known.end()) {
        return "unknown series `" + name + "`";
      }
    }
  }
  ExportReading reading;
  reading.series_ = std::move(series);
  reading.from_ = from;
  reading.to_ = to;
  // The committed rows end at the last one the file holds now; the unsaved samples, taken
  // before it was read, follow only after it (a batch written meanwhile is not read twice).
  int64_t last = INT64_MIN;
  if (o.store) {
    Statement stmt =
        o.store->database().prepare("SELECT max(t) FROM samples WHERE t >= ?1 AND t <= ?2");
    stmt.bind(1, from).bind(2, to);
    // `to_` becomes the last committed time in the range. With no committed row, `last` stays
    // INT64_MIN, so `to_` falls below `from_` and each_row and each_process skip the store.
    if (stmt && stmt.step() == SQLITE_ROW && !stmt.column_is_null(0)) last = stmt.column_int(0);
    reading.to_ = last;
  }
  for (auto& sample : o.unsaved) {
    // Unsaved samples are moved out of the copy, so the reading owns them.
    if (sample.time_ms > last && sample.time_ms >= from && sample.time_ms <= to) {
      reading.unsaved_.push_back(std::move(sample));
    }
  }
  reading.store_ = std::move(o.store);
  return reading;
}

void ExportReading::each_row(
    bool with_processes,
    const std::function<void(const StoredRow&, const std::vector<StoredProcess>&)>& visit) {
  // Cleared for every row, so a row never carries the processes of an earlier row.
  std::vector<StoredProcess> processes;  // one row's, room used again for every row
  if (store_ && from_ <= to_) {
    std::optional<Store::ProcessCursor> cursor;
    bool more = false;
    if (with_processes) {
      cursor.emplace(store_->processes_between(from_, to_));
      more = cursor->next();
    }
    store_->each_row(series_, from_, to_, [&](const StoredRow& row) {
      processes.clear();
      while (more && cursor->time() < row.t) more = cursor->next();
      while (more && cursor->time() == row.t) {
        processes.push_back(cursor->process());
        more = cursor->next();
      }
      visit(row, processes);
    });
  }
  for (const auto& sample : unsaved_) {
    processes.clear();
    if (with_processes) {
      int rank = 1;
      for (const auto& p : sample.processes) processes.push_back({rank++, p});
    }
    // Unsaved samples follow all committed rows, which they postdate.
    visit(row_of(sample, series_), processes);
  }
}

void ExportReading::each_process(
    const std::function<void(int64_t t, const StoredProcess&)>& visit) {
  if (store_ && from_ <= to_) {
    // The same bounds as each_row, so the two tables cover the same rows.
    auto cursor = store_->processes_between(from_, to_);
    while (cursor.next()) visit(cursor.time(), cursor.process());
  }
  for (const auto& sample : unsaved_) {
    int rank = 1;
    for (const auto& p : sample.processes) visit(sample.time_ms, {rank++, p});
  }
}

Json processes_json(const std::vector<StoredProcess>& processes) {
  Json list = Json::array();
  for (const auto& p : processes) {
    const auto& f = p.figures;
    list.push_back(Json{{"rank", p.rank},
                        {"pid", std::to_string(f.pid)},
                        {"name", f.name},
                        {"user", f.user},
                        {"command", f.command},
                        {"cpu", f.cpu},
                        {"memory", f.memory},
                        {"read", f.read},
                        {"write", f.write},
                        {"gpu", f.gpu}});
  }
  return list;
}

}  // namespace qv::history
