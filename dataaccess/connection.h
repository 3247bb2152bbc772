#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dataaccess/errors.h"

namespace ado {

namespace provider {
class Session;
struct Failure;
}  // namespace provider

class Recordset;

/// Object states.
inline constexpr int32_t kStateClosed = 0;
inline constexpr int32_t kStateOpen = 1;
/// "Unspecified" for the options of Open.
inline constexpr int32_t kOptionUnspecified = -1;

/// A session with one database. The connection string chooses the provider:
/// "Provider=SQLite;Data Source=<path>" opens a SQLite file (a Windows path through the drives,
/// or a host path) read-only; "Provider=PostgreSQL;Host=...;Port=...;Database=..." connects to
/// a PostgreSQL server through libpq; any other string goes to the ODBC driver manager.
class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  /// Seconds to wait while connecting (0: no limit). Only settable while closed; a negative
  /// value raises kErrorInvalidArgument.
  int32_t ConnectionTimeout() const { return connection_timeout_; }
  void ConnectionTimeout(int32_t seconds);
  /// Seconds a statement may run before its first row (0: no limit). Negative values raise
  /// kErrorInvalidArgument.
  int32_t CommandTimeout() const { return command_timeout_; }
  void CommandTimeout(int32_t seconds);

  /// Connects. `user` and `password` become the login unless the string carries one.
  /// Texts are in code page 932. Raises kErrorObjectOpen when already open and
  /// kErrorUnspecified, with the provider's diagnostics in Errors, when connecting fails.
  void Open(std::string_view connection_string, std::string_view user = {},
            std::string_view password = {}, int32_t options = kOptionUnspecified);
  /// What serves the open connection ("SQLite", "winsqlite3.dll", the ODBC driver's file,
  /// "PostgreSQL"); empty while closed.
  std::string Provider() const;
  /// kStateOpen or kStateClosed.
  int32_t State() const;
  /// Closes the recordsets open on this connection, then the connection. Raises
  /// kErrorObjectClosed when already closed.
  void Close();

  /// The diagnostics of the last call that failed on this connection or one of its recordsets:
  /// the provider's records, or none when the failure was not the provider's.
  ado::Errors& Errors() { return errors_; }

 private:
  friend class Recordset;

  provider::Session* session() const { return session_.get(); }
  void Attach(Recordset* recordset);
  void Detach(Recordset* recordset);
  void CloseRecordsets();
  /// Keeps the provider's diagnostics and raises kErrorUnspecified.
  [[noreturn]] void RaiseProviderFailure(provider::Failure& failure);
  /// Raises a failure of this component itself (no provider diagnostics).
  [[noreturn]] void Raise(uint32_t hresult);

  int32_t connection_timeout_ = 15;
  int32_t command_timeout_ = 30;
  std::unique_ptr<provider::Session> session_;
  ado::Errors errors_;
  std::vector<Recordset*> recordsets_;
};

}  // namespace ado
