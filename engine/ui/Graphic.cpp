#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Awake() { RectTransform::Of(GetGameObject()); }

Color Graphic::DrawColor() const {
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

// Added on first use too, so a scene builder can lay out a graphic before it wakes.
RectTransform* Graphic::GetRectTransform() const { return RectTransform::Of(GetGameObject()); }

Canvas* Graphic::GetCanvas() const {
  if (!GetGameObject()) return nullptr;
  for (const Transform* t = GetTransform(); t; t = t->Parent())
    if (auto* c = t->GetGameObject()->GetComponent<Canvas>(); c && c->DrawsItself()) return c;
  return nullptr;
}

bool Graphic::Raycast(Vec2 screenPx) const {
  RectTransform* rt = GetRectTransform();
  if (!rt || !rt->ContainsScreenPoint(screenPx)) return false;
  // What a RectMask hides cannot be pressed either.
  SDL_Rect clip = RectMask::ClipFor(*GetGameObject(), true);
  if (clip.w < 0) return true;
  SDL_Point p{int(std::floor(screenPx.x)), int(std::floor(screenPx.y))};
  return SDL_PointInRect(&p, &clip);
}

}  // namespace engine
