#pragma once

namespace qdxbkup {

/// Runs the export command once: settings, guard, command line, parameter lines, kind
/// selection, database session and export. Returns the exit code, 0 or 1.
int _tmain(int argc, char* argv[]);

}  // namespace qdxbkup
