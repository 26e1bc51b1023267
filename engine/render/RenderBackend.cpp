/*
 * Gives back-ends their common parts: tying textures to the back-end's life, replaying recorded
 * items and working out quad corners. DrawArea clears a rectangle and passes each item that
 * touches it to Execute, which narrows the clip and calls the matching primitive of the derived
 * class. Wrap hands a texture this back-end's address and life_, and ImageOf later has the texture
 * check them.
 */
#include "engine/render/RenderBackend.h"

#include "engine/core/Picture.h"
#include "engine/render/DrawList.h"

namespace engine {

RenderBackend::RenderBackend() : life_(std::make_shared<const RenderBackend*>(this)) {}

RenderBackend::~RenderBackend() = default;

std::shared_ptr<Texture> RenderBackend::Wrap(int width, int height, std::unique_ptr<TextureImage> image) const {
  return std::make_shared<Texture>(width, height, std::move(image), this, life_);
}

TextureImage* RenderBackend::ImageOf(const Texture* texture) const {
  return texture ? texture->ImageFor(this) : nullptr;
}

std::shared_ptr<Texture> RenderBackend::CreateTexture(std::shared_ptr<const Picture> picture) {
  return picture ? CreateTexture(*picture) : nullptr;
}

std::shared_ptr<Texture> RenderBackend::AdoptTexture(std::shared_ptr<Picture> picture) {
  return picture ? CreateTexture(*picture) : nullptr;
}

void RenderBackend::Execute(const DrawItem& item, const SDL_Rect& area) {
  SDL_Rect within = area;
  // A clip that misses the area draws nothing; a negative clip width leaves the whole area open.
  if (item.clip.w >= 0 && !SDL_IntersectRect(&area, &item.clip, &within)) return;
  switch (item.kind) {
    case DrawItem::Kind::Sprite:
      if (item.sprite.texture) DrawSprite(item.sprite, item.screen, item.color, &within);
      break;
    case DrawItem::Kind::Quad:
      FillQuad(item.local, item.screen, item.color, &within);
      break;
    case DrawItem::Kind::Geometry:
      DrawGeometry(item.texture, item.vertices, &within);
      break;
  }
}

void RenderBackend::DrawArea(const std::vector<DrawItem>& items, const SDL_Rect& area, SDL_Color background) {
  Clear(area, background);
  // Items blend in list order, a later one over an earlier one, so the order must be kept.
  for (const DrawItem& item : items)
    if (SDL_HasIntersection(&item.bounds, &area)) Execute(item, area);
}

bool RenderBackend::DrawLayer(Texture&, const SDL_Rect&, const SDL_Rect&, const std::vector<LayerPart>&,
                              const SDL_Rect*) {
  return false;
}

namespace Shapes {

namespace {
// Adding 0.5 before the cut to a whole number rounds to the nearest byte: 0.5 becomes 128.
Uint8 ToByte(float v) { return Uint8(Clamp01(v) * 255.0f + 0.5f); }
}  // namespace

SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// A 200x100 rect at 100 pixels per unit with pivot (0.5, 0) is 2x1 units, so x runs from -1 to 1
// and y from 0 to 1 before the matrix is applied.
SpriteCorners CornersOf(const Sprite& sprite, const Affine2D& screen) {
  Vec2 size = sprite.WorldSize();
  float x0 = -sprite.pivot.x * size.x, x1 = x0 + size.x;
  float y0 = -sprite.pivot.y * size.y, y1 = y0 + size.y;
  auto screenOf = [&](float x, float y) { return screen.Apply({x, y, 0}); };
  return {screenOf(x0, y0), screenOf(x1, y0), screenOf(x1, y1), screenOf(x0, y1)};
}

void QuadCorners(const Rect& local, const Affine2D& screen, SDL_Color c, SDL_Vertex v[4]) {
  auto corner = [&](float x, float y) {
    Vec3 p = screen.Apply({x, y, 0});
    return SDL_Vertex{{p.x, p.y}, c, {0, 0}};
  };
  v[0] = corner(local.x, local.YMax()), v[1] = corner(local.XMax(), local.YMax());
  v[2] = corner(local.XMax(), local.y), v[3] = corner(local.x, local.y);
}

}  // namespace Shapes

}  // namespace engine
