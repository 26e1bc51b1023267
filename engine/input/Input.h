#pragma once
// Touches and the mouse pointer as the current frame sees them. The app's event pump (or an
// input script) feeds SDL events in; game code reads touches and the pointer. Screen points
// are window pixels, origin top-left. Mouse events that SDL makes up from touches are dropped
// by the pump, so a finger never counts twice. Beside that per-frame view, every position
// reported since the previous frame is kept per finger and for the mouse, in order, with its
// time, so a stroke can pass through each of them.
#include <optional>
#include <vector>

#include "engine/base/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;       // window pixels
  Vec2 deltaPosition;  // since the previous frame
};

// One reported position of a finger or of the mouse. Began and Ended are a finger going down
// and up, or a mouse button (`button`) being pressed and released; Moved is any motion.
struct PointerSample {
  TouchPhase phase = TouchPhase::Moved;
  Vec2 position;    // window pixels
  double time = 0;  // seconds: the pump's on Time::RealtimeSinceStartup, a script's on its own
  int button = 0;   // mouse only
};

class Input {
 public:
  // Touches of this frame, the first touch (oldest finger) first.
  static int TouchCount();
  static Touch GetTouch(int index);
  static const std::vector<Touch>& Touches();

  // Every position this frame's touch of `fingerId` went through since the previous frame,
  // oldest first; its last one is the touch's position. Empty for a finger not in Touches().
  static const std::vector<PointerSample>& TouchSamples(int fingerId);
  // The mouse's motion, presses and releases applied this frame, oldest first. Moves that
  // came after a release are here too (the button is up by then), so a stroke ends at the
  // release sample, not at MousePosition().
  static const std::vector<PointerSample>& MouseSamples();

  // The pointer: the mouse, or the first finger when fingers are down.
  static Vec2 MousePosition();
  static bool GetMouseButton(int button = 0);      // held
  static bool GetMouseButtonDown(int button = 0);  // pressed this frame
  static bool GetMouseButtonUp(int button = 0);    // released this frame
  static bool GetKeyDown(int sdlKeycode);          // pressed this frame

  // Feeding, from the event pump or a script. Events fed before a frame show in that frame.
  // `time` is when it happened; without one, the moment it is fed.
  using When = std::optional<double>;
  static void FingerDown(int fingerId, Vec2 position, When time = {});
  static void FingerMove(int fingerId, Vec2 position, When time = {});
  static void FingerUp(int fingerId, Vec2 position, bool canceled = false, When time = {});
  static void MouseDown(Vec2 position, int button = 0, When time = {});
  static void MouseMove(Vec2 position, When time = {});
  static void MouseUp(Vec2 position, int button = 0, When time = {});
  static void KeyDown(int sdlKeycode);
  // Turns what was fed since the last call into this frame's state. Called once a frame,
  // first thing (the World's Input phase).
  static void BeginFrame();
  static void Reset();
};

}  // namespace engine
