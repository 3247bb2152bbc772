#include "export/session/database_session.h"

#include "dataaccess/com_error.h"
#include "export/messages/message_catalogue.h"
#include "export/messages/print_message.h"
#include "export/password/password_cipher.h"
#include "export/session/error_report.h"
#include "export/session/field_number.h"
#include "export/trace/debug_log.h"
#include "platform/cp932_text.h"

namespace qdxbkup {
namespace {

constexpr std::string_view kLabel = "InitDB";
constexpr size_t kStatementBufferSize = 5120;

int Refuse() {
  PrintMessage(FormatMessageId(kMsgDatabaseAccessFailed));
  return 1;
}

bool IsOpen(const auto& object) {
  return object != nullptr && object->State() != ado::kStateClosed;
}

}  // namespace

std::string BuildUserQuery(const std::string& user_id) {
  std::string quoted;
  for (char c : user_id) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  std::string statement =
      "SELECT PASSWORD, ACCESSRIGHT FROM USERINFO WHERE UPPER(USERID)=UPPER('" + quoted + "')";
  // A user ID too long for the statement buffer cannot name any user: keep the statement whole
  // and let it find nobody rather than cut it open.
  if (statement.size() >= kStatementBufferSize) {
    statement = "SELECT PASSWORD, ACCESSRIGHT FROM USERINFO WHERE 1=0";
  }
  return statement;
}

/// Opens the session and the user's record set (the guarded part of InitDB).
int DatabaseSession::OpenSession(const DBConnSettings& settings, const std::string& database_name,
                                 const std::string& user_id, std::string* statement) {
  if (!platform::EqualsIgnoringAsciiCase(settings.database_name, database_name)) return Refuse();

  connection_ = std::make_unique<ado::Connection>();
  connection_->ConnectionTimeout(settings.connection_timeout);
  connection_->CommandTimeout(0);
  connection_->Open(settings.connection_string, settings.user, settings.password,
                    ado::kOptionUnspecified);
  TraceLog().TracePrintf(5, kLabel, "Connection Open Provider:[%s]",
                         connection_->Provider().c_str());

  recordset_ = std::make_unique<ado::Recordset>();
  *statement = BuildUserQuery(user_id);
  TraceLog().TracePrintf(3, kLabel, "Recordset Open cSQL:[%s]", statement->c_str());
  recordset_->Open(*statement, *connection_, ado::kOpenStatic, ado::kLockUnspecified,
                   ado::kOptionUnspecified);
  return 0;
}

/// Checks the user's row: password and access right.
int DatabaseSession::CheckUser(const std::string& password) {
  if (recordset_->IsEOF()) return Refuse();
  const ado::Variant& stored = recordset_->Fields().Item("PASSWORD").Value();
  std::string stored_text = stored.IsText() ? stored.Text() : std::string();
  std::string decoded;
  if (!stored_text.empty() && !DecodeDBPassword(stored_text, &decoded)) return Refuse();
  if (decoded != password) return Refuse();
  const ado::Variant& access_right = recordset_->Fields().Item("ACCESSRIGHT").Value();
  // Whatever type the database gave the column (text "3", real 3.0, numeric), 3 is 3.
  if (!IsExactly(access_right, 3)) return Refuse();
  return 0;
}

int DatabaseSession::InitDB(const DBConnSettings& settings, const std::string& database_name,
                            const std::string& user_id, const std::string& password) {
  TraceLog().WriteStartMarker(kLabel);
  connection_.reset();
  recordset_.reset();
  int result = 0;
  std::string statement;
  try {
    result = OpenSession(settings, database_name, user_id, &statement);
    if (result == 0) {
      if (MoveFirstChecked(*this, statement, kLabel) != 0) {
        result = 1;
      } else {
        result = CheckUser(password);
      }
    }
  } catch (const ado::ComError& error) {
    ReportComError(error, kLabel, connection_.get());
    result = 1;
  }
  if (IsOpen(connection_)) CloseRecordset();
  return result;
}

void DatabaseSession::CloseRecordset() {
  if (IsOpen(recordset_)) recordset_->Close();
}

DatabaseSession::~DatabaseSession() { CloseDB(); }

void DatabaseSession::CloseDB() {
  if (!IsOpen(connection_)) return;
  try {
    CloseRecordset();
    connection_->Close();
  } catch (const ado::ComError&) {
    // The run's outcome is decided already; a session that will not close ends with the process.
  }
}

}  // namespace qdxbkup
