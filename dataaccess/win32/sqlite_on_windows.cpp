// SQLite on Windows: through the system's winsqlite3.dll where it exists, otherwise through an
// installed SQLite ODBC driver.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "dataaccess/connection_string.h"
#include "dataaccess/provider.h"
#include "dataaccess/sqlite/sqlite_api.h"
#include "platform/codepage.h"

namespace ado::provider {
namespace {

constexpr char kDriver[] = "SQLite3 ODBC Driver";
constexpr char kSource[] = "SQLite";

Failure MakeFailure(std::string description) {
  return Failure{{Error("HY000", 0, kSource, std::move(description))}};
}

// Under Wine the ODBC driver manager is the host's, and so is the driver: it opens host paths.
// Wine's kernel32 names the host path of a Windows one; Windows itself has no such export.
std::string PathForDriver(const std::string& windows_path) {
  using UnixFileName = char*(__cdecl*)(const wchar_t*);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto unix_file_name = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")));
  if (unix_file_name == nullptr) return windows_path;
  const std::u16string wide = platform::Cp932ToUtf16(windows_path);
  char* host = unix_file_name(reinterpret_cast<const wchar_t*>(wide.c_str()));
  if (host == nullptr) return windows_path;
  std::string path = platform::Utf8ToCp932(host);
  HeapFree(GetProcessHeap(), 0, host);
  return path;
}

// IM002: the driver manager knows no such driver; IM003: it cannot load the driver's library.
// Under Wine the driver manager is the host's unixODBC, which takes a driver missing from its
// list for a library name and reports the failed load as a warning record of its own.
bool NoDriver(const Failure& failure) {
  for (const Error& error : failure.diagnostics) {
    if (error.SQLState() == "IM002" || error.SQLState() == "IM003") return true;
    if (error.SQLState() == "01000" &&
        error.Description().find("[Driver Manager]Can't open lib") != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::unique_ptr<Session> ConnectThroughOdbc(const ConnectRequest& request) {
  std::optional<std::string> source =
      FindAttribute(ParseConnectionString(request.connection_string), "Data Source");
  if (!source || source->empty()) throw MakeFailure("the connection string names no Data Source");
  if (GetFileAttributesA(source->c_str()) == INVALID_FILE_ATTRIBUTES) {
    throw MakeFailure("unable to open database file: " + *source);
  }
  ConnectRequest odbc = request;
  odbc.connection_string =
      "Driver={" + std::string(kDriver) + "};Database=" + PathForDriver(*source) + ";NoCreat=1;";
  try {
    return ConnectOdbc(odbc);
  } catch (Failure& failure) {
    // Only the first diagnostic is shown: it says that neither way to SQLite exists.
    if (NoDriver(failure)) {
      failure.diagnostics.insert(failure.diagnostics.begin(),
                                 Error("IM002", 0, kSource,
                                       "SQLite is not available: the \"" + std::string(kDriver) +
                                           "\" is not installed and no usable winsqlite3.dll was "
                                           "found in the system folder"));
    }
    throw;
  }
}

}  // namespace

std::unique_ptr<Session> ConnectSqlite(const ConnectRequest& request) {
  if (SqliteLibrary() != nullptr) return ConnectSqliteLibrary(request);
  return ConnectThroughOdbc(request);
}

}  // namespace ado::provider
