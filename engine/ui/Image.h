#pragma once
// A UI picture: a Sprite stretched over the RectTransform box (or fitted into it keeping its
// aspect), or a flat color quad when there is no sprite. The sprite is shared with the
// Renderer's texture cache.
#include <memory>

#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;  // null: a flat quad of the color
  bool preserveAspect = false;     // fit inside the box, aligned by the pivot

  // Sizes the box to the sprite's world size (canvas units at the reference resolution).
  void SetNativeSize();
  // Where the sprite (or quad) lands in the object's own space.
  Rect DrawnRect() const;

  void DrawGraphic(const RenderContext& context, const Affine2D& localToScreen) override;
};

}  // namespace engine
