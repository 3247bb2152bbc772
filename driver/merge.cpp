#include "driver/collection_steps.h"
#include "driver/generation_plan.h"
#include "driver/settings_rules.h"
#include "platform/file_append.h"
#include "platform/file_operations.h"
#include "platform/win32_error.h"

namespace hconqdx {
namespace {

constexpr char kTraceUnit[] = "command.cpp";

/// Appends one kind's export file to its current CSV file, byte for byte. 0; the Win32 error
/// code when a file cannot be opened; 2 when the copy fails (the caller cuts the file back).
uint32_t MergeKind(RunContext& run, std::string_view key, const std::string& csv_folder,
                   const std::string& temporary_folder) {
  const std::string current = CurrentCsvPath(csv_folder, key);
  const platform::AppendResult result =
      platform::AppendFile(ExportFilePath(temporary_folder, key), current);
  switch (result.step) {
    case platform::AppendStep::kNone:
      return 0;
    case platform::AppendStep::kOpenSource:
      DRIVER_TRACE(run, "Log CSV File Open Error [dwRet=%d]", static_cast<int>(result.error));
      return result.error;
    case platform::AppendStep::kOpenTarget:
      DRIVER_TRACE(run, "Marge CSV File Open Error [dwRet=%d]", static_cast<int>(result.error));
      return result.error;
    case platform::AppendStep::kCopy:
      break;
  }
  DRIVER_TRACE(run, "Write File Error [dwRet=%d][LogFileName=%s]", static_cast<int>(result.error),
               current.c_str());
  return 2;
}

}  // namespace

int MergeAll(RunContext& run, uint32_t kind_mask, const std::string& csv_folder,
             const std::string& temporary_folder) {
  for (size_t bit = 0; bit < DriverKindTable.size(); ++bit) {
    if (!(kind_mask & (1u << bit))) continue;
    if (MergeKind(run, DriverKindTable[bit].key, csv_folder, temporary_folder) != 0) return 2;
    run.environment.Checkpoint();
  }
  return 0;
}

namespace {

/// The current file that the record's rotation of `key` moved to generation 1, if it did.
std::optional<platform::FileIdentity> MovedCurrent(const CollectionRecord& record,
                                                   std::string_view key) {
  for (const CollectionRecord::Rotation& rotation : record.rotations) {
    if (rotation.key == key) return rotation.moved_current;
  }
  return std::nullopt;
}

/// Takes back one kind's append: a file the run created is deleted, any other is cut back to
/// its size before. Only bytes the run appended itself go: a file that is not the one the
/// record names (another file under the name, the previous day's file still in its place) is
/// left as it is, and that is a failure; a link or a folder holds nothing the merge wrote.
/// 0 or a Windows error code.
uint32_t UndoAppend(const CollectionRecord& record, const CollectionRecord::Append& append,
                    const std::string& current) {
  platform::FileFacts facts;
  const uint32_t error = platform::InspectFile(current, &facts);
  if (error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound) return 0;
  if (error != platform::kErrorSuccess) return error;
  if (!facts.regular_file) return 0;  // the merge appends only to regular files
  if (append.size_before) {
    if (!append.identity) return platform::kErrorFileInvalid;
    return platform::CutBackFile(current, *append.identity, *append.size_before);
  }
  const bool rotation_incomplete = !record.rotations.empty() && !record.rotation_done;
  const std::optional<platform::FileIdentity> moved = MovedCurrent(record, append.key);
  if (rotation_incomplete || (moved && facts.identity == *moved)) {
    return platform::kErrorFileInvalid;
  }
  return platform::RemoveFile(current);  // DeleteCurrentCsvFiles: the run created it
}

}  // namespace

int UndoAppends(RunContext& run, const CollectionRecord& record) {
  int result = 0;
  for (const CollectionRecord::Append& append : record.appends) {
    const std::string current = CurrentCsvPath(record.csv_folder, append.key);
    if (uint32_t error = UndoAppend(record, append, current)) {
      DRIVER_TRACE(run, "Marge CSV File Restore Error [dwRet=%d][LogFileName=%s]",
                   static_cast<int>(error), current.c_str());
      result = 2;
    }
  }
  if (uint32_t error = platform::SyncFolder(record.csv_folder)) {
    DRIVER_TRACE(run, "Marge CSV File Restore Error [dwRet=%d][LogFileName=%s]",
                 static_cast<int>(error), record.csv_folder.c_str());
    result = 2;
  }
  return result;
}

}  // namespace hconqdx
