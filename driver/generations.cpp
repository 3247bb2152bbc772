#include <iterator>

#include "driver/collection_steps.h"
#include "driver/common.h"
#include "driver/driver_texts.h"
#include "driver/generation_plan.h"
#include "driver/settings_rules.h"
#include "platform/file_operations.h"
#include "platform/win32_error.h"

namespace hconqdx {
namespace {

constexpr char kTraceUnit[] = "command.cpp";

/// The order in which the kinds' generations are rotated (bits of DriverKindTable).
constexpr int kRotationOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 14, 15, 13};
static_assert(std::size(kRotationOrder) == DriverKindTable.size());

bool IsMissing(uint32_t error) {
  return error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound;
}

/// A rotation that cannot go on: traced, event HCONQDX-006 and the console message.
int RotationFailed(RunContext& run, uint32_t error, const std::string& path) {
  DRIVER_TRACE(run, "Generation Rotation Error [dwRet=%d][FileName=%s]", static_cast<int>(error),
               path.c_str());
  ReportFailure(run, "HCONQDX-006", Cp932(texts::kCollectionFailed));
  return 2;
}

/// The generations 0 to `save_number` - 1 of a kind that exist (whatever stands at the name,
/// a folder too); 0, or the error of a name that cannot be examined, with that name.
uint32_t ExistingGenerations(const std::string& csv_folder, std::string_view key, int save_number,
                             std::set<int>* existing, std::string* failed_path) {
  existing->clear();
  for (int number = 0; number < save_number; ++number) {
    const std::string path = GenerationPath(csv_folder, key, number);
    platform::FileFacts facts;
    const uint32_t error = platform::InspectFile(path, &facts);
    if (error == platform::kErrorSuccess) {
      existing->insert(number);
    } else if (!IsMissing(error)) {
      *failed_path = path;
      return error;
    }
  }
  return platform::kErrorSuccess;
}

/// Shifts one kind's files one generation down, continuing an interrupted shift from the
/// files as they are. Every delete and rename is checked: the first that fails ends it.
int RotateGenerations(RunContext& run, const CollectionRecord::Rotation& rotation, int save_number,
                      const std::string& csv_folder) {
  std::set<int> existing;
  std::string failed_path;
  if (uint32_t error =
          ExistingGenerations(csv_folder, rotation.key, save_number, &existing, &failed_path)) {
    return RotationFailed(run, error, failed_path);
  }
  const std::optional<size_t> done = RotationStepsDone(save_number, rotation.generations, existing);
  if (!done) {
    // Someone else changed the files: no step of this rotation can be taken safely.
    return RotationFailed(run, platform::kErrorFileInvalid,
                          CurrentCsvPath(csv_folder, rotation.key));
  }
  const std::vector<RotationStep> plan = PlanGenerationRotation(save_number, rotation.generations);
  for (size_t i = *done; i < plan.size(); ++i) {
    const RotationStep& step = plan[i];
    const std::string from = GenerationPath(csv_folder, rotation.key, step.from);
    const uint32_t error =
        step.action == RotationStep::kDelete
            ? platform::RemoveFile(from)
            : platform::RenameFile(from, GenerationPath(csv_folder, rotation.key, step.to));
    if (error != platform::kErrorSuccess) return RotationFailed(run, error, from);
    run.environment.Checkpoint();
  }
  return 0;
}

}  // namespace

int PlanCollection(RunContext& run, const DriverSettings& settings, bool rotates,
                   CollectionRecord* record) {
  *record = CollectionRecord();
  record->operation_time = run.operation_time;
  record->csv_folder = settings.csv_folder;
  record->save_number = settings.save_number;
  // A rotation that keeps any generation moves the current file away.
  const bool moves_current = rotates && settings.save_number > 0;
  if (moves_current) {
    for (int bit : kRotationOrder) {
      const std::string_view key = DriverKindTable[bit].key;
      const std::string current = CurrentCsvPath(settings.csv_folder, key);
      platform::FileFacts facts;
      const uint32_t error = platform::InspectFile(current, &facts);
      if (IsMissing(error)) continue;
      if (error != platform::kErrorSuccess) return RotationFailed(run, error, current);
      CollectionRecord::Rotation rotation{std::string(key), {}, std::nullopt};
      std::string failed_path;
      if (uint32_t error = ExistingGenerations(settings.csv_folder, key, settings.save_number,
                                               &rotation.generations, &failed_path)) {
        return RotationFailed(run, error, failed_path);
      }
      if (settings.save_number > 1) rotation.moved_current = facts.identity;
      record->rotations.push_back(std::move(rotation));
    }
  }
  for (size_t bit = 0; bit < DriverKindTable.size(); ++bit) {
    if (!(settings.kind_mask & (1u << bit))) continue;
    const std::string_view key = DriverKindTable[bit].key;
    CollectionRecord::Append append{std::string(key), std::nullopt, std::nullopt};
    if (!moves_current) {
      const std::string current = CurrentCsvPath(settings.csv_folder, key);
      platform::FileFacts facts;
      const uint32_t error = platform::InspectFile(current, &facts);
      if (error == platform::kErrorSuccess) {
        append.size_before = facts.size;
        append.identity = facts.identity;
      } else if (!IsMissing(error)) {
        DRIVER_TRACE(run, "Marge CSV File Open Error [dwRet=%d]", static_cast<int>(error));
        ReportFailure(run, "HCONQDX-006", Cp932(texts::kCollectionFailed));
        return 2;
      }
    }
    record->appends.push_back(std::move(append));
  }
  return 0;
}

int RotateAllGenerations(RunContext& run, const CollectionRecord& record) {
  for (const CollectionRecord::Rotation& rotation : record.rotations) {
    if (RotateGenerations(run, rotation, record.save_number, record.csv_folder) != 0) return 2;
  }
  // The renames must be on the disk before the record says the rotation is complete.
  if (uint32_t error = platform::SyncFolder(record.csv_folder)) {
    return RotationFailed(run, error, record.csv_folder);
  }
  return 0;
}

}  // namespace hconqdx
