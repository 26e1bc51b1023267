#pragma once
// A rectangular clip for UI: what this object and its descendants draw (UI graphics, sprites,
// particles) shows only inside its RectTransform's box on screen, the way a scroll view masks
// its content. Masks nest by intersection. Owned by its GameObject; points at nothing.
#include <SDL.h>

#include "engine/Component.h"

namespace engine {

class RectMask : public Behaviour {
 public:
  RectMask();
  ~RectMask() override;

  // The box on screen in whole pixels (covering every pixel it touches); empty without a
  // RectTransform under a canvas.
  SDL_Rect ScreenClip() const;
  // The intersection of every enabled mask on the object and its ancestors; w < 0 when none.
  static SDL_Rect ClipFor(const GameObject& object);
};

}  // namespace engine
