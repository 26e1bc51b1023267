/*
 * Checks both sides before storing either, so a size with one bad side, such as 763 x 0, leaves
 * the current width and height both unchanged.
 */
#include "paintkit/PreviewIcon.h"

#include <string>

#include "engine/base/Log.h"

namespace paintkit {

void PreviewIcon::SetSize(int width, int height) {
  if (width < 1 || height < 1 || width > 8192 || height > 8192) {
    engine::Log::Warning("Preview icon size " + std::to_string(width) + " x " + std::to_string(height) +
                         " refused; keeping " + std::to_string(Width()) + " x " + std::to_string(Height()));
    return;
  }
  width_.store(width, std::memory_order_relaxed);
  height_.store(height, std::memory_order_relaxed);
}

}  // namespace paintkit
