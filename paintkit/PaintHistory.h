#pragma once
// The undo steps of one canvas: for every step, the tiles it changed as they were before it
// (shared pointers, so a step costs only the tiles it touched). Bounded by a step count and
// a byte budget; the oldest steps go first. Owned by its PaintCanvas.
#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include "paintkit/Tile.h"

namespace paintkit {

struct PaintStep {
  std::vector<std::pair<int, TilePtr>> before;  // tile index, its pixels before the step
  bool isClear = false;
  size_t bytes = 0;  // the memory the step keeps alive (shared blank tiles are free)
};

class PaintHistory {
 public:
  static constexpr size_t kDefaultMaxSteps = 100;
  static constexpr size_t kDefaultMaxBytes = size_t(64) << 20;

  void SetLimits(size_t maxSteps, size_t maxBytes);
  size_t MaxSteps() const { return maxSteps_; }
  size_t MaxBytes() const { return maxBytes_; }

  // Adds a step and drops the oldest ones beyond the limits (the newest always stays).
  void Push(PaintStep step);
  bool Empty() const { return steps_.empty(); }
  size_t Size() const { return steps_.size(); }
  size_t Bytes() const { return bytes_; }
  const PaintStep& Last() const { return steps_.back(); }
  PaintStep PopLast();
  void Clear();

 private:
  void Trim();
  std::deque<PaintStep> steps_;
  size_t bytes_ = 0;
  size_t maxSteps_ = kDefaultMaxSteps;
  size_t maxBytes_ = kDefaultMaxBytes;
};

}  // namespace paintkit
