// The store's queries: the span, the series names, the rows of a range and the processes of an
// instant.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "history/store.hpp"
#include "system/text.hpp"

namespace qv::history {

namespace {

// Splits a layout's names, joined by line feeds, into a list. An empty text gives no names rather
// than one empty name, and "a\nb" gives two names. The last piece is taken when find returns npos,
// since substr with an npos length runs to the end.
std::vector<std::string> split_names(std::string_view joined) {
  std::vector<std::string> names;
  if (joined.empty()) return names;
  size_t start = 0;
  while (true) {
    size_t end = joined.find('\n', start);
    names.emplace_back(joined.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return names;
}

// The value at `index` of a blob of doubles; nothing past its end.
std::optional<double> value_at(std::string_view blob, size_t index) {
  // Only whole doubles are read, so a blob whose length is not a multiple of eight gives nothing
  // for its tail: a 20-byte blob yields indices 0 and 1 and nothing for 2. memcpy copies the bytes
  // out, so the blob's data need not be aligned for a double.
  if ((index + 1) * sizeof(double) > blob.size()) return std::nullopt;
  double value;
  std::memcpy(&value, blob.data() + index * sizeof(double), sizeof value);
  return value;
}

// The rows of a range, oldest first: columns t, period, layout, avg, min, max.
constexpr const char* kRangeQuery =
    "SELECT t, period, layout, avg, min, max FROM samples WHERE t >= ?1 AND t <= ?2 ORDER BY t";

}  // namespace

// Neither this nor newest() filters on period, so the span covers instants and minutes alike.
std::optional<int64_t> Store::oldest() {
  return db_.query_int("SELECT min(t) FROM samples");
}

std::optional<int64_t> Store::newest() {
  return db_.query_int("SELECT max(t) FROM samples");
}

// Counts only pages in use: pages on the free list, freed by deletes but not yet handed back, are
// left out. For example, 1000 pages with 200 free at 4096 bytes a page give 3,276,800 bytes.
int64_t Store::used_bytes() {
  auto pages = db_.query_int("PRAGMA page_count").value_or(0);
  auto free_pages = db_.query_int("PRAGMA freelist_count").value_or(0);
  auto page_size = db_.query_int("PRAGMA page_size").value_or(4096);
  return (pages - free_pages) * page_size;
}

// Uses SQLite's file control on the main database file. A file-control call that does not return
// SQLITE_OK counts as not moved.
bool Store::moved() {
  int moved = 0;
  if (sqlite3_file_control(db_.handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) {
    return false;
  }
  return moved != 0;
}

// Each layout's names are read once and kept in layouts_. An id with no row in layouts caches an
// empty list, so every series maps to -1 for that layout's rows. The returned reference lives in
// layouts_ until retention clears it.
const std::vector<std::string>& Store::layout_names(int64_t id) {
  if (auto it = layouts_.find(id); it != layouts_.end()) return it->second;
  Statement stmt = db_.prepare("SELECT names FROM layouts WHERE id = ?1");
  stmt.bind(1, id);
  std::vector<std::string> names;
  if (stmt.step() == SQLITE_ROW) names = split_names(stmt.column_text(0));
  return layouts_.emplace(id, std::move(names)).first->second;
}

std::vector<std::string> Store::series_names() {
  // Layouts still used by a row, the newest first.
  Statement stmt = db_.prepare(
      "SELECT names FROM (SELECT l.names AS names,"
      " (SELECT max(t) FROM samples s WHERE s.layout = l.id) AS last FROM layouts l)"
      " WHERE last IS NOT NULL ORDER BY last DESC");
  // Names are merged from the newest layout to the oldest, and the set keeps each name's first
  // appearance. For example, a newest layout [a,b] and an older [b,c] give a, b, c.
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  // The statement is tested before stepping, so one that did not prepare gives an empty list.
  while (stmt && stmt.step() == SQLITE_ROW) {
    for (auto& name : split_names(stmt.column_text(0))) {
      if (seen.insert(name).second) names.push_back(std::move(name));
    }
  }
  return names;
}

// Maps each requested series to its index in the layout's names, or -1. The caller owns the cache,
// so it lasts one range query and is computed once per layout within it.
const std::vector<int>& Store::positions(int64_t layout, const std::vector<std::string>& series,
                                         std::map<int64_t, std::vector<int>>& cache) {
  auto found = cache.find(layout);
  if (found == cache.end()) {
    const auto& names = layout_names(layout);
    std::vector<int> at;
    for (const auto& s : series) {
      auto it = std::find(names.begin(), names.end(), s);
      at.push_back(it == names.end() ? -1 : static_cast<int>(it - names.begin()));
    }
    found = cache.emplace(layout, std::move(at)).first;
  }
  return found->second;
}

// Prepares one range query and decodes each row into a single reused StoredRow. The reference
// passed to visit is only good during that call, which is why rows() copies it. Every row gets
// exactly series.size() entries in avg, min and max. An entry is empty where the layout lacks the
// series or the blob is too short.
void Store::each_row(const std::vector<std::string>& series, int64_t from, int64_t to,
                     const std::function<void(const StoredRow&)>& visit) {
  Statement stmt = db_.prepare(kRangeQuery);
  stmt.bind(1, from).bind(2, to);
  std::map<int64_t, std::vector<int>> cache;
  StoredRow row;  // one row's room, used again for every row
  while (stmt && stmt.step() == SQLITE_ROW) {
    row.t = stmt.column_int(0);
    row.period = stmt.column_int(1);
    row.avg.clear();
    row.min.clear();
    row.max.clear();
    const auto& where = positions(stmt.column_int(2), series, cache);
    auto avg = stmt.column_blob(3);
    // A null min or max column means the row is an instant, so its avg blob serves for both and
    // gives min = max = avg.
    auto min = stmt.column_is_null(4) ? avg : stmt.column_blob(4);
    auto max = stmt.column_is_null(5) ? avg : stmt.column_blob(5);
    for (int at : where) {
      if (at < 0) {
        row.avg.emplace_back();
        row.min.emplace_back();
        row.max.emplace_back();
        continue;
      }
      auto index = static_cast<size_t>(at);
      row.avg.push_back(value_at(avg, index));
      row.min.push_back(value_at(min, index));
      row.max.push_back(value_at(max, index));
    }
    visit(row);
  }
}

std::vector<StoredRow> Store::rows(const std::vector<std::string>& series, int64_t from,
                                   int64_t to) {
  std::vector<StoredRow> rows;
  // Collects a copy of each row that each_row visits, in each_row's oldest-first order.
  each_row(series, from, to, [&rows](const StoredRow& row) { rows.push_back(row); });
  return rows;
}

std::vector<std::vector<SeriesRow>> Store::series_rows(const std::vector<std::string>& series,
                                                       int64_t from, int64_t to) {
  // Keeps one list per requested series, in the order requested. A row adds a point to a list only
  // when its layout has the series and its avg blob holds the value.
  std::vector<std::vector<SeriesRow>> out(series.size());
  // Rows are 2 s apart at most: enough room for the range, within reason.
  const auto expected =
      static_cast<size_t>(std::clamp<int64_t>((to - from) / kPeriodMs + 1, 0, int64_t{1} << 20));
  for (auto& list : out) list.reserve(expected);
  Statement stmt = db_.prepare(kRangeQuery);
  stmt.bind(1, from).bind(2, to);
  std::map<int64_t, std::vector<int>> cache;
  int64_t last_layout = -1;
  const std::vector<int>* where = nullptr;
  while (stmt && stmt.step() == SQLITE_ROW) {
    const int64_t t = stmt.column_int(0);
    const int64_t period = stmt.column_int(1);
    const int64_t layout = stmt.column_int(2);
    // The pointer into cache stays valid across later inserts, because std::map nodes do not move.
    if (!where || layout != last_layout) {  // consecutive rows nearly always share it
      where = &positions(layout, series, cache);
      last_layout = layout;
    }
    auto avg = stmt.column_blob(3);
    auto min = stmt.column_is_null(4) ? avg : stmt.column_blob(4);
    auto max = stmt.column_is_null(5) ? avg : stmt.column_blob(5);
    for (size_t i = 0; i < where->size(); ++i) {
      const int at = (*where)[i];
      if (at < 0) continue;
      const auto index = static_cast<size_t>(at);
      auto a = value_at(avg, index);
      if (!a) continue;
      out[i].push_back(
          {t, period, *a, value_at(min, index).value_or(*a), value_at(max, index).value_or(*a)});
    }
  }
  return out;
}

// Makes two lookups: the latest process time at or before t, and the earliest at or after it. A
// tie goes to the earlier time; for example, t = 5000 with 4000 and 6000 stored gives 4000.
std::optional<int64_t> Store::nearest_process_time(int64_t t) {
  Statement before =
      db_.prepare("SELECT t FROM process_samples WHERE t <= ?1 ORDER BY t DESC LIMIT 1");
  before.bind(1, t);
  Statement after = db_.prepare("SELECT t FROM process_samples WHERE t >= ?1 ORDER BY t LIMIT 1");
  after.bind(1, t);
  std::optional<int64_t> a;
  std::optional<int64_t> b;
  if (before.step() == SQLITE_ROW) a = before.column_int(0);
  if (after.step() == SQLITE_ROW) b = after.column_int(0);
  if (a && b) return (t - *a <= *b - t) ? a : b;
  return a ? a : b;
}

namespace {

// The columns the process queries give: rank, pid, start time, name, user, command, cpu,
// memory, read, write, gpu from `first` on.
void read_process(const Statement& stmt, int first, StoredProcess& p) {
  // Column offsets start at `first`. processes_at passes 0; the cursor passes 1, because its
  // column 0 is s.t.
  p.rank = static_cast<int>(stmt.column_int(first));
  p.figures.pid = static_cast<uint32_t>(stmt.column_int(first + 1));
  p.figures.start_time = static_cast<uint64_t>(stmt.column_int(first + 2));
  p.figures.name = stmt.column_text(first + 3);
  p.figures.user = stmt.column_text(first + 4);
  p.figures.command = stmt.column_text(first + 5);
  p.figures.cpu = stmt.column_double(first + 6);
  p.figures.memory = static_cast<uint64_t>(stmt.column_int(first + 7));
  p.figures.read = stmt.column_double(first + 8);
  p.figures.write = stmt.column_double(first + 9);
  p.figures.gpu = stmt.column_double(first + 10);
}

// The columns and tables of the process queries. A file of schema version 2 or older, open
// for reading while an older program records into it, has no gpu column: 0 stands for it.
std::string process_columns(Database& db) {
  // Checks the table's columns for gpu on every query, so a file read while an older program still
  // records into it works either way.
  bool has_gpu = db.query_int(
                       "SELECT count(*) FROM pragma_table_info('process_samples')"
                       " WHERE name = 'gpu'")
                     .value_or(0) > 0;
  // The text ends with the FROM and JOIN clauses, so callers append their WHERE and ORDER BY.
  return std::string(
             "s.rank, p.pid, p.start_time, p.name, p.user, p.command, s.cpu, s.memory, s.read,"
             " s.write, ") +
         (has_gpu ? "s.gpu" : "0") + " FROM process_samples s JOIN processes p ON p.id = s.process";
}

}  // namespace

// Matches the time exactly, in rank order; a time with no processes gives an empty list.
std::vector<StoredProcess> Store::processes_at(int64_t t) {
  Statement stmt =
      db_.prepare("SELECT " + process_columns(db_) + " WHERE s.t = ?1 ORDER BY s.rank");
  stmt.bind(1, t);
  std::vector<StoredProcess> out;
  while (stmt && stmt.step() == SQLITE_ROW) {
    StoredProcess p;
    read_process(stmt, 0, p);
    out.push_back(std::move(p));
  }
  return out;
}

// Only prepares and binds here; rows are read as next() steps the statement.
Store::ProcessCursor Store::processes_between(int64_t from, int64_t to) {
  Statement stmt = db_.prepare("SELECT s.t, " + process_columns(db_) +
                               " WHERE s.t >= ?1 AND s.t <= ?2 ORDER BY s.t, s.rank");
  stmt.bind(1, from).bind(2, to);
  return ProcessCursor(std::move(stmt));
}

bool Store::ProcessCursor::next() {
  // The first call moves onto the first row; time() and process() hold meaning only after next()
  // has returned true.
  if (!stmt_ || stmt_.step() != SQLITE_ROW) return false;
  time_ = stmt_.column_int(0);
  read_process(stmt_, 1, process_);
  return true;
}

}  // namespace qv::history
