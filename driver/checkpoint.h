#pragma once

namespace hconqdx {

// The crash tests' hook. A checkpoint follows every step that changes the CSV files or the
// settings file. In a build with the tests (HCON_TEST_HOOKS) the process kills itself at the
// checkpoint whose number HCON_QDX_KILL_AT names (1 is the first), so that a test can interrupt
// a run at every such point; in any other build a checkpoint is nothing, and neither the
// variable nor the kill is in the program.
#ifdef HCON_TEST_HOOKS
void Checkpoint();
#else
inline void Checkpoint() {}
#endif

}  // namespace hconqdx
