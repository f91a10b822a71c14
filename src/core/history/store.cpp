// The store's file and its writes: opening (a damaged file moved aside), the schema and its
// migrations, and the batches of samples with their layouts and processes.
#include "history/store.hpp"

#include <cstring>
#include <ctime>
#include <system_error>

#include "history/time_text.hpp"

namespace qv::history {

namespace {

// The schema steps: step N takes a file of version N - 1 to version N.
const char* const kMigrations[] = {
    // 1: the first schema.
    "CREATE TABLE layouts(id INTEGER PRIMARY KEY, names TEXT NOT NULL UNIQUE);"
    "CREATE TABLE samples(t INTEGER PRIMARY KEY, period INTEGER NOT NULL,"
    " layout INTEGER NOT NULL, avg BLOB NOT NULL, min BLOB, max BLOB);"
    "CREATE INDEX samples_layout ON samples(layout, t);"
    "CREATE TABLE processes(id INTEGER PRIMARY KEY, pid INTEGER NOT NULL,"
    " start_time INTEGER NOT NULL, name TEXT NOT NULL, user TEXT NOT NULL,"
    " command TEXT NOT NULL, UNIQUE(pid, start_time, name, user, command));"
    "CREATE TABLE process_samples(t INTEGER NOT NULL, rank INTEGER NOT NULL,"
    " process INTEGER NOT NULL, cpu REAL NOT NULL, memory INTEGER NOT NULL,"
    " read REAL NOT NULL, write REAL NOT NULL, PRIMARY KEY(t, rank)) WITHOUT ROWID;"
    "CREATE INDEX process_samples_process ON process_samples(process);",
    // 2: no index of the processes' samples by process. Only retention's clean-up of processes
    // no sample names any more looked through it, and that reads every sample once either way;
    // the index took a quarter of what an hour of recording adds to the file.
    "DROP INDEX IF EXISTS process_samples_process;",
    // 3: each busiest process's graphics card use. Samples written before it read 0: nothing
    // was known of it then.
    "ALTER TABLE process_samples ADD COLUMN gpu REAL NOT NULL DEFAULT 0;",
};
constexpr int kMigrationCount = sizeof(kMigrations) / sizeof(kMigrations[0]);
static_assert(kMigrationCount == kSchemaVersion);

bool damaged_code(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// A failure that comes from the sample being written, not from the file: a value the schema
// refuses or one too large. The other samples of the batch can still be written.
bool sample_fault(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_CONSTRAINT || primary == SQLITE_TOOBIG || primary == SQLITE_MISMATCH ||
         primary == SQLITE_RANGE;
}

std::string newer_schema(int64_t version) {
  return "the history file has schema version " + std::to_string(version) +
         ", newer than this program's " + std::to_string(kSchemaVersion);
}

std::string time_stamp() {
  return format_local_time(std::time(nullptr), "%Y%m%dT%H%M%S");
}

// Renames the database and its WAL and shared-memory files to "<name>.damaged-<time>[-wal]".
// Nothing is deleted. The new name of the database, or nothing when it could not be moved.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& path) {
  std::string base = path.string() + ".damaged-" + time_stamp();
  std::filesystem::path target = base;
  for (int n = 2; std::filesystem::exists(target); ++n) target = base + "-" + std::to_string(n);
  std::error_code ec;
  std::filesystem::rename(path, target, ec);
  if (ec) return std::nullopt;
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = path.string() + suffix;
    if (std::filesystem::exists(side, ec)) {
      std::filesystem::rename(side, target.string() + suffix, ec);
    }
  }
  return target;
}

// Reads the schema once: a damaged file or one that is not a database fails here.
int probe(Database& db) {
  Statement stmt = db.prepare("SELECT count(*) FROM sqlite_master");
  if (!stmt) return db.error_code();
  int rc = stmt.step();
  return rc == SQLITE_ROW ? SQLITE_OK : rc;
}

// The writer checks the whole file once when it opens it: damage found later, by a write, makes
// it open the file again and so move it aside.
int check_sound(Database& db) {
  Statement stmt = db.prepare("PRAGMA quick_check");
  if (!stmt) return db.error_code();
  int rc = stmt.step();
  if (rc != SQLITE_ROW) return rc;
  return stmt.column_text(0) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
}

}  // namespace

bool migrate(Database& db, std::string& error) {
  auto version = db.query_int("PRAGMA user_version");
  if (!version) {
    error = db.error();
    return false;
  }
  if (*version > kSchemaVersion) {
    error = newer_schema(*version);
    return false;
  }
  for (int64_t step = *version; step < kSchemaVersion; ++step) {
    Transaction tx(db);
    if (!tx.begun() || db.exec(kMigrations[step]) != SQLITE_OK ||
        db.exec("PRAGMA user_version = " + std::to_string(step + 1)) != SQLITE_OK ||
        tx.commit() != SQLITE_OK) {
      error = "cannot update the history file to schema version " + std::to_string(step + 1) +
              ": " + db.error();
      return false;
    }
  }
  return true;
}

