// SQLite on Linux: the library linked into the program.
#include "dataaccess/provider.h"
#include "dataaccess/sqlite/sqlite_api.h"

namespace ado::provider {

const char kSqliteLibraryName[] = "SQLite";

const SqliteApi* SqliteLibrary() {
#define HCON_SQLITE_LINKED(name) .name = sqlite3_##name,
  static const SqliteApi linked{HCON_SQLITE_FUNCTIONS(HCON_SQLITE_LINKED)};
#undef HCON_SQLITE_LINKED
  return &linked;
}

std::unique_ptr<Session> ConnectSqlite(const ConnectRequest& request) {
  return ConnectSqliteLibrary(request);
}

}  // namespace ado::provider
