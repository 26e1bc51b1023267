/*
 * Places a UI layout box by its anchors, its pivot or one edge at a time. A preset's number is the
 * index into a constant table of fractions, where (0, 0) is the bottom left and (1, 1) the top
 * right, while an edge setter rewrites one coordinate of an offset and keeps the other.
 */
#include "game/helpers/RectTransformExtensions.h"

using engine::RectTransform;
using engine::Vec2;

namespace Assets::Helpers {

void RectTransformExtensions::SetAnchor(RectTransform* source, AnchorPresets allign, int offsetX, int offsetY) {
  if (!source) return;
  source->SetAnchoredPosition({static_cast<float>(offsetX), static_cast<float>(offsetY)});
  struct Anchors {
    Vec2 min, max;
  };
  // Rows stand in the numeric order of AnchorPresets, so the two must change together. Equal min
  // and max pin the box to a point, while a difference stretches it along that axis: preset 10
  // gives (0, 0) to (0, 1), the full height at the left edge.
  static const Anchors table[] = {
      {{0, 1}, {0, 1}},       {{0.5f, 1}, {0.5f, 1}},
      {{1, 1}, {1, 1}},  // top
      {{0, 0.5f}, {0, 0.5f}}, {{0.5f, 0.5f}, {0.5f, 0.5f}},
      {{1, 0.5f}, {1, 0.5f}},  // middle
      {{0, 0}, {0, 0}},       {{0.5f, 0}, {0.5f, 0}},
      {{1, 0}, {1, 0}},  // bottom
      {{0, 0}, {1, 0}},  // bottom stretch
      {{0, 0}, {0, 1}},       {{1, 0}, {1, 1}},
      {{0.5f, 0}, {0.5f, 1}},  // vertical stretch
      {{0, 1}, {1, 1}},       {{0, 0.5f}, {1, 0.5f}},
      {{0, 0}, {1, 0}},  // horizontal stretch
      {{0, 0}, {1, 1}},  // stretch all
  };
  int i = static_cast<int>(allign);
  if (i < 0 || i > 16) return;
  source->SetAnchorMin(table[i].min);
  source->SetAnchorMax(table[i].max);
}

void RectTransformExtensions::SetPivot(RectTransform* source, PivotPresets preset) {
  // Nine rows in the numeric order of PivotPresets, top row first.
  static const Vec2 table[] = {{0, 1},    {0.5f, 1}, {1, 1},    {0, 0.5f}, {0.5f, 0.5f},
                               {1, 0.5f}, {0, 0},    {0.5f, 0}, {1, 0}};
  int i = static_cast<int>(preset);
  if (!source || i < 0 || i > 8) return;
  source->SetPivot(table[i]);
}

void RectTransformExtensions::SetLeft(RectTransform* rt, float left) {
  if (rt) rt->SetOffsetMin({left, rt->OffsetMin().y});
}
void RectTransformExtensions::SetRight(RectTransform* rt, float right) {
  // The max offset grows to the right and upwards, out of the box, so an inward margin is stored
  // negated: 10 becomes x = -10. Left and bottom margins already point inwards and keep their
  // sign.
  if (rt) rt->SetOffsetMax({-right, rt->OffsetMax().y});
}
void RectTransformExtensions::SetTop(RectTransform* rt, float top) {
  if (rt) rt->SetOffsetMax({rt->OffsetMax().x, -top});
}
void RectTransformExtensions::SetBottom(RectTransform* rt, float bottom) {
  if (rt) rt->SetOffsetMin({rt->OffsetMin().x, bottom});
}

}  // namespace Assets::Helpers
