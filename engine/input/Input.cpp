#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

constexpr int kMouseButtons = 8;
// Where an event comes from: a finger (by its id), the mouse or the keyboard. Outside the
// range of finger ids, so no finger is ever mistaken for the mouse.
using Source = int64_t;
constexpr Source kMouseSource = INT64_MIN;
constexpr Source kKeySource = INT64_MIN + 1;

enum class EventKind { FingerDown, FingerMove, FingerUp, FingerCancel, MouseDown, MouseMove, MouseUp, Key };

struct PendingEvent {
  EventKind kind;
  int id = 0;  // finger id, mouse button or key code
  Vec2 position;
  double time = 0;
};

struct FingerState {
  Touch touch;
  Vec2 lastFramePosition;              // where it was when the previous frame began
  std::vector<PointerSample> samples;  // applied this frame
};

struct State {
  std::vector<PendingEvent> queue;
  std::vector<FingerState> fingers;  // the oldest first
  std::vector<Touch> touches;        // this frame's view of fingers
  std::array<bool, kMouseButtons> held{}, down{}, up{};
  std::set<int> keysDown;
  std::vector<PointerSample> mouseSamples;  // applied this frame
  Vec2 mouse;
  Vec2 pointer;
  bool mouseEventThisFrame = false;
};

State& S() {
  static State state;
  return state;
}

FingerState* FindFinger(int id) {
  for (auto& f : S().fingers)
    if (f.touch.fingerId == id) return &f;
  return nullptr;
}

bool Ending(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

Source SourceOf(const PendingEvent& e) {
  switch (e.kind) {
    case EventKind::FingerDown:
    case EventKind::FingerMove:
    case EventKind::FingerUp:
    case EventKind::FingerCancel:
      return e.id;
    case EventKind::MouseDown:
    case EventKind::MouseMove:
    case EventKind::MouseUp:
      return kMouseSource;
    case EventKind::Key:
      break;
  }
  return kKeySource;
}

bool ValidButton(int button) { return button >= 0 && button < kMouseButtons; }

bool ApplyOne(const PendingEvent& e);

// Applies one event to this frame. False when it has to wait for the next frame: a press and
// its release never land in the same frame, so readers always see both.
bool Apply(const PendingEvent& e) {
  State& s = S();
  bool applied = ApplyOne(e);
  if (applied && SourceOf(e) == kMouseSource) s.mouseEventThisFrame = true;
  return applied;
}

void Sample(std::vector<PointerSample>& to, const PendingEvent& e, TouchPhase phase, int button = 0) {
  to.push_back({phase, e.position, e.time, button});
}

bool ApplyOne(const PendingEvent& e) {
  State& s = S();
  switch (e.kind) {
    case EventKind::FingerDown: {
      FingerState* f = FindFinger(e.id);
      if (f && Ending(f->touch.phase)) return false;  // lifted this frame; the new press is next frame's
      if (f) {
        // A second down without an up: treat it as a move rather than a new finger.
        f->touch.position = e.position;
        if (f->touch.phase != TouchPhase::Began) f->touch.phase = TouchPhase::Moved;
        Sample(f->samples, e, TouchPhase::Moved);
        return true;
      }
      FingerState added;
      added.touch.fingerId = e.id;
      added.touch.phase = TouchPhase::Began;
      added.touch.position = e.position;
      added.lastFramePosition = e.position;
      Sample(added.samples, e, TouchPhase::Began);
      s.fingers.push_back(std::move(added));
      return true;
    }
    case EventKind::FingerMove: {
      FingerState* f = FindFinger(e.id);
      if (!f) return true;  // a move for a finger we never saw go down
      if (Ending(f->touch.phase)) return false;
      f->touch.position = e.position;
      if (f->touch.phase != TouchPhase::Began) f->touch.phase = TouchPhase::Moved;
      Sample(f->samples, e, TouchPhase::Moved);
      return true;
    }
    case EventKind::FingerUp:
    case EventKind::FingerCancel: {
      FingerState* f = FindFinger(e.id);
      if (!f) return true;
      if (f->touch.phase == TouchPhase::Began || Ending(f->touch.phase)) return false;
      f->touch.position = e.position;
      f->touch.phase = e.kind == EventKind::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled;
      Sample(f->samples, e, f->touch.phase);
      return true;
    }
    case EventKind::MouseDown:
      if (!ValidButton(e.id)) return true;
      if (s.up[e.id]) return false;
      s.mouse = e.position;
      if (!s.held[e.id]) {
        s.held[e.id] = true;
        s.down[e.id] = true;
        Sample(s.mouseSamples, e, TouchPhase::Began, e.id);
      } else {
        Sample(s.mouseSamples, e, TouchPhase::Moved);
      }
      return true;
    case EventKind::MouseMove:
      s.mouse = e.position;
      Sample(s.mouseSamples, e, TouchPhase::Moved);
      return true;
    case EventKind::MouseUp:
      if (!ValidButton(e.id)) return true;
      if (s.down[e.id]) return false;
      s.mouse = e.position;
      if (s.held[e.id]) {
        s.held[e.id] = false;
        s.up[e.id] = true;
        Sample(s.mouseSamples, e, TouchPhase::Ended, e.id);
      } else {
        Sample(s.mouseSamples, e, TouchPhase::Moved);
      }
      return true;
    case EventKind::Key:
      s.keysDown.insert(e.id);
      return true;
  }
  return true;
}

void Push(EventKind kind, int id, Vec2 position, Input::When time) {
  S().queue.push_back({kind, id, position, time ? *time : Time::RealtimeSinceStartup()});
}

}  // namespace

