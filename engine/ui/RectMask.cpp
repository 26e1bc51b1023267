#include "engine/ui/RectMask.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Live masks: few, so a renderable's ancestors are matched against them by address.
std::vector<const RectMask*>& Masks() {
  static std::vector<const RectMask*> masks;
  return masks;
}
// Starts above cachedFrame_'s 0, so a new mask is measured at its first query.
uint64_t gFrame = 1;
}  // namespace

RectMask::RectMask() {
  // From now on the renderer asks the masks what to clip.
  Renderer::SetClipSource({&RectMask::NewFrame, [](const GameObject& object) { return ClipFor(object); }});
  Masks().push_back(this);
}
RectMask::~RectMask() { std::erase(Masks(), this); }

void RectMask::NewFrame() { ++gFrame; }

SDL_Rect RectMask::ScreenClip() const {
  const RectTransform* rt = area              ? area.Get()
                            : GetGameObject() ? GetGameObject()->GetComponent<RectTransform>()
                                              : nullptr;
  const GameObject* go = rt ? rt->GetGameObject() : nullptr;
  const Canvas* canvas = go ? go->GetComponentInParent<Canvas>(true) : nullptr;
  if (!rt || !canvas) return {0, 0, 0, 0};
  Affine2D m = canvas->RootCanvas()->WorldToScreenMatrix();
  Vec3 world[4];
  rt->GetWorldCorners(world);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const Vec3& corner : world) {
    Vec2 p = m.Apply(corner).XY();
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // The box's units on screen, from its width (padding is in those units).
  float unit = rt->Size().x != 0 ? (x1 - x0) / std::fabs(rt->Size().x) : 0;
  x0 += padding.x * unit, x1 -= padding.x * unit, y0 += padding.y * unit, y1 -= padding.y * unit;
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return {0, 0, 0, 0};
  // Pixels whose centres lie inside the box, as the rasteriser fills them.
  auto px = [](float v) { return int(std::lround(std::clamp(v, -1e6f, 1e6f))); };
  return {px(x0), px(y0), std::max(px(x1) - px(x0), 0), std::max(px(y1) - px(y0), 0)};
}

SDL_Rect RectMask::ClipFor(const GameObject& object, bool measureNow) {
  SDL_Rect clip{0, 0, -1, -1};
  const auto& masks = Masks();
  if (masks.empty()) return clip;
  for (const Transform* t = object.GetTransform(); t; t = t->Parent())
    for (const RectMask* mask : masks) {
      if (mask->GetGameObject() != t->GetGameObject() || !mask->IsActiveAndEnabled()) continue;
      if (mask->cachedFrame_ != gFrame || measureNow) {
        mask->cached_ = mask->ScreenClip();
        mask->cachedFrame_ = gFrame;
      }
      if (clip.w < 0)
        clip = mask->cached_;
      else if (!SDL_IntersectRect(&clip, &mask->cached_, &clip))
        clip = {0, 0, 0, 0};
    }
  return clip;
}

}  // namespace engine
