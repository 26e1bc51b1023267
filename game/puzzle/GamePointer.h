#pragma once
// The pointer the games' per-frame readings follow: the first finger while fingers are down,
// else the mouse's main button as pointer -1 (the EventSystem's id for it) with the phases of
// a touch: pressed this frame Began, released Ended, held Moved or Stationary. So whatever a
// tap does in a game, a click does too. Reads Input only; holds nothing.
#include <optional>

#include "engine/input/Input.h"

class GamePointer {
 public:
  static constexpr int kMouse = -1;
  // Empty when no finger is down and the mouse button is neither held nor let go this frame.
  static std::optional<engine::Touch> First();
};
