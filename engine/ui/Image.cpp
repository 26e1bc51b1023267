/*
 * Works out where a picture lands inside its layout box and draws a sprite or flat quad there,
 * with DrawnRect supplying the rectangle that DrawGraphic fills.
 */
#include "engine/ui/Image.h"

#include "engine/ui/RectTransform.h"

namespace engine {

Rect Image::DrawnRect() const {
  RectTransform* rt = GetRectTransform();
  if (!rt) return {};
  Rect r = rt->OwnRect();
  if (!sprite || !preserveAspect) return r;
  Vec2 size = sprite->WorldSize();
  // Keeps zero sizes out of the ratio divisions below.
  if (size.x <= 0 || size.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  float spriteRatio = size.x / size.y;
  Vec2 pivot = rt->Pivot();
  // Box 200 by 100, square sprite, pivot 0.5: w is 100 and x moves from -100 to -50, centring it.
  if (r.width / r.height > spriteRatio) {
    float w = r.height * spriteRatio;
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  } else {
    float h = r.width / spriteRatio;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  }
  return r;
}

void Image::SetNativeSize() {
  RectTransform* rt = GetRectTransform();
  if (rt && sprite) rt->SetSize(sprite->WorldSize());
}

void Image::DrawGraphic(const RenderContext& context, const Affine2D& localToScreen) {
  Rect r = DrawnRect();
  if (r.width <= 0 || r.height <= 0) return;
  Color c = DrawColor();
  if (!sprite) {
    context.FillQuadScreen(r, localToScreen, c);
    return;
  }
  Vec2 size = sprite->WorldSize();
  if (size.x <= 0 || size.y <= 0) return;
  // The sprite's quad sits about its pivot; stretch it over the rect.
  float sx = r.width / size.x, sy = r.height / size.y;
  // Scales about the origin, then moves the sprite's pivot to the same fraction of the rect.
  Affine2D fit{sx, 0, 0, sy, r.x + sprite->pivot.x * r.width, r.y + sprite->pivot.y * r.height, 0};
  context.DrawSpriteScreen(*sprite, localToScreen * fit, c);
}

}  // namespace engine
