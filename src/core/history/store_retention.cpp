// The store's retention: minutes from old instants, the oldest rows dropped by age and by size.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "history/busiest.hpp"
#include "history/store.hpp"

namespace qv::history {

namespace {

// Minutes made per transaction, so that the writer never holds the file for long.
constexpr int kMinutesPerPass = 120;

// Sums each series by name over the minute's instants. min and max take the first value when count
// is still zero.
struct SeriesAccumulator {
  double sum = 0;
  double min = 0;
  double max = 0;
  int count = 0;
};

// cpu, read, write and gpu are summed and later divided by the minute's instant count; memory
// keeps the peak.
struct ProcessAccumulator {
  double cpu = 0;
  double read = 0;
  double write = 0;
  double gpu = 0;
  uint64_t memory = 0;
};

}  // namespace

// Reads only instant rows (period kPeriodMs) in [minute, minute + 60000) and merges them by series
// name across layouts. Series keep the order in which they first appeared. For example, values 1,
// 2 and 6 give avg 3, min 1 and max 6. A minute with no instants changes nothing and returns true.
bool Store::downsample_minute(int64_t minute) {
  const int64_t end = minute + kMinuteMs;
  Statement rows = db_.prepare(
      "SELECT layout, avg FROM samples WHERE t >= ?1 AND t < ?2 AND period = ?3 ORDER BY t");
  rows.bind(1, minute).bind(2, end).bind(3, kPeriodMs);
  std::vector<std::string> order;
  std::unordered_map<std::string, SeriesAccumulator> series;
  int instants = 0;
  while (rows.step() == SQLITE_ROW) {
    ++instants;
    const auto& names = layout_names(rows.column_int(0));
    auto blob = rows.column_blob(1);
    // Stops at whichever ends first, the layout's names or the blob's whole doubles.
    for (size_t i = 0; i < names.size() && (i + 1) * sizeof(double) <= blob.size(); ++i) {
      double v;
      std::memcpy(&v, blob.data() + i * sizeof(double), sizeof v);
      auto [it, added] = series.try_emplace(names[i]);
      if (added) order.push_back(names[i]);
      SeriesAccumulator& a = it->second;
      a.min = a.count == 0 ? v : std::min(a.min, v);
      a.max = a.count == 0 ? v : std::max(a.max, v);
      a.sum += v;
      ++a.count;
    }
  }
  if (instants == 0) return true;

  Statement procs = db_.prepare(
      "SELECT s.process, s.cpu, s.memory, s.read, s.write, p.pid, p.start_time, p.name, p.user,"
      " p.command, s.gpu FROM process_samples s JOIN processes p ON p.id = s.process"
      " WHERE s.t >= ?1 AND s.t < ?2");
  procs.bind(1, minute).bind(2, end);
  std::unordered_map<int64_t, ProcessFigures> figures;
  std::unordered_map<int64_t, ProcessAccumulator> sums;
  while (procs.step() == SQLITE_ROW) {
    int64_t id = procs.column_int(0);
    auto [it, added] = figures.try_emplace(id);
    if (added) {
      it->second.pid = static_cast<uint32_t>(procs.column_int(5));
      it->second.start_time = static_cast<uint64_t>(procs.column_int(6));
      it->second.name = procs.column_text(7);
      it->second.user = procs.column_text(8);
      it->second.command = procs.column_text(9);
    }
    ProcessAccumulator& a = sums[id];
    a.cpu += procs.column_double(1);
    a.memory = std::max(a.memory, static_cast<uint64_t>(procs.column_int(2)));
    a.read += procs.column_double(3);
    a.write += procs.column_double(4);
    a.gpu += procs.column_double(10);
  }
  // Means over the minute's instants: a process seen in one instant of thirty counts for that.
  std::vector<ProcessFigures> all;
  all.reserve(figures.size());
  for (auto& [id, p] : figures) {
    // Means use the count of all instants, not the instants in which the process appeared: cpu 30
    // in one instant of thirty becomes 1.
    const ProcessAccumulator& a = sums[id];
    p.cpu = a.cpu / instants;
    p.read = a.read / instants;
    p.write = a.write / instants;
    p.gpu = a.gpu / instants;
    p.memory = a.memory;
    all.push_back(std::move(p));
  }

  std::vector<SeriesValue> avg;
  std::vector<double> min;
  std::vector<double> max;
  for (const auto& name : order) {
    // count is at least 1 here, since an entry is only made together with a value.
    const SeriesAccumulator& a = series[name];
    avg.push_back({name, a.sum / a.count});
    min.push_back(a.min);
    max.push_back(a.max);
  }
  Statement drop_rows = db_.prepare("DELETE FROM samples WHERE t >= ?1 AND t < ?2");
  drop_rows.bind(1, minute).bind(2, end);
  Statement drop_procs = db_.prepare("DELETE FROM process_samples WHERE t >= ?1 AND t < ?2");
  drop_procs.bind(1, minute).bind(2, end);
  // The deletes cover t = minute, where the new row goes. Because they run before write_row, the
  // minute row replaces the instants instead of being deleted along with them.
  if (drop_rows.step() != SQLITE_DONE || drop_procs.step() != SQLITE_DONE) return false;
  // The processes pass through busiest_processes before the minute's row is written.
  return write_row(minute, kMinuteMs, avg, &min, &max, busiest_processes(std::move(all)));
}

bool Store::delete_before(int64_t t) {
  Statement rows = db_.prepare("DELETE FROM samples WHERE t < ?1");
  rows.bind(1, t);
  Statement procs = db_.prepare("DELETE FROM process_samples WHERE t < ?1");
  procs.bind(1, t);
  return rows.step() == SQLITE_DONE && procs.step() == SQLITE_DONE;
}

// Runs its steps in order: downsampling, the age cut, the size cap and orphan removal. On failure
// the id caches are dropped, so later writes look ids up again rather than use ids from work that
// was not committed.
bool Store::apply_retention(int64_t now, int64_t full_ms, int64_t keep_ms, int64_t max_bytes) {
  last_error_.clear();
  auto fail = [this] {
    last_error_ = db_.error();
    layout_ids_.clear();
    process_ids_.clear();
    return false;
  };
  // Whole minutes that ended before the full-resolution window.
  const int64_t full_from = now - full_ms;
  // Each pass downsamples at most 120 minutes in one transaction. The query is run again after
  // each pass, because the minutes already done now have period 60000 and drop out of it.
  while (true) {
    Statement minutes = db_.prepare(
        "SELECT DISTINCT (t / 60000) * 60000 FROM samples WHERE period = ?1 AND t < ?2"
        " ORDER BY 1 LIMIT ?3");
    // The bound is rounded down to a whole minute, so only whole minutes are downsampled. For
    // example, full_from = 150000 gives a bound of 120000, so minutes 0 and 60000 qualify.
    minutes.bind(1, kPeriodMs).bind(2, full_from - full_from % kMinuteMs);
    minutes.bind(3, static_cast<int64_t>(kMinutesPerPass));
    std::vector<int64_t> list;
    while (minutes.step() == SQLITE_ROW) list.push_back(minutes.column_int(0));
    if (list.empty()) break;
    Transaction tx(db_);
    if (!tx.begun()) return fail();
    for (int64_t minute : list) {
      if (!downsample_minute(minute)) return fail();
    }
    if (tx.commit() != SQLITE_OK) return fail();
  }

  {
    Transaction tx(db_);
    if (!tx.begun() || !delete_before(now - keep_ms)) return fail();
    if (tx.commit() != SQLITE_OK) return fail();
  }

  // The size cap: the oldest twentieth of what is kept goes (at least a minute) until the data
  // fits.
  while (used_bytes() > max_bytes) {
    auto oldest_t = oldest();
    auto newest_t = newest();
    if (!oldest_t || !newest_t) break;
    // Removes a twentieth of the kept span, at least a minute per pass. For example, a span of
    // 2,000,000 ms gives a step of 100,000. A span of 600,000 gives 30,000, which is raised to
    // 60,000.
    int64_t step = std::max<int64_t>((*newest_t - *oldest_t) / 20, kMinuteMs);
    Transaction tx(db_);
    if (!tx.begun() || !delete_before(*oldest_t + step)) return fail();
    // Processes and layouts no row names any more.
    if (db_.exec("DELETE FROM processes WHERE id NOT IN (SELECT process FROM process_samples)") !=
            SQLITE_OK ||
        db_.exec("DELETE FROM layouts WHERE id NOT IN (SELECT layout FROM samples)") != SQLITE_OK) {
      return fail();
    }
    if (tx.commit() != SQLITE_OK) return fail();
    // The orphan deletes removed layout and process ids, so the cached ids and names are dropped.
    layout_ids_.clear();
    layouts_.clear();
    process_ids_.clear();
    // A step that reached past the newest row has deleted everything, so the loop ends even if the
    // size still exceeds the cap.
    if (*oldest_t + step > *newest_t) break;
  }
  {
    // Orphan removal runs again here, so layouts and processes freed by the age cut go even when
    // the size cap did nothing.
    Transaction tx(db_);
    if (!tx.begun() ||
        db_.exec("DELETE FROM processes WHERE id NOT IN (SELECT process FROM process_samples)") !=
            SQLITE_OK ||
        db_.exec("DELETE FROM layouts WHERE id NOT IN (SELECT layout FROM samples)") != SQLITE_OK ||
        tx.commit() != SQLITE_OK) {
      return fail();
    }
    layout_ids_.clear();
    layouts_.clear();
    process_ids_.clear();
  }
  // Freed pages go back to the file system.
  db_.exec("PRAGMA incremental_vacuum");
  return true;
}

}  // namespace qv::history
