// The system's winsqlite3.dll (Windows 10 and later), loaded at run time from the system folder
// only: a DLL of that name in the program's or the current folder is never taken.
#include <windows.h>

#include <optional>

#include "dataaccess/sqlite/sqlite_api.h"

namespace ado::provider {
namespace {

template <typename Function>
bool Resolve(HMODULE dll, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
  return function != nullptr;
}

// A DLL without every function of the table is of no use: it counts as missing. On x64 the
// exports carry the plain names (there is one calling convention).
std::optional<SqliteApi> Load() {
  HMODULE dll = LoadLibraryExW(L"winsqlite3.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (dll == nullptr) return std::nullopt;
  SqliteApi api;
#define HCON_SQLITE_RESOLVE(name) Resolve(dll, "sqlite3_" #name, api.name)&&
  const bool complete = HCON_SQLITE_FUNCTIONS(HCON_SQLITE_RESOLVE) true;
#undef HCON_SQLITE_RESOLVE
  if (complete) return api;  // stays loaded until the process ends
  FreeLibrary(dll);
  return std::nullopt;
}

}  // namespace

const char kSqliteLibraryName[] = "winsqlite3.dll";

const SqliteApi* SqliteLibrary() {
  static const std::optional<SqliteApi> library = Load();
  return library ? &*library : nullptr;
}

}  // namespace ado::provider
