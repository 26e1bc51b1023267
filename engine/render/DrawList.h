#pragma once
// A frame as a list of drawing items, each with the screen pixels it may touch and a hash of
// what it draws, so the Renderer finds where two frames differ and redraws only there; no
// component has to mark what it changed. Items hold what they draw for their own frame only;
// the next frame compares with a DrawTrace, which holds no texture.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/Render.h"

namespace engine {

struct DrawItem {
  enum class Kind : uint8_t { Sprite, Quad, Geometry };
  Kind kind = Kind::Quad;
  uint64_t drawer = 0;
  uint32_t index = 0;  // the drawer's nth item this frame
  uint64_t hash = 0;   // everything that decides its pixels but the texture's content
  const Texture* texture = nullptr;
  uint64_t textureVersion = 0;
  SDL_Rect bounds{0, 0, 0, 0};  // screen pixels it may touch, its clip applied
  SDL_Rect clip{0, 0, -1, -1};  // w < 0: none
  // What it draws.
  Sprite sprite;
  Affine2D screen;
  Color color;
  Rect local;
  std::vector<SDL_Vertex> vertices;
};

struct DrawTrace {
  uint64_t drawer = 0;
  uint32_t index = 0;
  uint64_t hash = 0;
  const Texture* texture = nullptr;
  uint64_t textureVersion = 0;
  SDL_Rect bounds{0, 0, 0, 0};
};

namespace DrawList {
// Fills in hash and bounds (screen of this size) of an item whose payload is set.
void Finish(DrawItem& item, int screenW, int screenH);
std::vector<DrawTrace> TraceOf(const std::vector<DrawItem>& items);
// Screen rectangles outside which `now` draws exactly what `before` drew: the bounds of items
// that changed, appeared, vanished or moved in the stacking order, and of changed texels.
std::vector<SDL_Rect> ChangedRects(const std::vector<DrawTrace>& before, const std::vector<DrawItem>& now);
// The screen pixels a sprite item's changed texels (a rectangle of its texture) may reach.
SDL_Rect TexelsOnScreen(const DrawItem& spriteItem, const SDL_Rect& texels);
// Fewer, larger rectangles covering the same pixels (one full-screen rect when most of it).
std::vector<SDL_Rect> Merge(std::vector<SDL_Rect> rects, int screenW, int screenH);
}  // namespace DrawList

}  // namespace engine
