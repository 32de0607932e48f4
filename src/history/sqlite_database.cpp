#include "history/sqlite_database.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/integer_text.h"
#include "history/sqlite_schema.h"

namespace zmt::history {
namespace {

HistoryProblem ProblemOfSystem(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return HistoryProblem::ReadOnly;
    case ENOSPC:
    case EDQUOT:
      return HistoryProblem::Full;
    default:
      return HistoryProblem::Other;
  }
}

HistoryProblem ProblemOf(int code, int systemError) {
  switch (code & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return HistoryProblem::ReadOnly;
    case SQLITE_FULL:
      return HistoryProblem::Full;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return HistoryProblem::Locked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_TOOBIG:
      return HistoryProblem::Corrupt;
    case SQLITE_CONSTRAINT:
      return HistoryProblem::Duplicate;
    case SQLITE_CANTOPEN: {
      const HistoryProblem problem = ProblemOfSystem(systemError);
      return problem == HistoryProblem::Other ? HistoryProblem::Unopenable : problem;
    }
    case SQLITE_IOERR:
      return ProblemOfSystem(systemError);
    default:
      return HistoryProblem::Other;
  }
}

// SQLite's last errno may be that of its fallback (a read-only open of a
// -shm that is not there) rather than of what failed: ask the system
// whether the file, or the folder where it would be made, may be written.
int WriteRefusal(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file(path);
  const fs::path target = fs::exists(file, ec) ? file : file.parent_path();
  if (::access(target.empty() ? "." : target.c_str(), W_OK) == 0) return 0;
  return errno;
}

}  // namespace

bool IsBusy(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
  prepareCode_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
}

void SqliteStatement::Bind(int index, const std::string& value) {
  sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                    SQLITE_TRANSIENT);
}

void SqliteStatement::Bind(int index, const std::optional<double>& value) {
  if (value) {
    sqlite3_bind_double(statement_, index, *value);
  } else {
    sqlite3_bind_null(statement_, index);
  }
}

void SqliteStatement::Bind(int index, const std::optional<std::string>& value) {
  if (value) {
    Bind(index, *value);
  } else {
    sqlite3_bind_null(statement_, index);
  }
}

int SqliteStatement::Step() {
  if (statement_ == nullptr) return prepareCode_ != SQLITE_OK ? prepareCode_ : SQLITE_MISUSE;
  return sqlite3_step(statement_);
}

void SqliteStatement::Reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::int64_t SqliteStatement::Integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::Text(int column, std::size_t bound) const {
  const auto* text = sqlite3_column_text(statement_, column);
  if (text == nullptr) return "";
  const auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
  return std::string(reinterpret_cast<const char*>(text), std::min(length, bound));
}

bool SqliteStatement::IsNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::optional<double> SqliteStatement::Real(int column) const {
  if (IsNull(column)) return std::nullopt;
  return sqlite3_column_double(statement_, column);
}

SqliteDatabase::SqliteDatabase(sqlite3* db, std::string path, std::int64_t busyBoundMs)
    : db_(db), path_(std::move(path)), busyBoundMs_(busyBoundMs) {}

SqliteDatabase::~SqliteDatabase() { sqlite3_close_v2(db_); }

SqliteDatabase::Opened SqliteDatabase::Open(const std::string& path, Access access,
                                            std::int64_t busyBoundMs) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (access == Access::Write) {
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
      fs::create_directories(folder, ec);
      if (ec) {
        const HistoryProblem problem = ProblemOfSystem(ec.value());
        return MakeHistoryError(
            problem == HistoryProblem::Other ? HistoryProblem::Unopenable : problem, path,
            ec.message());
      }
    }
  } else if (!fs::exists(path, ec)) {
    return MakeHistoryError(HistoryProblem::Missing, path);
  }
  // A folder in the file's place: SQLite's own reason would not say so.
  if (fs::is_directory(path, ec)) {
    return MakeHistoryError(HistoryProblem::Unopenable, path, std::strerror(EISDIR));
  }
  sqlite3* db = nullptr;
  const int flags =
      access == Access::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  const int code = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(db, path, busyBoundMs));
  if (code != SQLITE_OK) return database->ErrorOf(code);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
  // SQLite opens a file it may not write for reading alone, and says so
  // only at the first write.
  if (access == Access::Write && sqlite3_db_readonly(db, "main") == 1) {
    return MakeHistoryError(HistoryProblem::ReadOnly, path);
  }
  if (auto error = database->CheckVersion()) return *error;
  if (access == Access::Write) {
    if (auto error = database->PrepareForWriting()) return *error;
  }
  return database;
}

