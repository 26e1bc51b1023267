#pragma once
// Touches and the mouse pointer as the current frame sees them. The app's event pump (or an
// input script) feeds SDL events in; game code reads touches and the pointer. Screen points
// are window pixels, origin top-left. Mouse events that SDL makes up from touches are dropped
// by the pump, so a finger never counts twice.
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;       // window pixels
  Vec2 deltaPosition;  // since the previous frame
};

class Input {
 public:
  // Touches of this frame, the first touch (oldest finger) first.
  static int TouchCount();
  static Touch GetTouch(int index);
  static const std::vector<Touch>& Touches();

  // The pointer: the mouse, or the first finger when fingers are down.
  static Vec2 MousePosition();
  static bool GetMouseButton(int button = 0);      // held
  static bool GetMouseButtonDown(int button = 0);  // pressed this frame
  static bool GetMouseButtonUp(int button = 0);    // released this frame
  static bool GetKeyDown(int sdlKeycode);          // pressed this frame

  // Feeding, from the event pump or a script. Events fed before a frame show in that frame.
  static void FingerDown(int fingerId, Vec2 position);
  static void FingerMove(int fingerId, Vec2 position);
  static void FingerUp(int fingerId, Vec2 position, bool canceled = false);
  static void MouseDown(Vec2 position, int button = 0);
  static void MouseMove(Vec2 position);
  static void MouseUp(Vec2 position, int button = 0);
  static void KeyDown(int sdlKeycode);
  // Turns what was fed since the last call into this frame's state. Called once a frame,
  // first thing (the World's Input phase).
  static void BeginFrame();
  static void Reset();
};

}  // namespace engine
