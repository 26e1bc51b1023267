#pragma once
// An orthographic 2D camera on a GameObject: its transform's x, y is the centre of the view,
// world y points up, and the scale is the "expand" match to a 2208 x 1242 reference canvas
// (wider or taller screens see more). The main camera is the first active, enabled one.
#include "engine/base/Math.h"
#include "engine/core/Component.h"

namespace engine {

class Camera : public Behaviour {
 public:
  Camera();
  ~Camera() override;

  // The first active, enabled camera in creation order, or null.
  static Camera* Main();

  float referenceWidth = 2208, referenceHeight = 1242;
  Color backgroundColor = Color::White();

  // Screen pixels per world unit: min(w / referenceWidth, h / referenceHeight).
  float PixelsPerUnit(int screenW, int screenH) const;
  // World (y up) to screen pixels (origin top-left, y down); the camera sits at the centre.
  Affine2D WorldToScreenMatrix(int screenW, int screenH) const;

  // These use the current Renderer's output size (2208 x 1242 without a Renderer).
  Vec3 ScreenToWorld(Vec2 screenPx) const;  // on the plane z = 0
  Vec2 WorldToScreen(Vec3 world) const;
  Rect VisibleWorldRect() const;

  // The output size the helpers above use.
  static void ScreenSize(int& w, int& h);
};

}  // namespace engine
