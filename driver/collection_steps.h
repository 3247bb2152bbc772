#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "driver/collection_record.h"
#include "driver/command.h"
#include "driver/export_command_line.h"
#include "platform/private_folder.h"

namespace hconqdx {

// The steps of a collection run between the settings and the end: generations, exports,
// merge and clean-up. Results are 0 for success and 2 for failure; each step traces its own
// failures.

/// The record of what this run is about to do to the CSV files: the rotation of every kind
/// with a current file when `rotates` (the generations it finds and the current file it moves
/// away), and each enabled kind's current file, its size and identity, as it will be before
/// the append. 0, or 2 (traced, HCONQDX-006) when a file cannot be examined.
int PlanCollection(RunContext& run, const DriverSettings& settings, bool rotates,
                   CollectionRecord* record);

/// Completes the rotation of the record: every kind moves one generation down, from wherever
/// an interrupted run left it, and the CSV folder is synced. Every delete and rename is
/// checked; the first failure, or files that match no point of the rotation, end it with 2
/// (traced "Generation Rotation Error", HCONQDX-006, console), the record saying how far it
/// got.
int RotateAllGenerations(RunContext& run, const CollectionRecord& record);

/// Runs the export command once for each enabled kind into the temporary folder; stops at
/// the first failure.
int RunExports(RunContext& run, uint32_t kind_mask, const ExportRequest& request);

/// One export: the child's exit code decides.
int DoBkcmd(RunContext& run, int kind, std::string_view key, const ExportRequest& request);

/// Appends each enabled kind's new file to its current CSV file; stops at the first failure.
int MergeAll(RunContext& run, uint32_t kind_mask, const std::string& csv_folder,
             const std::string& temporary_folder);

/// Undoes the appends of the record: a current file the run created is deleted (in a run that
/// rotated this is every enabled kind's, unless it is still the file the rotation moved away),
/// any other is cut back to its size before if it is still the same file; then the CSV folder
/// is synced. 0, or 2 when a file could not be restored or was left as not the run's own.
int UndoAppends(RunContext& run, const CollectionRecord& record);

/// Deletes every file of the held folder (or of its sub-folder `sub`) that matches `pattern`,
/// sub-folders excepted; always 0.
int AllFileDelete(RunContext& run, platform::PrivateFolder& folder, std::string_view sub,
                  std::string_view pattern);

/// Empties and removes the temporary folder (with its trailing backslash); problems are only
/// traced.
void CleanUpTemporaryFolder(RunContext& run, std::unique_ptr<platform::PrivateFolder> folder,
                            const std::string& temporary_folder);

}  // namespace hconqdx
