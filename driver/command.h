#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/driver_settings.h"
#include "driver/export_command_line.h"
#include "driver/run_context.h"
#include "platform/private_folder.h"

namespace hconqdx {

class CollectionJournal;

/// The collection run, from the settings to the clean-up; 0 or 2.
int RunOperation(RunContext& run);

/// Finishes the run whose record an earlier run left in the journal. A run whose
/// OperationTime is already STARTDATE (as it was before a "-s" of this run) had committed: its
/// appends stay. Any other is completed and undone: its rotation is finished and its appends
/// are cut off, so its window is collected again exactly once. 0, or 2 (HCONQDX-006) when the
/// files could not be restored; the record then stays for the next run.
int FinishInterruptedRun(RunContext& run, const DriverSettings& settings,
                         CollectionJournal& journal);

/// One export: the child's exit code decides (a termination request wins over it). 0 or 2.
int DoBkcmd(RunContext& run, int kind, std::string_view key, const ExportRequest& request);

/// Deletes every file of the held folder (or of its sub-folder `sub`) that matches `pattern`,
/// sub-folders excepted; always 0.
int AllFileDelete(RunContext& run, platform::PrivateFolder& folder, std::string_view sub,
                  std::string_view pattern);

}  // namespace hconqdx
