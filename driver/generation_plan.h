#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver/rotation_step.h"

namespace hconqdx {

/// The current CSV file of a kind ("%s\%s.csv"), generation 0.
std::string CurrentCsvPath(std::string_view csv_folder, std::string_view key);

/// Generation `number` of a kind's CSV file ("%s\%s%d.csv"); 0 is the current file.
std::string GenerationPath(std::string_view csv_folder, std::string_view key, int number);

/// The rotation of one kind's files with `save_number` generations kept, given the generation
/// numbers that exist: nothing when the current file does not exist or `save_number` is 0;
/// with 1 the current file is deleted; otherwise the oldest kept generation is deleted and
/// every existing older file moves one generation down, oldest first, so no rename ever meets
/// an existing target. Only steps on existing files are planned.
std::vector<RotationStep> PlanGenerationRotation(int save_number, const std::set<int>& existing);

/// Where an interrupted rotation stands: the number of steps of the plan made from
/// `existing_before` that are done, judged from the generations that exist now (numbers at or
/// above `save_number` are not looked at). Every step changes the set of existing files in a
/// way no other step undoes, so each point of the plan has a set of its own. nullopt when the
/// files match no point of the plan (someone else changed them).
std::optional<size_t> RotationStepsDone(int save_number, const std::set<int>& existing_before,
                                        const std::set<int>& existing_now);

}  // namespace hconqdx
