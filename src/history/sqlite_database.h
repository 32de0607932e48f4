#pragma once
// One connection to the history's SQLite file, and its statements. Opening
// checks the schema's version before anything is written, so a database of
// a newer or a foreign kind is refused untouched; a writer's connection
// then runs in WAL mode with full synchronisation and makes the schema when
// the file is new.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "history/history_error.h"

namespace zmt::history {

// How long a writer waits for another process's transaction before it
// gives up on a device's run (the run goes on; the line says so).
inline constexpr std::int64_t kDefaultBusyBoundMs = 10'000;
// The longest text or blob a connection reads or writes: the history's own
// fields are bounded far below it, so a longer one comes from a damaged or
// hand-edited file and is refused rather than read whole.
inline constexpr int kMaxValueBytes = 1 << 20;

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  int PrepareCode() const { return prepareCode_; }
  sqlite3_stmt* Raw() const { return statement_; }
  void Bind(int index, std::int64_t value);
  void Bind(int index, const std::string& value);
  void Bind(int index, const std::optional<double>& value);
  void Bind(int index, const std::optional<std::string>& value);
  int Step();
  void Reset();

  std::int64_t Integer(int column) const;
  // At most `bound` bytes of the column's text.
  std::string Text(int column, std::size_t bound) const;
  bool IsNull(int column) const;
  std::optional<double> Real(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  int prepareCode_ = SQLITE_OK;
};

class SqliteDatabase {
 public:
  enum class Access { Write, Read };
  using Opened = std::variant<std::unique_ptr<SqliteDatabase>, HistoryError>;
  static Opened Open(const std::string& path, Access access,
                     std::int64_t busyBoundMs = kDefaultBusyBoundMs);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  sqlite3* Handle() const { return db_; }
  const std::string& Path() const { return path_; }
  // A reader's database that holds no schema yet: no runs.
  bool Empty() const { return empty_; }
  // The operator's line for a result `code` SQLite gave on this connection.
  HistoryError ErrorOf(int code) const;
  int Exec(const char* sql);
  // Runs `attempt` again while it meets another process's lock, until the
  // bound has passed; its last result.
  int WithinBound(const std::function<int()>& attempt);

 private:
  SqliteDatabase(sqlite3* db, std::string path, std::int64_t busyBoundMs);
  std::optional<HistoryError> CheckVersion();
  std::optional<HistoryError> PrepareForWriting();

  sqlite3* db_;
  std::string path_;
  std::int64_t busyBoundMs_;
  bool empty_ = false;
};

bool IsBusy(int code);

}  // namespace zmt::history
