#pragma once
// Writing a range of the history as CSV or JSON: for `quorvane --export` (standard output) and
// for the window's Export button (a file the user chose).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "history/readers.hpp"

namespace qv::history {

enum class ExportFormat { Csv, Json };

struct ExportRequest {
  int64_t from = 0;  // milliseconds since the Unix epoch, inclusive
  int64_t to = 0;
  ExportFormat format = ExportFormat::Csv;
  std::vector<std::string> series;  // every recorded series when empty
  bool processes = false;           // also the busiest processes of each row
};

// Writes the range to `out`. CSV: a header "time,time_ms,period_ms,<series>..." and one line
// per row (a minute row holds the minute's means); with processes, an empty line and a second
// table "time,time_ms,rank,pid,name,user,command,cpu,memory,read,write". JSON: one object,
// {"from","to","series":[{"name","unit"}],"rows":[{"time","period_ms","values":{..},
// "min":{..},"max":{..},"processes":[..]}]} (min, max only for minute rows). Nothing, or the
// error text (a missing history, an unknown series).
std::optional<std::string> export_history(const HistorySource& source, const ExportRequest& request,
                                          std::ostream& out);

// The window's Export: the range as CSV (every series, no processes) into the file at `path`,
// written beside it and renamed into place. Nothing, or the error text.
std::optional<std::string> export_history_csv_file(const HistorySource& source, int64_t from,
                                                   int64_t to, const std::filesystem::path& path);

// The CSV's parts, for rows read elsewhere (a window on another machine reads its history through
// the link): the header line of `series`, and one row's line, its values in the header's order.
void write_csv_header(const std::vector<std::string>& series, std::ostream& out);
void write_csv_row(const StoredRow& row, std::ostream& out);

// Writes the file at `path` through `write`, beside it first and renamed into place once whole;
// a failed write (the error text `write` answers, or one of the file's) leaves nothing behind.
std::optional<std::string> write_whole_file(
    const std::filesystem::path& path,
    const std::function<std::optional<std::string>(std::ostream&)>& write);

}  // namespace qv::history
