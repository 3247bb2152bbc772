#include <iterator>

#include "driver/checkpoint.h"
#include "driver/collection_steps.h"
#include "driver/generation_plan.h"
#include "driver/settings_rules.h"
#include "platform/file_operations.h"
#include "platform/win32_error.h"

namespace hconqdx {
namespace {

/// The order in which the kinds' generations are rotated (bits of DriverKindTable).
constexpr int kRotationOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 14, 15, 13};
static_assert(std::size(kRotationOrder) == DriverKindTable.size());

FileFailure Failed(FileFailure::Step step, uint32_t error, std::string path) {
  return {step, error, std::move(path)};
}

/// The generations 0 to `save_number` - 1 of a kind that exist (whatever stands at the name,
/// a folder too), or the failure of a name that cannot be examined.
FileFailure ExistingGenerations(const std::string& csv_folder, std::string_view key,
                                int save_number, std::set<int>* existing) {
  existing->clear();
  for (int number = 0; number < save_number; ++number) {
    std::string path = GenerationPath(csv_folder, key, number);
    platform::FileFacts facts;
    const uint32_t error = platform::InspectFile(path, &facts);
    if (error == platform::kErrorSuccess) {
      existing->insert(number);
    } else if (!platform::IsNotFound(error)) {
      return Failed(FileFailure::Step::kRotation, error, std::move(path));
    }
  }
  return {};
}

/// Shifts one kind's files one generation down, continuing an interrupted shift from the
/// files as they are. Every delete and rename is checked: the first that fails ends it.
FileFailure RotateGenerations(const CollectionRecord::Rotation& rotation, int save_number,
                              const std::string& csv_folder) {
  std::set<int> existing;
  if (FileFailure failure = ExistingGenerations(csv_folder, rotation.key, save_number, &existing);
      failure.failed()) {
    return failure;
  }
  const std::optional<size_t> done = RotationStepsDone(save_number, rotation.generations, existing);
  if (!done) {
    // Someone else changed the files: no step of this rotation can be taken safely.
    return Failed(FileFailure::Step::kRotation, platform::kErrorFileInvalid,
                  CurrentCsvPath(csv_folder, rotation.key));
  }
  const std::vector<RotationStep> plan = PlanGenerationRotation(save_number, rotation.generations);
  for (size_t i = *done; i < plan.size(); ++i) {
    const RotationStep& step = plan[i];
    std::string from = GenerationPath(csv_folder, rotation.key, step.from);
    const uint32_t error =
        step.action == RotationStep::kDelete
            ? platform::RemoveFile(from)
            : platform::RenameFile(from, GenerationPath(csv_folder, rotation.key, step.to));
    if (error != platform::kErrorSuccess) {
      return Failed(FileFailure::Step::kRotation, error, std::move(from));
    }
    Checkpoint();
  }
  return {};
}

}  // namespace

FileFailure PlanCollection(const DriverSettings& settings, std::string_view operation_time,
                           bool rotates, CollectionRecord* record) {
  *record = CollectionRecord();
  record->operation_time = std::string(operation_time);
  record->csv_folder = settings.csv_folder;
  record->save_number = settings.save_number;
  // A rotation that keeps any generation moves the current file away.
  const bool moves_current = rotates && settings.save_number > 0;
  if (moves_current) {
    for (int bit : kRotationOrder) {
      const std::string_view key = DriverKindTable[bit].key;
      std::string current = CurrentCsvPath(settings.csv_folder, key);
      platform::FileFacts facts;
      const uint32_t error = platform::InspectFile(current, &facts);
      if (platform::IsNotFound(error)) continue;
      if (error != platform::kErrorSuccess) {
        return Failed(FileFailure::Step::kRotation, error, std::move(current));
      }
      CollectionRecord::Rotation rotation{std::string(key), {}, std::nullopt};
      if (FileFailure failure = ExistingGenerations(settings.csv_folder, key, settings.save_number,
                                                    &rotation.generations);
          failure.failed()) {
        return failure;
      }
      if (settings.save_number > 1) rotation.moved_current = facts.identity;
      record->rotations.push_back(std::move(rotation));
    }
  }
  for (const DriverKind& kind : EnabledKinds(settings.kind_mask)) {
    CollectionRecord::Append append{std::string(kind.key), std::nullopt, std::nullopt};
    if (!moves_current) {
      std::string current = CurrentCsvPath(settings.csv_folder, kind.key);
      platform::FileFacts facts;
      const uint32_t error = platform::InspectFile(current, &facts);
      if (error == platform::kErrorSuccess) {
        append.size_before = facts.size;
        append.identity = facts.identity;
      } else if (!platform::IsNotFound(error)) {
        return Failed(FileFailure::Step::kExamine, error, std::move(current));
      }
    }
    record->appends.push_back(std::move(append));
  }
  return {};
}

FileFailure RotateAllGenerations(const CollectionRecord& record) {
  for (const CollectionRecord::Rotation& rotation : record.rotations) {
    if (FileFailure failure = RotateGenerations(rotation, record.save_number, record.csv_folder);
        failure.failed()) {
      return failure;
    }
  }
  // The renames must be on the disk before the record says the rotation is complete.
  if (uint32_t error = platform::SyncFolder(record.csv_folder)) {
    return Failed(FileFailure::Step::kRotation, error, record.csv_folder);
  }
  return {};
}

}  // namespace hconqdx
