#include <iterator>

#include "driver/collection_steps.h"
#include "driver/generation_plan.h"
#include "driver/settings_rules.h"
#include "platform/file_operations.h"

namespace hconqdx {
namespace {

constexpr char kTraceUnit[] = "command.cpp";

/// The order in which the kinds' generations are rotated (bits of DriverKindTable).
constexpr int kRotationOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 14, 15, 13};
static_assert(std::size(kRotationOrder) == DriverKindTable.size());

/// The generations 0 to `save_number` - 1 of a kind that exist.
std::set<int> ExistingGenerations(const std::string& csv_folder, std::string_view key,
                                  int save_number) {
  std::set<int> existing;
  for (int number = 0; number < save_number; ++number) {
    if (platform::FileExists(GenerationPath(csv_folder, key, number))) existing.insert(number);
  }
  return existing;
}

/// Shifts one kind's files one generation down, continuing an interrupted shift.
void RotateGenerations(RunContext& run, const CollectionRecord::Rotation& rotation, int save_number,
                       const std::string& csv_folder) {
  const std::vector<RotationStep> plan = PlanGenerationRotation(save_number, rotation.generations);
  const std::optional<size_t> done =
      RotationStepsDone(save_number, rotation.generations,
                        ExistingGenerations(csv_folder, rotation.key, save_number));
  if (!done) {
    DRIVER_TRACE(run, "Generation Rotation Skipped [Key=%s]", rotation.key.c_str());
    return;
  }
  for (size_t i = *done; i < plan.size(); ++i) {
    const RotationStep& step = plan[i];
    const std::string from = GenerationPath(csv_folder, rotation.key, step.from);
    if (step.action == RotationStep::kDelete) {
      platform::RemoveFile(from);
    } else {
      platform::RenameFile(from, GenerationPath(csv_folder, rotation.key, step.to));
    }
    run.environment.Checkpoint();
  }
}

}  // namespace

CollectionRecord PlanCollection(RunContext& run, const DriverSettings& settings, bool rotates) {
  CollectionRecord record;
  record.operation_time = run.operation_time;
  record.rotates = rotates;
  record.save_number = settings.save_number;
  record.kind_mask = settings.kind_mask;
  // A rotation that keeps any generation moves the current file away.
  const bool moves_current = rotates && settings.save_number > 0;
  if (moves_current) {
    for (int bit : kRotationOrder) {
      const std::string_view key = DriverKindTable[bit].key;
      if (!platform::FileExists(CurrentCsvPath(settings.csv_folder, key))) continue;
      record.rotations.push_back(
          {std::string(key), ExistingGenerations(settings.csv_folder, key, settings.save_number)});
    }
  }
  for (size_t bit = 0; bit < DriverKindTable.size(); ++bit) {
    if (!(settings.kind_mask & (1u << bit))) continue;
    const std::string_view key = DriverKindTable[bit].key;
    uint64_t size = 0;
    std::optional<uint64_t> size_before;
    if (!moves_current &&
        platform::FileSize(CurrentCsvPath(settings.csv_folder, key), &size) == 0) {
      size_before = size;
    }
    record.appends.push_back({std::string(key), size_before});
  }
  return record;
}

void RotateAllGenerations(RunContext& run, const CollectionRecord& record,
                          const std::string& csv_folder) {
  for (const CollectionRecord::Rotation& rotation : record.rotations) {
    RotateGenerations(run, rotation, record.save_number, csv_folder);
  }
}

}  // namespace hconqdx
