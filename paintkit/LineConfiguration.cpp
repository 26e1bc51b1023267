/*
 * Computes the clamped brush diameter and holds the shared current line.
 */
#include "paintkit/LineConfiguration.h"

#include <algorithm>
#include <cmath>

namespace paintkit {

float LineConfiguration::Diameter() const {
  float d = brush.size * scale;
  // Needed before the clamp, which would let NaN through.
  if (!std::isfinite(d)) return 1;
  return std::clamp(d, 1.0f, kMaxDiameter);
}

LineConfiguration& LineConfiguration::Current() {
  static LineConfiguration current;
  return current;
}

}  // namespace paintkit