std::optional<Store> Store::open(const std::filesystem::path& path, bool writable,
                                 std::string& error, std::string* note, bool* newer) {
  if (newer) *newer = false;
  std::error_code ec;
  if (!writable && !std::filesystem::exists(path, ec)) {
    error = "no history has been recorded yet (" + path.string() + " does not exist)";
    return std::nullopt;
  }
  if (writable) {
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
      error = "cannot create " + path.parent_path().string() + ": " + ec.message();
      return std::nullopt;
    }
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string open_error;
    auto db = Database::open(path.string(), !writable, open_error);
    int rc = db ? probe(*db) : SQLITE_CANTOPEN;
    if (db && rc == SQLITE_OK) {
      auto version = db->query_int("PRAGMA user_version");
      if (version && *version > kSchemaVersion) {
        error = newer_schema(*version);
        if (newer) *newer = true;
        return std::nullopt;
      }
    }
    if (db && rc == SQLITE_OK && writable) rc = check_sound(*db);
    if (db && rc == SQLITE_OK) {
      if (writable) {
        // A new file: before WAL mode writes its first page, so that retention can give freed
        // pages back to the disk (the setting cannot change once tables exist).
        if (db->query_int("PRAGMA user_version") == 0 &&
            db->query_int("SELECT count(*) FROM sqlite_master") == 0) {
          db->exec("PRAGMA auto_vacuum = INCREMENTAL");
        }
        db->exec("PRAGMA journal_mode = WAL");
        // In WAL mode a commit survives the program being killed; only a power cut may lose
        // the last ones.
        db->exec("PRAGMA synchronous = NORMAL");
        if (!migrate(*db, error)) return std::nullopt;
      } else {
        auto version = db->query_int("PRAGMA user_version");
        if (!version || *version == 0) {
          error = "no history has been recorded yet";
          return std::nullopt;
        }
      }
      return Store(std::move(*db));
    }
    if (db && damaged_code(rc) && writable && attempt == 0) {
      db.reset();  // closed before the rename
      auto moved = move_aside(path);
      if (!moved) {
        error = "the history file " + path.string() + " is damaged and cannot be moved aside";
        return std::nullopt;
      }
      if (note) *note = "the history file was damaged; it was moved to " + moved->string();
      continue;
    }
    if (db && damaged_code(rc)) {
      error = "the history file " + path.string() + " is damaged";
    } else {
      error = "cannot open " + path.string() + ": " + (db ? db->error() : open_error);
    }
    return std::nullopt;
  }
  return std::nullopt;
}

