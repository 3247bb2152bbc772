#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dataaccess/errors.h"
#include "dataaccess/variant.h"

namespace ado::provider {

/// Thrown by a provider when a call fails; Connection and Recordset turn it into the
/// connection's Errors and a ComError.
struct Failure {
  std::vector<Error> diagnostics;
};

/// The rows of one executed statement, read one at a time from the provider.
class Cursor {
 public:
  virtual ~Cursor() = default;

  /// Column names in code page 932, in result order.
  virtual const std::vector<std::string>& ColumnNames() const = 0;
  /// Steps to the next row; false when there is none left.
  virtual bool Next() = 0;
  /// Value of `column` in the current row, converted once; valid until Next or Rewind.
  virtual const Variant& Value(int column) = 0;
  /// Runs the statement again and stands before its first row.
  virtual void Rewind() = 0;
  /// Copies every value of the current row into `row` (one per column), reusing its storage.
  /// Providers that can read straight into it do so.
  virtual void CopyRow(std::vector<Variant>& row) {
    row.resize(ColumnNames().size());
    for (size_t i = 0; i < row.size(); ++i) row[i] = Value(static_cast<int>(i));
  }
};

/// An open connection to a database.
class Session {
 public:
  virtual ~Session() = default;

  /// Runs `statement` (code page 932) and returns its rows, before the first one.
  /// `command_timeout` is in seconds, 0 for no limit.
  virtual std::unique_ptr<Cursor> Execute(std::string_view statement, int32_t command_timeout) = 0;
  /// What serves the connection, for the trace: the SQLite library, the ODBC driver's file, ...
  virtual std::string Provider() const = 0;
};

/// What a provider needs to connect. Texts are in code page 932.
struct ConnectRequest {
  std::string connection_string;
  std::string user;
  std::string password;
  int32_t connection_timeout = 0;  // seconds, 0 for no limit
};

/// Opens the SQLite database named by "Data Source": with the process's SQLite library, or on
/// Windows without a usable winsqlite3.dll through the SQLite ODBC driver.
std::unique_ptr<Session> ConnectSqlite(const ConnectRequest& request);
/// Opens it with the process's SQLite library (SqliteLibrary() is not null).
std::unique_ptr<Session> ConnectSqliteLibrary(const ConnectRequest& request);
/// Connects through the ODBC driver manager.
std::unique_ptr<Session> ConnectOdbc(const ConnectRequest& request);
/// Connects to a PostgreSQL server through libpq ("Provider=PostgreSQL;Host=...").
std::unique_ptr<Session> ConnectPostgres(const ConnectRequest& request);

}  // namespace ado::provider
