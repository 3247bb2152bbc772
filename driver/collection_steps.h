#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/collection_record.h"
#include "driver/driver_settings.h"

namespace hconqdx {

// The file steps of a collection run: generations, merge and undo. They write no trace: each
// returns what failed, and the run (command.cpp) narrates it.

/// A file step that failed: which step, its Windows error code and the file it was about.
struct FileFailure {
  enum class Step {
    kNone,
    kRotation,     // a generation could not be examined, deleted or renamed
    kExamine,      // a current file could not be examined for the plan
    kOpenExport,   // the merge could not open an export file
    kOpenCurrent,  // the merge could not open a current file
    kWrite,        // the merge could not append or sync
    kRestore,      // an undo could not delete or cut back a current file, or left one
  };
  Step step = Step::kNone;
  uint32_t error = 0;
  std::string path;

  bool failed() const { return step != Step::kNone; }
};

/// The record of what a run at `operation_time` is about to do to the CSV files: the rotation
/// of every kind with a current file when `rotates` (the generations it finds and the current
/// file it moves away), and each enabled kind's current file, its size and identity, as it
/// will be before the append.
FileFailure PlanCollection(const DriverSettings& settings, std::string_view operation_time,
                           bool rotates, CollectionRecord* record);

/// Completes the rotation of the record: every kind moves one generation down, from wherever
/// an interrupted run left it, and the CSV folder is synced. Every delete and rename is
/// checked; the first failure, or files that match no point of the rotation (error 1006),
/// ends it, the files telling how far it got.
FileFailure RotateAllGenerations(const CollectionRecord& record);

/// Appends each enabled kind's new file to its current CSV file; stops at the first failure.
FileFailure MergeAll(uint32_t kind_mask, const std::string& csv_folder,
                     const std::string& temporary_folder);

/// Undoes the appends of the record: a current file the run created is deleted (in a run that
/// rotated this is every enabled kind's, unless it is still the file the rotation moved away),
/// any other is cut back to its size before if it is still the same file; then the CSV folder
/// is synced. The files that could not be restored or were left as not the run's own.
std::vector<FileFailure> UndoAppends(const CollectionRecord& record);

}  // namespace hconqdx
