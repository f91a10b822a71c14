#pragma once
// A small owner of Debian's SQLite C interface: a connection and its prepared statements, closed
// by their destructors. Failures are values (the connection's error text), never exceptions.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qv::history {

class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();
  explicit operator bool() const { return stmt_ != nullptr; }

  // Parameters count from 1, as in SQL's "?1".
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view text);
  Statement& bind_blob(int index, const void* data, size_t size);
  Statement& bind_null(int index);
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step();
  // Ready to run again with new parameters.
  void reset();

  int64_t column_int(int index) const { return sqlite3_column_int64(stmt_, index); }
  double column_double(int index) const { return sqlite3_column_double(stmt_, index); }
  bool column_is_null(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }
  std::string column_text(int index) const;
  std::string_view column_blob(int index) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// One run of a statement kept for many: resets it (and clears its parameters) when the run
// ends, however it ends, so that a kept query never holds its read of the file open between
// runs and the next run starts clean.
class StatementRun {
 public:
  explicit StatementRun(Statement& stmt) : stmt_(stmt) {}
  StatementRun(const StatementRun&) = delete;
  StatementRun& operator=(const StatementRun&) = delete;
  ~StatementRun() { stmt_.reset(); }
  Statement& operator*() const { return stmt_; }
  Statement* operator->() const { return &stmt_; }

 private:
  Statement& stmt_;
};

class Database {
 public:
  Database() = default;
  Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // Opens (read_only) or opens and creates the file. On failure gives nothing and the reason.
  static std::optional<Database> open(const std::string& path, bool read_only, std::string& error);

  explicit operator bool() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }
  // Runs statements without results; the SQLite result code (SQLITE_OK on success).
  int exec(std::string_view sql);
  // A prepared statement, or an empty one when the text does not compile (see error()).
  Statement prepare(std::string_view sql);
  // The first column of the first row of a query, as an integer; nothing without a row.
  std::optional<int64_t> query_int(std::string_view sql);
  std::string error() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }
  int error_code() const { return db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE; }

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// One transaction: begun by the constructor, rolled back by the destructor unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  bool begun() const { return begun_; }
  // The SQLite result code of COMMIT.
  int commit();

 private:
  Database& db_;
  bool begun_ = false;
  bool done_ = false;
};

}  // namespace qv::history
