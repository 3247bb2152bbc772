#pragma once

namespace hconqdx {

/// One step of a rotation of numbered files (CSV generations, trace files): delete file
/// `from`, or rename it to `to`.
struct RotationStep {
  enum Action { kDelete, kRename } action;
  int from;
  int to;  // kRename only

  bool operator==(const RotationStep&) const = default;
};

}  // namespace hconqdx