int Input::TouchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  const auto& t = S().touches;
  if (index < 0 || index >= static_cast<int>(t.size())) {
    Log::Warning("Input::GetTouch(" + std::to_string(index) + ") with " + std::to_string(t.size()) + " touches");
    return Touch{};
  }
  return t[index];
}

const std::vector<Touch>& Input::Touches() { return S().touches; }

const std::vector<PointerSample>& Input::TouchSamples(int fingerId) {
  static const std::vector<PointerSample> kNone;
  const FingerState* f = FindFinger(fingerId);
  return f ? f->samples : kNone;
}

const std::vector<PointerSample>& Input::MouseSamples() { return S().mouseSamples; }

Vec2 Input::MousePosition() { return S().pointer; }

bool Input::GetMouseButton(int button) { return ValidButton(button) && S().held[button]; }
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && S().down[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && S().up[button]; }
bool Input::GetKeyDown(int sdlKeycode) { return S().keysDown.count(sdlKeycode) != 0; }

void Input::FingerDown(int fingerId, Vec2 position, When time) {
  Push(EventKind::FingerDown, fingerId, position, time);
}
void Input::FingerMove(int fingerId, Vec2 position, When time) {
  Push(EventKind::FingerMove, fingerId, position, time);
}
void Input::FingerUp(int fingerId, Vec2 position, bool canceled, When time) {
  Push(canceled ? EventKind::FingerCancel : EventKind::FingerUp, fingerId, position, time);
}
void Input::MouseDown(Vec2 position, int button, When time) { Push(EventKind::MouseDown, button, position, time); }
void Input::MouseMove(Vec2 position, When time) { Push(EventKind::MouseMove, 0, position, time); }
void Input::MouseUp(Vec2 position, int button, When time) { Push(EventKind::MouseUp, button, position, time); }
void Input::KeyDown(int sdlKeycode) { Push(EventKind::Key, sdlKeycode, {}, {}); }

void Input::BeginFrame() {
  State& s = S();
  // What ended last frame is gone; the rest stands still until an event says otherwise.
  std::erase_if(s.fingers, [](const FingerState& f) { return Ending(f.touch.phase); });
  for (auto& f : s.fingers) {
    f.lastFramePosition = f.touch.position;
    f.touch.phase = TouchPhase::Stationary;
    f.samples.clear();
  }
  s.mouseSamples.clear();
  s.down.fill(false);
  s.up.fill(false);
  s.keysDown.clear();
  s.mouseEventThisFrame = false;

  // Once one event of a finger (or of the mouse) waits, the later ones of that source wait
  // with it so their order holds.
  std::vector<PendingEvent> queue;
  queue.swap(s.queue);
  std::vector<PendingEvent> deferred;
  std::set<Source> waiting;
  for (const auto& e : queue) {
    Source source = SourceOf(e);
    if (waiting.count(source) || !Apply(e)) {
      waiting.insert(source);
      deferred.push_back(e);
    }
  }
  // Events fed while we were applying (none today) stay behind the deferred ones.
  deferred.insert(deferred.end(), s.queue.begin(), s.queue.end());
  s.queue.swap(deferred);

  s.touches.clear();
  for (auto& f : s.fingers) {
    f.touch.deltaPosition = f.touch.position - f.lastFramePosition;
    if (f.touch.phase == TouchPhase::Began) f.touch.deltaPosition = {};
    s.touches.push_back(f.touch);
  }
  if (!s.touches.empty())
    s.pointer = s.touches.front().position;
  else if (s.mouseEventThisFrame)
    s.pointer = s.mouse;
}

void Input::Reset() { S() = State{}; }

}  // namespace engine
