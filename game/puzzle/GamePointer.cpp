/*
 * Reports the first touch or, when there is none, the left mouse button in the form of a touch, so
 * callers need one code path.
 */
#include "game/puzzle/GamePointer.h"

#include <algorithm>

using namespace engine;

std::optional<Touch> GamePointer::First() {
  if (Input::TouchCount() > 0) return Input::GetTouch(0);
  const bool pressed = Input::GetMouseButtonDown(0), released = Input::GetMouseButtonUp(0);
  if (!pressed && !released && !Input::GetMouseButton(0)) return std::nullopt;
  Touch t;
  t.fingerId = kMouse;
  // Where the EventSystem sees the mouse too, so both readings of one press agree.
  t.position = Input::MousePosition();
  const auto& samples = Input::MouseSamples();
  bool moved =
      std::any_of(samples.begin(), samples.end(), [](const PointerSample& s) { return s.phase == TouchPhase::Moved; });
  // A press comes before a release: a click that starts and ends within one frame reads as Began,
  // so a tap test still sees it.
  t.phase = pressed    ? TouchPhase::Began
            : released ? TouchPhase::Ended
            : moved    ? TouchPhase::Moved
                       : TouchPhase::Stationary;
  return t;
}
