// A winsqlite3.dll that exports one SQLite function only: the programs must not take it.
__declspec(dllexport) const char* sqlite3_libversion(void) { return "3.0.0"; }
