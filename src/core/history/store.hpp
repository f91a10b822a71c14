#pragma once
// The history database: one SQLite file in WAL mode with a schema version and its migrations,
// samples written in batches, the queries the commands and the export use, and retention. One
// class, three files: store.cpp opens the file, migrates its schema and writes the samples;
// store_queries.cpp reads rows, series and processes back; store_retention.cpp turns old
// instants into minutes and drops what is past its age or over the size.
//
// Schema (version 2):
//   layouts(id, names)            the series names of a sample, in order, joined by line feeds
//   samples(t, period, layout, avg, min, max)
//                                 one row per instant (period 2000) or per minute (60000); the
//                                 values are doubles in the layout's order; min and max only
//                                 for minutes (null: equal to avg)
//   processes(id, pid, start_time, name, user, command)   each process seen, once
//   process_samples(t, rank, process, cpu, memory, read, write)   the busiest of each row
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/reduce.hpp"
#include "history/sample.hpp"
#include "history/sqlite.hpp"

namespace qv::history {

inline constexpr int kSchemaVersion = 3;
inline constexpr int64_t kMinuteMs = 60000;

// One stored row, decoded: the values of the series the reader asked for (nothing where the
// row lacks a series).
struct StoredRow {
  int64_t t = 0;
  int64_t period = kPeriodMs;
  std::vector<std::optional<double>> avg;
  std::vector<std::optional<double>> min;
  std::vector<std::optional<double>> max;
};

struct StoredProcess {
  int rank = 0;
  ProcessFigures figures;
};

// What a write did.
// Full: the disk (or the size SQLite may use) is full. Damaged: the file is not a sound
// database any more. In every failure nothing of the batch was kept. Ok may still have left
// out samples that could not be stored by themselves (see Store::set_aside).
enum class WriteResult { Ok, Full, Damaged, Failed };

// A sample a write left out, and why: the rest of its batch was written without it.
struct SetAside {
  int64_t time_ms = 0;
  std::string cause;
};

class Store {
 public:
  // Opens the database at `path`, creating it and migrating its schema when `writable`. A file
  // that is not a database, or is damaged, is renamed aside with a time stamp (writable only)
  // and a new one started; `note` then tells where it went. On failure gives nothing and the
  // reason in `error`.
  // A file of a newer schema is refused before anything else is read of it (and `newer` set):
  // it belongs to a newer program, and checking it whole would cost a read of the whole file.
  static std::optional<Store> open(const std::filesystem::path& path, bool writable,
                                   std::string& error, std::string* note = nullptr,
                                   bool* newer = nullptr);

  // Writes the samples in one transaction. A sample that cannot be stored by itself (one
  // without machine figures, one the schema refuses) is left out and the rest written; the
  // samples left out are listed by set_aside() until the next write.
  WriteResult write(const std::vector<Sample>& batch);
  const std::vector<SetAside>& set_aside() const { return set_aside_; }
  // The error text of the last failure.
  std::string error() const { return last_error_.empty() ? db_.error() : last_error_; }

  std::optional<int64_t> oldest();
  std::optional<int64_t> newest();
  // Every series name stored, in the order of the newest samples' figures, older names after.
  std::vector<std::string> series_names();
  // The rows between two times (inclusive), oldest first, with the named series.
  std::vector<StoredRow> rows(const std::vector<std::string>& series, int64_t from, int64_t to);
  // The same rows one at a time, straight from the query: a range of any length in the memory
  // of one row.
  void each_row(const std::vector<std::string>& series, int64_t from, int64_t to,
                const std::function<void(const StoredRow&)>& visit);
  // The busiest processes of the rows between two times, by time then rank, one at a time.
  class ProcessCursor {
   public:
    // Moves to the next process; false past the last.
    bool next();
    int64_t time() const { return time_; }
    const StoredProcess& process() const { return process_; }

   private:
    friend class Store;
    explicit ProcessCursor(Statement stmt) : stmt_(std::move(stmt)) {}
    Statement stmt_;
    int64_t time_ = 0;
    StoredProcess process_;
  };
  ProcessCursor processes_between(int64_t from, int64_t to);
  // The same rows as one list of values per named series (rows lacking a series are left out of
  // its list): what a graph reads, without a record per row.
  std::vector<std::vector<SeriesRow>> series_rows(const std::vector<std::string>& series,
                                                  int64_t from, int64_t to);
  // The time of the sample with processes nearest `t`; nothing when none is stored.
  std::optional<int64_t> nearest_process_time(int64_t t);
  std::vector<StoredProcess> processes_at(int64_t t);

  // Retention, run by the writer now and then: full-resolution rows older than `full_ms` before
  // `now` become one row per minute (the minute's mean, least and greatest values, and the
  // busiest processes by the minute's means); rows older than `keep_ms` go; then the oldest
  // rows go until the data takes at most `max_bytes`. False when a step failed (see error()).
  bool apply_retention(int64_t now, int64_t full_ms, int64_t keep_ms, int64_t max_bytes);
  // Bytes the data takes in the file (pages in use).
  int64_t used_bytes();
  // True when the file's path no longer names the open file (deleted, or renamed away): what
  // is written then goes where nobody can read it.
  bool moved();

  Database& database() { return db_; }

 private:
  // The writer's statements, compiled at its first write and kept as long as the store: every
  // sample's rows and processes reuse them instead of compiling their SQL again.
  struct WriteStatements {
    Statement insert_layout;
    Statement select_layout;
    Statement insert_process;
    Statement select_process;
    Statement insert_row;
    Statement insert_process_row;
  };

  explicit Store(Database db) : db_(std::move(db)) {}
  // Null when one does not compile: that write fails, and the next compiles them again.
  WriteStatements* write_statements();
  std::optional<int64_t> layout_id(const std::vector<SeriesValue>& values);
  std::optional<int64_t> process_id(const ProcessFigures& p);
  bool write_row(int64_t t, int64_t period, const std::vector<SeriesValue>& avg,
                 const std::vector<double>* min, const std::vector<double>* max,
                 const std::vector<ProcessFigures>& processes);
  bool downsample_minute(int64_t minute);
  bool delete_before(int64_t t);
  const std::vector<std::string>& layout_names(int64_t id);
  // Where each of `series` sits in the value blobs of `layout` (-1: not there), kept in `cache`.
  const std::vector<int>& positions(int64_t layout, const std::vector<std::string>& series,
                                    std::map<int64_t, std::vector<int>>& cache);

  Database db_;
  std::string last_error_;
  int last_code_ = SQLITE_OK;
  std::vector<SetAside> set_aside_;
  std::unordered_map<std::string, int64_t> layout_ids_;   // joined names -> id
  std::unordered_map<std::string, int64_t> process_ids_;  // identity key -> id
  std::map<int64_t, std::vector<std::string>> layouts_;   // id -> names, as read
  std::optional<WriteStatements> writes_;                 // after db_: finalized before it closes
};

// The schema migrations, from the empty file (version 0) up to kSchemaVersion. Each step runs
// in the transaction that sets the new version. False with the error when a step fails or the
// file is of a newer version than this program knows.
bool migrate(Database& db, std::string& error);

}  // namespace qv::history
