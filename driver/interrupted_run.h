#pragma once

#include <string>

#include "driver/collection_record.h"
#include "driver/command.h"

namespace hconqdx {

/// Writes the record of what this run is about to do into the own folder, whole and synced
/// (a link there is replaced, not followed). 0, or 2 after the trace line, event code
/// HCONQDX-006 and the console message.
int WriteCollectionRecord(RunContext& run, const CollectionRecord& record);

/// Removes the record once the run's files are consistent again (after success, or after a
/// failure whose appends were undone).
void RemoveCollectionRecord(RunContext& run);

/// Looks for the record of an interrupted run in the own folder. A run whose OperationTime is
/// already STARTDATE had committed: its appends stay. Any other is completed and undone in
/// the CSV folder it names: its rotation is finished and its appends are cut off, so the
/// window is collected again exactly once. 0, or 2 (trace, HCONQDX-006, console) when the
/// files could not be restored; the record then stays for the next run.
int FinishInterruptedRun(RunContext& run, const DriverSettings& settings);

}  // namespace hconqdx
