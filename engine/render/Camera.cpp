/*
 * Keeps a list of live cameras and converts between world units and screen pixels. WorldToScreen
 * applies the matrix and ScreenToWorld inverts it, while VisibleWorldRect works separately from
 * the same scale and eye, so a change to the mapping must reach both.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> all;
  return all;
}
}  // namespace

Camera::Camera() { Cameras().push_back(this); }

Camera::~Camera() { std::erase(Cameras(), this); }

Camera* Camera::Main() {
  for (Camera* c : Cameras())
    if (c->IsActiveAndEnabled()) return c;
  return nullptr;
}

float Camera::PixelsPerUnit(int screenW, int screenH) const {
  // Falls back to 1, not 0: VisibleWorldRect divides by the scale and ScreenToWorld inverts a
  // matrix built on it.
  if (referenceWidth <= 0 || referenceHeight <= 0 || screenW <= 0 || screenH <= 0) return 1;
  return std::min(float(screenW) / referenceWidth, float(screenH) / referenceHeight);
}

Affine2D Camera::WorldToScreenMatrix(int screenW, int screenH) const {
  float ppu = PixelsPerUnit(screenW, screenH);
  Vec3 eye = GetGameObject() ? GetTransform()->Position() : Vec3{};
  // Puts the eye at the screen's centre. At 2208 x 1242 with the eye at (100, 50) the offsets are
  // 1004 and 671, so world (100, 50) lands on (1104, 621).
  return {ppu, 0, 0, -ppu, float(screenW) * 0.5f - eye.x * ppu, float(screenH) * 0.5f + eye.y * ppu, 0};
}

void Camera::ScreenSize(int& w, int& h) {
  Renderer* r = Renderer::Current();
  // Each size is a question to the window system: ask once.
  const int rw = r && r->Ok() ? r->Width() : 0;
  const int rh = rw > 0 ? r->Height() : 0;
  if (rw > 0 && rh > 0) {
    w = rw;
    h = rh;
  } else {
    w = 2208;
    h = 1242;
  }
}

Vec3 Camera::ScreenToWorld(Vec2 screenPx) const {
  int w, h;
  ScreenSize(w, h);
  Vec3 p = WorldToScreenMatrix(w, h).Inverse().Apply(Vec3(screenPx));
  return {p.x, p.y, 0};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
  int w, h;
  ScreenSize(w, h);
  return WorldToScreenMatrix(w, h).Apply(world).XY();
}

Rect Camera::VisibleWorldRect() const {
  int w, h;
  ScreenSize(w, h);
  float ppu = PixelsPerUnit(w, h);
  Vec3 eye = GetGameObject() ? GetTransform()->Position() : Vec3{};
  float vw = float(w) / ppu, vh = float(h) / ppu;
  return {eye.x - vw / 2, eye.y - vh / 2, vw, vh};
}

}  // namespace engine
