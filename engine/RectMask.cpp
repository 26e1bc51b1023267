/*
 * Turns a UI box into a pixel rectangle and intersects those of an object and its ancestors into
 * one clip. ClipFor climbs the Transform chain and asks each enabled mask for its ScreenClip,
 * unless the count kept by constructor and destructor shows that no mask exists.
 */
#include "engine/RectMask.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/ObjectDump.h"
#include "engine/RectTransform.h"
#include "engine/Transform.h"

namespace engine {

namespace {
int gLiveMasks = 0;  // most frames have none: then nothing walks up the hierarchy
}

RectMask::RectMask() { ++gLiveMasks; }
RectMask::~RectMask() { --gLiveMasks; }

SDL_Rect RectMask::ScreenClip() const {
  auto rect = GetGameObject() && GetGameObject()->GetComponent<RectTransform>() ? ObjectDump::ScreenRectOf(*GetGameObject())
                                                                                 : std::nullopt;
  if (!rect || !std::isfinite(rect->x) || !std::isfinite(rect->y) || !std::isfinite(rect->w) || !std::isfinite(rect->h))
    return {0, 0, 0, 0};
  // Pixels whose centres lie inside the box, as the rasteriser fills them.
  int x0 = int(std::lround(rect->x)), y0 = int(std::lround(rect->y));
  // Rounds the far edge, not the size, so boxes that share an edge meet without gap or overlap: x
  // 0.4 and w 1.2 cover pixels 0 and 1.
  int x1 = int(std::lround(rect->x + rect->w)), y1 = int(std::lround(rect->y + rect->h));
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

SDL_Rect RectMask::ClipFor(const GameObject& object) {
  // A negative width means no mask so far; zero means everything is hidden.
  SDL_Rect clip{0, 0, -1, -1};
  if (gLiveMasks == 0) return clip;
  for (const Transform* t = object.GetTransform(); t; t = t->Parent()) {
    const GameObject* go = t->GetGameObject();
    const RectMask* mask = go ? go->GetComponent<RectMask>() : nullptr;
    if (!mask || !mask->IsActiveAndEnabled()) continue;
    SDL_Rect box = mask->ScreenClip();
    if (clip.w < 0) clip = box;
    else if (!SDL_IntersectRect(&clip, &box, &clip)) clip = {0, 0, 0, 0};
  }
  return clip;
}

}  // namespace engine
