/*
 * Draws a sprite as a quad about its pivot and can fetch that sprite on demand. With a loader set,
 * Draw first tests the quad's world bounds against the screen, then loads or lets go, then draws.
 * The bounds come from LocalRect, which uses the size given to LoadWhileOnScreen while no sprite
 * is held, so the test works before anything is loaded.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Mirroring happens about the pivot, in the sprite's local space.
Affine2D WithFlip(const Affine2D& m, bool flipX, bool flipY) {
  if (!flipX && !flipY) return m;
  // Multiplied on the right, so the mirror acts on local points before m moves them.
  return m * Affine2D{flipX ? -1.0f : 1.0f, 0, 0, flipY ? -1.0f : 1.0f, 0, 0, 0};
}
}  // namespace

Rect SpriteRenderer::LocalRect() const {
  if (!sprite) return load_ ? loadRect_ : Rect{};
  Vec2 size = sprite->WorldSize();
  // A 2 by 4 sprite with pivot (0.5, 0.5) gives {-1, -2, 2, 4}.
  return {-sprite->pivot.x * size.x, -sprite->pivot.y * size.y, size.x, size.y};
}

Rect SpriteRenderer::WorldBounds() const {
  Affine2D m = GetGameObject() ? GetTransform()->LocalToWorld() : Affine2D{};
  m = WithFlip(m, flipX, flipY);
  Rect local = LocalRect();
  Vec2 corners[4] = {
      {local.x, local.y}, {local.XMax(), local.y}, {local.XMax(), local.YMax()}, {local.x, local.YMax()}};
  // Seeded from a real corner; starting at zero would stretch the bounds to the origin.
  Vec2 lo = m.Apply(Vec3(corners[0])).XY(), hi = lo;
  for (Vec2 c : corners) {
    Vec2 p = m.Apply(Vec3(c)).XY();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void SpriteRenderer::LoadWhileOnScreen(std::function<std::shared_ptr<Sprite>()> load, Vec2 worldSize, Vec2 pivot) {
  load_ = std::move(load);
  loadRect_ = {-pivot.x * worldSize.x, -pivot.y * worldSize.y, worldSize.x, worldSize.y};
}

bool SpriteRenderer::OnScreen(const RenderContext& context) const {
  Rect world = WorldBounds();
  Vec2 a = context.WorldToScreen({world.x, world.y, 0}), b = context.WorldToScreen({world.XMax(), world.YMax(), 0});
  // A pixel to spare: a quad's filtered edge reaches half a texel beyond it.
  return std::max(a.x, b.x) > -1 && std::min(a.x, b.x) < float(context.screenWidth + 1) && std::max(a.y, b.y) > -1 &&
         std::min(a.y, b.y) < float(context.screenHeight + 1);
}

void SpriteRenderer::Draw(const RenderContext& context) {
  if (load_ && GetGameObject()) {
    if (!OnScreen(context)) {
      if (sprite) {
        // Held here so the texture outlives the reset and can be handed to Unload.
        std::shared_ptr<Texture> texture = sprite->texture;
        sprite.reset();
        if (Renderer* r = Renderer::Current()) r->Unload(std::move(texture));
      }
      return;
    }
    // A loader that returns null is asked again on the next on-screen Draw.
    if (!sprite) sprite = load_();
  }
  if (!sprite || !GetGameObject()) return;
  Color c{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
  context.DrawSprite(*sprite, WithFlip(GetTransform()->LocalToWorld(), flipX, flipY), c);
}

}  // namespace engine
