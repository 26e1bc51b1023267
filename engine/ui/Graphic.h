#pragma once
// The base of drawn UI elements (Image, Text): a color, a raycast-target flag and a hit test
// against its RectTransform box on screen. Drawn by the Canvas above it, never on its own.
// Owned by its GameObject; it points at nothing it does not own (the canvas is looked up).
#include "engine/base/Math.h"
#include "engine/core/Component.h"
#include "engine/core/Tween.h"
#include "engine/render/Render.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Behaviour, public Colored {
 public:
  Color color = Color::White();
  // Takes part in pointer hit tests (a transparent image still blocks when set).
  bool raycastTarget = true;

  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }
  // A second multiplier a Button sets for its pressed and disabled looks, so the graphic's
  // own color (and tweens of it) stay untouched. White by default.
  Color Tint() const { return tint_; }
  void SetTint(Color tint) { tint_ = tint; }
  // color times tint, as drawn.
  Color DrawColor() const;

  // The object's RectTransform (added when missing).
  RectTransform* GetRectTransform() const;
  // The canvas that draws this graphic (the nearest one that draws itself), or null.
  Canvas* GetCanvas() const;
  // The screen point (window pixels) falls in the box. Ignores raycastTarget and activity:
  // the EventSystem checks those.
  virtual bool Raycast(Vec2 screenPx) const;

  // Called by the canvas; localToScreen maps this object's space (canvas units) to pixels.
  virtual void DrawGraphic(const RenderContext& context, const Affine2D& localToScreen) = 0;

 protected:
  void Awake() override;

 private:
  Color tint_ = Color::White();
};

}  // namespace engine
