#pragma once

#include <string>
#include <string_view>

namespace hconqdx {

/// What one export is given besides its kind.
struct ExportRequest {
  std::string_view user_name;
  std::string_view password;
  std::string_view start_date;        // the window's start (STARTDATE)
  std::string_view window_end;        // the window's last minute, before OperationTime
  std::string_view temporary_folder;  // ends with a backslash
};

/// The export file of a kind: the temporary folder, the kind's key and ".csv".
std::string ExportFilePath(std::string_view temporary_folder, std::string_view key);

/// The export command's command line, "%s %s %s %s %s %s %d \"%s\" %s": the program, the
/// database name, user, password, start, end, kind, the quoted export file and "SERVER". Only
/// the file is quoted, so a blank in the user name or password splits it as on Windows.
std::string ExportCommandLine(const ExportRequest& request, int kind, std::string_view key);

}  // namespace hconqdx
