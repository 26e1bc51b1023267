/*
 * Keeps bytes_ equal to the summed sizes of the stored steps as they are added, taken back and
 * trimmed.
 */
#include "paintkit/PaintHistory.h"

#include <algorithm>

namespace paintkit {

void PaintHistory::SetLimits(size_t maxSteps, size_t maxBytes) {
  maxSteps_ = std::max<size_t>(maxSteps, 1);
  maxBytes_ = maxBytes;
  Trim();
}

void PaintHistory::Push(PaintStep step) {
  bytes_ += step.bytes;
  steps_.push_back(std::move(step));
  Trim();
}

PaintStep PaintHistory::PopLast() {
  // Needs a non-empty history: back() on an empty deque is undefined.
  PaintStep step = std::move(steps_.back());
  steps_.pop_back();
  bytes_ -= step.bytes;
  return step;
}

void PaintHistory::Clear() {
  steps_.clear();
  bytes_ = 0;
}

void PaintHistory::Trim() {
  // With maxBytes_ 64, steps of 40 and 30 lose the 40; a lone 70 stays.
  while (steps_.size() > 1 && (steps_.size() > maxSteps_ || bytes_ > maxBytes_)) {
    bytes_ -= steps_.front().bytes;
    steps_.pop_front();
  }
}

}  // namespace paintkit
