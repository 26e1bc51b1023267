#pragma once
// Turns touches and the mouse into strokes on the painting canvas, from the object named
// "ScreenCameraAndInput": a stroke per finger, the mouse only while no finger is down, no
// presses that begin over UI. A stroke passes through every position reported since the
// previous frame and ends at its release. Switched off (modal panels do), it ends its
// strokes. Keeps a weak handle to its canvas, found by the name "PaintingCanvas" when not given.
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"

namespace paintkit {

class PaintingCanvas;

class CanvasInput : public engine::Behaviour {
 public:
  engine::Ref<PaintingCanvas> canvas;
  bool useMouse = true;

  // Screen pixels (origin top-left) to the world, through the main camera.
  static engine::Vec2 ScreenToWorld(engine::Vec2 screen);
  int ActiveStrokes() const { return int(fingers_.size()) + (mouseStroke_ != 0); }

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  PaintingCanvas* Target();
  void EndAll();
  static void Follow(PaintingCanvas& target, int& stroke, const std::vector<engine::PointerSample>& samples,
                     const std::function<bool()>& mayBegin);

  std::map<int, int> fingers_;  // finger id -> stroke
  std::set<int> ignored_;       // fingers that began over UI
  int mouseStroke_ = 0;
};

}  // namespace paintkit
