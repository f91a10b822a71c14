#pragma once
// Reading the history as the commands and the export need it: the database's committed rows,
// and, in the process that records, the samples not yet written.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "history/reduce.hpp"
#include "history/store.hpp"
#include "history/unsaved.hpp"
#include "system/json.hpp"

namespace qv::history {

struct HistorySource {
  std::filesystem::path database;
  const UnsavedSamples* unsaved = nullptr;  // this process's recorder, when it has one
};

struct Span {
  std::optional<int64_t> oldest;
  std::optional<int64_t> newest;
  std::string recorder;  // "window", "service" or "none"
  std::vector<std::string> series;
  std::optional<std::string> problem;
};
Span read_span(const HistorySource& source);

struct SeriesPoints {
  std::string name;
  std::string unit;
  std::vector<ReducedPoint> points;
};
// The series between two times, each reduced to at most `points`. An error text for a missing
// history, an unknown series or a range with no samples at all.
std::variant<std::vector<SeriesPoints>, std::string> read_series(
    const HistorySource& source, const std::vector<std::string>& series, int64_t from, int64_t to,
    int64_t points);

struct ProcessesAtTime {
  int64_t time = 0;
  std::vector<StoredProcess> processes;
};
// Stored processes as the JSON list both the history commands and the JSON export give: one
// object per process with its rank, pid (as text), name, user, command and figures.
Json processes_json(const std::vector<StoredProcess>& processes);

// The busiest processes of the sample nearest `t`. An error text when there is none, or when
// `t` lies more than a minute outside the recorded span.
std::variant<ProcessesAtTime, std::string> read_processes_at(const HistorySource& source,
                                                             int64_t t);

// An export's reading: the history opened once and its series settled, then every row between
// two times at full detail, streamed from the query to the writer (a month of rows never sits
// in memory). The committed rows come first, then the unsaved samples after the last of them.
class ExportReading {
 public:
  // Every series when `series` is empty. An error text for a missing history, a history with
  // nothing recorded yet (saying since when a recorder records) or an unknown series.
  static std::variant<ExportReading, std::string> open(const HistorySource& source,
                                                       std::vector<std::string> series,
                                                       int64_t from, int64_t to);

  const std::vector<std::string>& series() const { return series_; }
  // Each row, oldest first, with its busiest processes when `with_processes` (else none).
  void each_row(
      bool with_processes,
      const std::function<void(const StoredRow&, const std::vector<StoredProcess>&)>& visit);
  // The busiest processes of every row, by time then rank.
  void each_process(const std::function<void(int64_t t, const StoredProcess&)>& visit);

 private:
  ExportReading() = default;
  std::optional<Store> store_;
  std::vector<Sample> unsaved_;  // those after the last committed row of the range
  std::vector<std::string> series_;
  int64_t from_ = 0;
  int64_t to_ = 0;  // of the committed rows: the range's end, or its last committed row
};

}  // namespace qv::history
