#pragma once
// Draws one Sprite at its GameObject's transform, tinted by color and optionally mirrored.
// The sprite is shared (textures are cached by the Renderer); a null sprite draws nothing.
// Drawn only while enabled on an active object.
#include <functional>
#include <memory>

#include "engine/core/Tween.h"
#include "engine/render/Render.h"

namespace engine {

class SpriteRenderer : public Renderable, public Colored {
 public:
  std::shared_ptr<Sprite> sprite;
  Color color = Color::White();  // multiplies the sprite's pixels, alpha included
  bool flipX = false, flipY = false;

  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }
  // A second multiplier a Button above sets for its disabled look, so the sprite's own color
  // (and tweens of it) stay untouched. White by default.
  Color Tint() const { return tint_; }
  void SetTint(Color tint) { tint_ = tint; }

  // Axis-aligned bounds of the drawn quad in world units (empty at the position when there
  // is no sprite).
  Rect WorldBounds() const;
  // The quad in the sprite's local units, before the transform (pivot at the origin).
  Rect LocalRect() const;

  // Big art seen only now and then (the curtain between scenes): `load` gives the sprite
  // when its quad, worldSize around pivot, comes on screen; while the quad is off screen the
  // sprite and its texture are let go.
  void LoadWhileOnScreen(std::function<std::shared_ptr<Sprite>()> load, Vec2 worldSize, Vec2 pivot = {0.5f, 0.5f});

  void Draw(const RenderContext& context) override;

 private:
  bool OnScreen(const RenderContext& context) const;

  Color tint_ = Color::White();
  std::function<std::shared_ptr<Sprite>()> load_;
  Rect loadRect_;
};

}  // namespace engine
