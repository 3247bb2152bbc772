#include <chrono>
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "dataaccess/connection_string.h"
#include "dataaccess/provider.h"
#include "dataaccess/sqlite/sqlite_api.h"
#include "platform/codepage.h"
#include "platform/paths.h"

namespace ado::provider {
namespace {

constexpr const char* kSource = "SQLite";

const SqliteApi& Sqlite() { return *SqliteLibrary(); }

struct DatabaseCloser {
  void operator()(sqlite3* db) const { Sqlite().close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { Sqlite().finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

/// The SQLSTATE class that callers of an ODBC driver would see for a SQLite result code.
const char* SqlStateOf(int code) {
  switch (code & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return "08001";
    case SQLITE_ERROR:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "42000";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_INTERRUPT:
      return "HYT00";
    case SQLITE_NOMEM:
      return "HY001";
    default:
      return "HY000";
  }
}

Failure MakeFailure(int code, std::string_view message_utf8) {
  std::string description;
  platform::AssignUtf8ToCp932(message_utf8, &description);
  return Failure{{Error(SqlStateOf(code), code, kSource, std::move(description))}};
}

Failure FailureOf(sqlite3* db) {
  return MakeFailure(Sqlite().extended_errcode(db), Sqlite().errmsg(db));
}

/// Interrupts a statement whose first row takes longer than the command time-out.
class Deadline {
 public:
  Deadline(sqlite3* db, int32_t seconds) : db_(db) {
    if (seconds <= 0) return;
    end_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    Sqlite().progress_handler(db_, 1000, &Deadline::Check, this);
  }
  ~Deadline() {
    if (end_) Sqlite().progress_handler(db_, 0, nullptr, nullptr);
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

 private:
  static int Check(void* self) {
    return std::chrono::steady_clock::now() > *static_cast<Deadline*>(self)->end_ ? 1 : 0;
  }

  sqlite3* db_;
  std::optional<std::chrono::steady_clock::time_point> end_;
};

class SqliteCursor : public Cursor {
 public:
  SqliteCursor(sqlite3* db, StatementHandle statement, int32_t command_timeout)
      : db_(db), statement_(std::move(statement)), command_timeout_(command_timeout) {
    int count = Sqlite().column_count(statement_.get());
    names_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const char* name = Sqlite().column_name(statement_.get(), i);
      platform::AssignUtf8ToCp932(name ? name : "", &names_[static_cast<size_t>(i)]);
    }
    values_.resize(names_.size());
    loaded_row_.assign(names_.size(), 0);
  }

  const std::vector<std::string>& ColumnNames() const override { return names_; }

  bool Next() override {
    std::optional<Deadline> deadline;
    if (first_step_) deadline.emplace(db_, command_timeout_);
    first_step_ = false;
    int result = Sqlite().step(statement_.get());
    ++row_;
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    throw FailureOf(db_);
  }

  const Variant& Value(int column) override {
    size_t index = static_cast<size_t>(column);
    Variant& value = values_[index];
    if (loaded_row_[index] == row_) return value;
    Read(column, value);
    loaded_row_[index] = row_;
    return value;
  }

  void CopyRow(std::vector<Variant>& row) override {
    row.resize(names_.size());
    for (size_t i = 0; i < row.size(); ++i) Read(static_cast<int>(i), row[i]);
  }

  void Rewind() override {
    Sqlite().reset(statement_.get());
    first_step_ = true;
    ++row_;
  }

 private:
  void Read(int column, Variant& value) {
    // The column's value object is read directly: each sqlite3_column_* call would look the
    // column up again. The connection is used by one thread at a time, so the object that is
    // not protected by a mutex is safe to read.
    sqlite3_value* cell = Sqlite().column_value(statement_.get(), column);
    const int type = Sqlite().value_type(cell);
    switch (type) {
      case SQLITE_NULL:
        value.SetNull();
        return;
      case SQLITE_INTEGER: {
        sqlite3_int64 number = Sqlite().value_int64(cell);
        if (number >= INT32_MIN && number <= INT32_MAX) {
          value.SetInt32(static_cast<int32_t>(number));
          return;
        }
        break;  // too wide for the variant: handed over as its decimal text
      }
      default:
        break;
    }
    const unsigned char* text = Sqlite().value_text(cell);
    // Only an empty blob has no text; anything else without one ran out of memory.
    if (!text && type != SQLITE_BLOB)
      throw MakeFailure(SQLITE_NOMEM, Sqlite().errstr(SQLITE_NOMEM));
    int size = Sqlite().value_bytes(cell);
    platform::AssignUtf8ToCp932(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(size)),
        &value.SetText());
  }

  sqlite3* db_;
  StatementHandle statement_;
  int32_t command_timeout_;
  bool first_step_ = true;
  std::vector<std::string> names_;
  std::vector<Variant> values_;
  std::vector<uint64_t> loaded_row_;  // row_ at which values_[i] was read
  uint64_t row_ = 1;
};

class SqliteSession : public Session {
 public:
  explicit SqliteSession(DatabaseHandle db) : db_(std::move(db)) {}

  std::unique_ptr<Cursor> Execute(std::string_view statement, int32_t command_timeout) override {
    std::string text = platform::Cp932ToUtf8(statement);
    sqlite3_stmt* raw = nullptr;
    int result =
        Sqlite().prepare_v2(db_.get(), text.c_str(), static_cast<int>(text.size()), &raw, nullptr);
    StatementHandle prepared(raw);
    if (result != SQLITE_OK) throw FailureOf(db_.get());
    if (!prepared) throw MakeFailure(SQLITE_ERROR, "the statement is empty");
    return std::make_unique<SqliteCursor>(db_.get(), std::move(prepared), command_timeout);
  }

  std::string Provider() const override { return kSqliteLibraryName; }

 private:
  DatabaseHandle db_;
};

}  // namespace

std::unique_ptr<Session> ConnectSqliteLibrary(const ConnectRequest& request) {
  std::optional<std::string> source =
      FindAttribute(ParseConnectionString(request.connection_string), "Data Source");
  if (!source || source->empty()) {
    throw MakeFailure(SQLITE_CANTOPEN, "the connection string names no Data Source");
  }
  std::string source_utf8 = platform::Cp932ToUtf8(*source);
  std::optional<std::string> path = platform::ToSystemPath(*source);
  if (!path) throw MakeFailure(SQLITE_CANTOPEN, "unable to open database file: " + source_utf8);

  sqlite3* raw = nullptr;
  // Read-only and never created: a wrong path must fail here, not yield an empty database.
  // A session is used by one thread at a time (a recordset reading ahead is the only one
  // to use it while it is open), so the connection goes without its own mutex, which every
  // column read of the row loop would otherwise take and release.
  int result =
      Sqlite().open_v2(path->c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  DatabaseHandle db(raw);
  if (result != SQLITE_OK) {
    if (!db) throw MakeFailure(result, Sqlite().errstr(result));
    throw MakeFailure(Sqlite().extended_errcode(db.get()),
                      std::string(Sqlite().errmsg(db.get())) + ": " + *path);
  }
  Sqlite().extended_result_codes(db.get(), 1);
  // 0 means wait as long as it takes, like the connection time-out it comes from.
  int busy_ms = request.connection_timeout > 0 && request.connection_timeout < INT_MAX / 1000
                    ? request.connection_timeout * 1000
                    : INT_MAX;
  Sqlite().busy_timeout(db.get(), busy_ms);
  // Opening is lazy; reading the schema proves the file is a database we can read.
  result = Sqlite().exec(db.get(), "PRAGMA schema_version", nullptr, nullptr, nullptr);
  if (result != SQLITE_OK) {
    throw MakeFailure(Sqlite().extended_errcode(db.get()),
                      std::string(Sqlite().errmsg(db.get())) + ": " + *path);
  }
  return std::make_unique<SqliteSession>(std::move(db));
}

}  // namespace ado::provider
