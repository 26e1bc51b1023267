#pragma once
// A rectangular clip for UI: what this object and its descendants draw (UI graphics, sprites,
// particles) shows only inside a box on screen, the way a scroll view masks its content: its
// own RectTransform's box, or that of `area` (a scroll view's content masked by the view that
// stays still). Masks nest by intersection. Owned by its GameObject; holds `area` weakly.
#include <SDL.h>

#include <cstdint>

#include "engine/base/Math.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class RectTransform;

class RectMask : public Behaviour {
 public:
  RectMask();
  ~RectMask() override;

  // Kept clear on each side, in the box's own units (x left and right, y top and bottom):
  // the inside of a frame drawn on the box.
  Vec2 padding{0, 0};
  // The box that clips; this object's own when unset or gone.
  Ref<RectTransform> area;

  // The box on screen in whole pixels (covering every pixel it touches); empty without a
  // RectTransform under a canvas.
  SDL_Rect ScreenClip() const;
  // The intersection of every enabled mask on the object and its ancestors; w < 0 when none.
  // Boxes are measured once a frame: the Renderer calls NewFrame before it asks.
  // measureNow skips that (input, which comes before the frame is drawn).
  static SDL_Rect ClipFor(const GameObject& object, bool measureNow = false);
  static void NewFrame();

 private:
  mutable SDL_Rect cached_{0, 0, 0, 0};
  mutable uint64_t cachedFrame_ = 0;
};

}  // namespace engine
