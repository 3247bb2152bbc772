#pragma once
// The SQLite functions that the provider calls, through one table: the linked library's on
// Linux, those of the system's winsqlite3.dll on Windows (loaded when first asked for).
#include <sqlite3.h>

namespace ado::provider {

// Every function of the table, by its name without the "sqlite3_" prefix. Each backend fills
// the table from this one list, so a function added here is found on both systems.
// clang-format off
#define HCON_SQLITE_FUNCTIONS(X)                                                           \
  X(open_v2) X(close_v2) X(extended_result_codes) X(busy_timeout) X(exec)                   \
  X(progress_handler) X(extended_errcode) X(errmsg) X(errstr) X(prepare_v2) X(step) X(reset) \
  X(finalize) X(column_count) X(column_name) X(column_value) X(value_type) X(value_int64)    \
  X(value_text) X(value_bytes)
// clang-format on

struct SqliteApi {
#define HCON_SQLITE_MEMBER(name) decltype(&sqlite3_##name) name = nullptr;
  HCON_SQLITE_FUNCTIONS(HCON_SQLITE_MEMBER)
#undef HCON_SQLITE_MEMBER
};

/// The SQLite library of this process, or null when it has none (Windows without a
/// winsqlite3.dll in the system folder that exports every function of the table). Found once.
const SqliteApi* SqliteLibrary();

/// Where that library comes from, as the trace names it: "SQLite" (linked) or "winsqlite3.dll".
extern const char kSqliteLibraryName[];

}  // namespace ado::provider