Store::WriteStatements* Store::write_statements() {
  if (writes_) return &*writes_;
  WriteStatements w{
      db_.prepare("INSERT OR IGNORE INTO layouts(names) VALUES(?1)"),
      db_.prepare("SELECT id FROM layouts WHERE names = ?1"),
      db_.prepare("INSERT OR IGNORE INTO processes(pid, start_time, name, user, command)"
                  " VALUES(?1, ?2, ?3, ?4, ?5)"),
      db_.prepare(
          "SELECT id FROM processes WHERE pid = ?1 AND start_time = ?2 AND name = ?3 AND user = ?4"
          " AND command = ?5"),
      db_.prepare("INSERT OR REPLACE INTO samples(t, period, layout, avg, min, max)"
                  " VALUES(?1, ?2, ?3, ?4, ?5, ?6)"),
      db_.prepare(
          "INSERT OR REPLACE INTO process_samples(t, rank, process, cpu, memory, read, write, gpu)"
          " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
  };
  if (!w.insert_layout || !w.select_layout || !w.insert_process || !w.select_process ||
      !w.insert_row || !w.insert_process_row) {
    return nullptr;
  }
  writes_ = std::move(w);
  return &*writes_;
}

std::optional<int64_t> Store::layout_id(const std::vector<SeriesValue>& values) {
  std::string key;
  for (const auto& v : values) {
    if (!key.empty()) key += '\n';
    key += v.name;
  }
  if (auto it = layout_ids_.find(key); it != layout_ids_.end()) return it->second;
  WriteStatements* w = write_statements();
  if (!w) return std::nullopt;
  StatementRun insert(w->insert_layout);
  insert->bind(1, key);
  if (insert->step() != SQLITE_DONE) return std::nullopt;
  StatementRun select(w->select_layout);
  select->bind(1, key);
  if (select->step() != SQLITE_ROW) return std::nullopt;
  int64_t id = select->column_int(0);
  layout_ids_.emplace(std::move(key), id);
  return id;
}

std::optional<int64_t> Store::process_id(const ProcessFigures& p) {
  std::string key = std::to_string(p.pid) + '\n' + std::to_string(p.start_time) + '\n' + p.name +
                    '\n' + p.user + '\n' + p.command;
  if (auto it = process_ids_.find(key); it != process_ids_.end()) return it->second;
  // The insert and the select name the process by the same five columns.
  auto bind_identity = [&p](Statement& stmt) {
    stmt.bind(1, static_cast<int64_t>(p.pid))
        .bind(2, static_cast<int64_t>(p.start_time))
        .bind(3, p.name)
        .bind(4, p.user)
        .bind(5, p.command);
  };
  WriteStatements* w = write_statements();
  if (!w) return std::nullopt;
  StatementRun insert(w->insert_process);
  bind_identity(*insert);
  if (insert->step() != SQLITE_DONE) return std::nullopt;
  StatementRun select(w->select_process);
  bind_identity(*select);
  if (select->step() != SQLITE_ROW) return std::nullopt;
  int64_t id = select->column_int(0);
  // Bounded: a long-running writer sees many processes come and go.
  if (process_ids_.size() > 20000) process_ids_.clear();
  process_ids_.emplace(std::move(key), id);
  return id;
}

bool Store::write_row(int64_t t, int64_t period, const std::vector<SeriesValue>& avg,
                      const std::vector<double>* min, const std::vector<double>* max,
                      const std::vector<ProcessFigures>& processes) {
  auto layout = layout_id(avg);
  if (!layout) return false;
  std::vector<double> values;
  values.reserve(avg.size());
  for (const auto& v : avg) values.push_back(v.value);
  WriteStatements* w = write_statements();
  if (!w) return false;
  {
    StatementRun row(w->insert_row);
    row->bind(1, t).bind(2, period).bind(3, *layout);
    row->bind_blob(4, values.data(), values.size() * sizeof(double));
    if (min) {
      row->bind_blob(5, min->data(), min->size() * sizeof(double));
    } else {
      row->bind_null(5);
    }
    if (max) {
      row->bind_blob(6, max->data(), max->size() * sizeof(double));
    } else {
      row->bind_null(6);
    }
    if (row->step() != SQLITE_DONE) return false;
  }
  int rank = 1;
  for (const auto& p : processes) {
    auto id = process_id(p);
    if (!id) return false;
    StatementRun process_row(w->insert_process_row);
    process_row->bind(1, t).bind(2, static_cast<int64_t>(rank++)).bind(3, *id);
    process_row->bind(4, p.cpu).bind(5, static_cast<int64_t>(p.memory));
    process_row->bind(6, p.read).bind(7, p.write).bind(8, p.gpu);
    if (process_row->step() != SQLITE_DONE) return false;
  }
  return true;
}

WriteResult Store::write(const std::vector<Sample>& batch) {
  last_error_.clear();
  set_aside_.clear();
  int code = SQLITE_OK;
  {
    Transaction tx(db_);
    if (!tx.begun()) {
      code = db_.error_code();
    } else {
      for (const auto& sample : batch) {
        if (sample.machine.empty()) {
          set_aside_.push_back({sample.time_ms, "it holds no figures of the machine"});
          continue;
        }
        // Each sample in a savepoint of its own: one the database refuses is undone alone.
        if (db_.exec("SAVEPOINT sample") != SQLITE_OK) {
          code = db_.error_code();
          break;
        }
        if (!write_row(sample.time_ms, kPeriodMs, sample.machine, nullptr, nullptr,
                       sample.processes)) {
          code = db_.error_code();
          if (!sample_fault(code)) break;
          std::string cause = db_.error();
          if (db_.exec("ROLLBACK TO sample") != SQLITE_OK) {
            code = db_.error_code();
            break;
          }
          code = SQLITE_OK;
          set_aside_.push_back({sample.time_ms, std::move(cause)});
          // Ids cached since the savepoint were undone with it.
          layout_ids_.clear();
          process_ids_.clear();
        }
        if (db_.exec("RELEASE sample") != SQLITE_OK) {
          code = db_.error_code();
          break;
        }
      }
      if (code == SQLITE_OK && tx.commit() != SQLITE_OK) code = db_.error_code();
      // (The error is taken before the rollback, which would clear it.)
      if (code != SQLITE_OK) last_error_ = db_.error();
    }
  }
  last_code_ = code;
  if (code == SQLITE_OK) return WriteResult::Ok;
  set_aside_.clear();
  if (last_error_.empty()) last_error_ = db_.error();
  // The ids cached during the transaction were rolled back with it.
  layout_ids_.clear();
  process_ids_.clear();
  if ((code & 0xff) == SQLITE_FULL) return WriteResult::Full;
  if (damaged_code(code)) return WriteResult::Damaged;
  return WriteResult::Failed;
}

}  // namespace qv::history
