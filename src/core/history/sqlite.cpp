/*
 * Wraps SQLite's connection and statement handles so that their owners release them. A move
 * assignment finalizes or closes the handle it held before taking the other's, and the other is
 * left empty. Each bind returns the statement, so calls can be chained. Database::prepare gives an
 * empty Statement when the text does not compile, and query_int tests for that before stepping.
 * Transaction starts with BEGIN IMMEDIATE and rolls back in its destructor unless commit
 * succeeded.
 */
#include "history/sqlite.hpp"

namespace qv::history {

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::bind(int index, double value) {
  sqlite3_bind_double(stmt_, index, value);
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view's buffer may end before step runs.
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind_blob(int index, const void* data, size_t size) {
  sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind_null(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

int Statement::step() {
  return sqlite3_step(stmt_);
}

void Statement::reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::column_text(int index) const {
  const auto* text = sqlite3_column_text(stmt_, index);
  // A NULL column reads as an empty string, the same as empty text.
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, index)));
}

std::string_view Statement::column_blob(int index) const {
  const void* data = sqlite3_column_blob(stmt_, index);
  // The view points into SQLite's memory and is valid only until this statement steps again, is
  // reset or is finalized.
  if (!data) return {};
  return {static_cast<const char*>(data), static_cast<size_t>(sqlite3_column_bytes(stmt_, index))};
}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    if (db_) sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Database::~Database() {
  if (db_) sqlite3_close_v2(db_);
}

std::optional<Database> Database::open(const std::string& path, bool read_only,
                                       std::string& error) {
  sqlite3* db = nullptr;
  int flags = read_only ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  flags |= SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite may hand back a handle even when opening fails; it carries the message and must still
    // be closed.
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return std::nullopt;
  }
  // A reader waits a little for the writer's checkpoint instead of failing at once.
  sqlite3_busy_timeout(db, 2000);
  return Database(db);
}

int Database::exec(std::string_view sql) {
  // sqlite3_exec needs a NUL-terminated string, so the view is copied.
  return sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr);
}

Statement Database::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt);
    return Statement();
  }
  return Statement(stmt);
}

std::optional<int64_t> Database::query_int(std::string_view sql) {
  Statement stmt = prepare(sql);
  // A NULL first value gives nothing rather than 0.
  if (!stmt || stmt.step() != SQLITE_ROW || stmt.column_is_null(0)) return std::nullopt;
  return stmt.column_int(0);
}

Transaction::Transaction(Database& db) : db_(db) {
  // IMMEDIATE takes the write lock at the start, so a busy file fails here, after the busy
  // timeout, rather than at the first write.
  begun_ = db_.exec("BEGIN IMMEDIATE") == SQLITE_OK;
}

Transaction::~Transaction() {
  if (begun_ && !done_) db_.exec("ROLLBACK");
}

int Transaction::commit() {
  int rc = db_.exec("COMMIT");
  // A failed COMMIT leaves done_ false, so the destructor rolls back.
  if (rc == SQLITE_OK) done_ = true;
  return rc;
}

}  // namespace qv::history
