#include "driver/checkpoint.h"
#include "driver/collection_steps.h"
#include "driver/export_command_line.h"
#include "driver/generation_plan.h"
#include "driver/settings_rules.h"
#include "platform/file_append.h"
#include "platform/file_operations.h"
#include "platform/win32_error.h"

namespace hconqdx {
namespace {

/// Appends one kind's export file to its current CSV file, byte for byte.
FileFailure MergeKind(std::string_view key, const std::string& csv_folder,
                      const std::string& temporary_folder) {
  std::string current = CurrentCsvPath(csv_folder, key);
  std::string exported = ExportFilePath(temporary_folder, key);
  const platform::AppendResult result = platform::AppendFile(exported, current);
  switch (result.step) {
    case platform::AppendStep::kNone:
      return {};
    case platform::AppendStep::kOpenSource:
      return {FileFailure::Step::kOpenExport, result.error, std::move(exported)};
    case platform::AppendStep::kOpenTarget:
      return {FileFailure::Step::kOpenCurrent, result.error, std::move(current)};
    case platform::AppendStep::kCopy:
      break;
  }
  return {FileFailure::Step::kWrite, result.error, std::move(current)};
}

}  // namespace

FileFailure MergeAll(uint32_t kind_mask, const std::string& csv_folder,
                     const std::string& temporary_folder) {
  for (const DriverKind& kind : EnabledKinds(kind_mask)) {
    if (FileFailure failure = MergeKind(kind.key, csv_folder, temporary_folder); failure.failed()) {
      return failure;
    }
    Checkpoint();
  }
  // The current files the merge created are on the disk before STARTDATE moves on.
  if (uint32_t error = platform::SyncFolder(csv_folder)) {
    return {FileFailure::Step::kWrite, error, csv_folder};
  }
  return {};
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
  if (platform::IsNotFound(error)) return 0;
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

std::vector<FileFailure> UndoAppends(const CollectionRecord& record) {
  std::vector<FileFailure> failures;
  for (const CollectionRecord::Append& append : record.appends) {
    std::string current = CurrentCsvPath(record.csv_folder, append.key);
    if (uint32_t error = UndoAppend(record, append, current)) {
      failures.push_back({FileFailure::Step::kRestore, error, std::move(current)});
    }
  }
  if (uint32_t error = platform::SyncFolder(record.csv_folder)) {
    failures.push_back({FileFailure::Step::kRestore, error, record.csv_folder});
  }
  return failures;
}

}  // namespace hconqdx