HistoryError SqliteDatabase::ErrorOf(int code) const {
  int systemError = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
  const int primary = code & 0xff;
  if (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_IOERR) {
    if (const int refusal = WriteRefusal(path_); refusal != 0) systemError = refusal;
  }
  std::string why = sqlite3_errstr(code);
  if (db_ != nullptr && (code & 0xff) == (sqlite3_errcode(db_) & 0xff)) {
    why = sqlite3_errmsg(db_);
  }
  if (systemError != 0) why += std::string(" (") + std::strerror(systemError) + ")";
  return MakeHistoryError(ProblemOf(code, systemError), path_, why);
}

int SqliteDatabase::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

int SqliteDatabase::WithinBound(const std::function<int()>& attempt) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(busyBoundMs_);
  for (int round = 0;; ++round) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // SQLite's own handler sleeps while a lock is held; a busy result that
    // comes sooner (a writer that must not wait inside a read, a recovery
    // under way) is tried again here after a pause that differs between
    // processes, so two that met do not meet again.
    sqlite3_busy_timeout(db_, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    const int code = attempt();
    if (!IsBusy(code) || Clock::now() >= deadline) return code;
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + (::getpid() + round * 7) % 20));
  }
}

std::optional<HistoryError> SqliteDatabase::CheckVersion() {
  int tables = 0;
  bool hasMeta = false;
  int code = WithinBound([&] {
    SqliteStatement count(db_,
                          "SELECT count(*), coalesce(sum(name = 'meta'), 0) FROM sqlite_master "
                          "WHERE type = 'table'");
    const int step = count.Step();
    if (step == SQLITE_ROW) {
      tables = static_cast<int>(count.Integer(0));
      hasMeta = count.Integer(1) > 0;
      return SQLITE_OK;
    }
    return step;
  });
  if (code != SQLITE_OK) return ErrorOf(code);
  if (!hasMeta) {
    if (tables != 0) return MakeHistoryError(HistoryProblem::Foreign, path_);
    empty_ = true;
    return std::nullopt;
  }
  std::string version;
  code = WithinBound([&] {
    SqliteStatement read(db_, "SELECT value FROM meta WHERE key = 'schema_version'");
    const int step = read.Step();
    if (step == SQLITE_ROW) version = read.Text(0, 32);
    return step == SQLITE_ROW || step == SQLITE_DONE ? SQLITE_OK : step;
  });
  if (code != SQLITE_OK) return ErrorOf(code);
  const auto number =
      version.find_first_not_of("0123456789") == std::string::npos && !version.empty()
          ? TryReadInteger(version)
          : std::nullopt;
  if (!number || *number < kSqliteSchemaVersion) {
    return MakeHistoryError(HistoryProblem::Foreign, path_);
  }
  if (*number > kSqliteSchemaVersion) return MakeHistoryError(HistoryProblem::Newer, path_);
  return std::nullopt;
}

// WAL: readers never wait for the writer and writers wait only for each
// other. synchronous=FULL: each device's commit reaches the disk before the
// run says it is stored, so a power cut cannot take back a run already
// reported; NORMAL would keep the file consistent too but may lose the last
// commits, and one fsync a device costs nothing beside a device's run.
std::optional<HistoryError> SqliteDatabase::PrepareForWriting() {
  int code = WithinBound([&] { return Exec("PRAGMA journal_mode=WAL"); });
  if (code == SQLITE_OK) code = Exec("PRAGMA synchronous=FULL");
  if (code != SQLITE_OK) return ErrorOf(code);
  if (!empty_) return std::nullopt;
  code = WithinBound([&] {
    int step = Exec("BEGIN IMMEDIATE");
    if (step == SQLITE_OK) step = Exec(kSqliteSchemaV1);
    if (step == SQLITE_OK) step = Exec("COMMIT");
    if (step != SQLITE_OK) Exec("ROLLBACK");
    return step;
  });
  if (code != SQLITE_OK) return ErrorOf(code);
  empty_ = false;
  return std::nullopt;
}

}  // namespace zmt::history
