#pragma once
// Turns touches and the mouse into strokes on the painting canvas. Lives on the object named
// "ScreenCameraAndInput": every finger draws its own stroke (several at once), the mouse
// draws only while no finger is down, presses that begin over UI are ignored, and
// disabling the object (modal panels do) ends the strokes and makes the canvas inert.
// Keeps a weak handle to its canvas, found by the name "PaintingCanvas" when not given.
#include <map>
#include <set>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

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

  std::map<int, int> fingers_;  // finger id -> stroke
  std::set<int> ignored_;       // fingers that began over UI
  int mouseStroke_ = 0;
};

}  // namespace paintkit
