#pragma once
// Anchor and pivot presets and edge offsets for a UI element's layout box.
#include "engine/ui/RectTransform.h"

namespace Assets::Helpers {

enum class AnchorPresets : int {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  BottomLeft = 6,
  BottonCenter = 7,
  BottomRight = 8,
  BottomStretch = 9,
  VertStretchLeft = 10,
  VertStretchRight = 11,
  VertStretchCenter = 12,
  HorStretchTop = 13,
  HorStretchMiddle = 14,
  HorStretchBottom = 15,
  StretchAll = 16,
};

enum class PivotPresets : int {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
};

class RectTransformExtensions {
 public:
  // The anchored position first, then the anchors (min before max). A value outside the
  // presets sets the position only.
  static void SetAnchor(engine::RectTransform* source, AnchorPresets allign, int offsetX = 0, int offsetY = 0);
  static void SetPivot(engine::RectTransform* source, PivotPresets preset);
  // Margins from the anchors: SetRight(rt, 10) leaves 10 units on the right.
  static void SetLeft(engine::RectTransform* rt, float left);
  static void SetRight(engine::RectTransform* rt, float right);
  static void SetTop(engine::RectTransform* rt, float top);
  static void SetBottom(engine::RectTransform* rt, float bottom);
};

}  // namespace Assets::Helpers
