#pragma once
// Reading the history as the commands and the export need it: the database's committed rows,
// and, in the process that records, the samples not yet written.
#include <cstdint>
#include <filesystem>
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

// The busiest processes of the sample in [from, to) where `series` is highest (a minute's
// greatest value counts for a minute row; the earliest of equal peaks): the moment a graph's
// bucket draws as its top. An error text when no sample in the window has the series.
std::variant<ProcessesAtTime, std::string> read_processes_at_peak(const HistorySource& source,
                                                                  const std::string& series,
                                                                  int64_t from, int64_t to);

// Every row between two times at full detail, for the export: the named series (every series
// when `series` is empty, then `series` is filled in) and, when asked, each row's processes.
struct ExportRow {
  StoredRow row;
  std::vector<StoredProcess> processes;
};
std::variant<std::vector<ExportRow>, std::string> read_export_rows(const HistorySource& source,
                                                                   std::vector<std::string>& series,
                                                                   int64_t from, int64_t to,
                                                                   bool with_processes);

}  // namespace qv::history
