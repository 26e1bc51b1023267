#pragma once
// The engine's own rasteriser for software targets: convex polygons (sprites, quads,
// particle and text triangles) filled into a 32-bit surface from premultiplied textures.
// A polygon is done in two steps, as a paint engine does a dab: coverage (which pixels of a
// row the polygon owns) and then a blend kernel over that run of pixels.
#include <SDL.h>

#include <cstdint>

#include "engine/simd/Div255.h"

namespace engine::Raster {

// Bit positions of the channels in a 32-bit pixel of the target surface. Alpha (or the
// unused byte) is always the top one, which the blending relies on.
constexpr int kAlphaShift = 24;
struct Lanes {
  int r = 0, g = 8, b = 16, a = 24;
  bool operator==(const Lanes&) const = default;
};

// Channels times alpha rounded down, as the SSE2 premultiply of whole rows does.
inline uint32_t Premultiplied(const uint8_t* rgba, const Lanes& l) {
  using simd::Div255Floor;
  uint32_t a = rgba[3];
  return Div255Floor(rgba[0] * a) << l.r | Div255Floor(rgba[1] * a) << l.g | Div255Floor(rgba[2] * a) << l.b | a << l.a;
}

// Premultiplied texels in the target's lanes, w * h, rows packed; optionally also the same
// texels with the edges repeated one texel outwards, (w + 2) * (h + 2), rows packed.
struct Image {
  int w = 0, h = 0;
  const uint32_t* px = nullptr;
  const uint32_t* padded = nullptr;
};

// Pixels drawn on: the screen rectangle `area` held at `pixels`, `pitch` bytes a row. A
// target for part of the screen (a cached layer) samples exactly as the whole screen does.
struct Target {
  uint8_t* pixels = nullptr;
  int pitch = 0;
  SDL_Rect area{0, 0, 0, 0};
  Lanes lanes;
  uint32_t* Row(int screenRow) const {
    return reinterpret_cast<uint32_t*>(pixels + size_t(screenRow - area.y) * pitch) - area.x;
  }
};

// Texels the sampler may read (a sprite's rectangle of its texture), inclusive.
struct TexelBox {
  int x0, y0, x1, y1;
};

struct Vertex {
  float x, y;  // screen pixels
  float u, v;  // texels
  SDL_Color color;
};

// Fills a convex polygon (3 or 4 vertices) whose attributes are affine over it, within clip
// (screen pixels inside target.area), untextured when image is null. Pixels whose centres
// lie on an edge belong to one side only, so polygons sharing an edge never blend a pixel
// twice nor leave a gap.
void FillPolygon(const Target& target, const SDL_Rect& clip, const Vertex* v, int n, const Image* image, TexelBox box);

// The premultiplied pixel of a plain color.
uint32_t Solid(SDL_Color c, const Lanes& l);

}  // namespace engine::Raster
