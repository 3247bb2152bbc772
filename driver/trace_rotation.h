#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/rotation_step.h"

namespace hconqdx {

/// The current trace file is rotated once it has grown past this size.
inline constexpr uint64_t kTraceRotationBytes = 1024000;

/// The steps to take before a line is written, given the size of trace1.txt (nullopt when it
/// does not exist): none, or delete trace3, rename trace2 to trace3, rename trace1 to trace2.
/// Steps on missing files simply fail; their results are not looked at.
std::vector<RotationStep> PlanTraceRotation(std::optional<uint64_t> current_size);

/// The path of trace file `number` in the own folder ("%s%s%d.txt").
std::string TraceFilePath(const std::string& own_folder, int number);

}  // namespace hconqdx
