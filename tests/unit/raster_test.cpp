// The polygon filler draws a texture given with its edges repeated outwards exactly as it
// draws the texture alone: over turns, scales, places between pixels, tints and clips.
// Polygons that share an edge lying on pixel centres cover those pixels once, not twice.
#include "engine/render/Raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Draws shapes with Raster::FillPolygon into plain pixel buffers and compares the results pixel by
// pixel. The first test makes a random texture and a copy with a one-texel border, then draws each
// placement over one background twice, with and without the copy, so a differing pixel can only
// come from the padded drawing. The second test uses no texture: two shapes go in turn into one
// white buffer, and the blended value left in a pixel tells how many coats it got. Fixed random
// seeds keep the inputs the same from run to run.
constexpr int kTexW = 24, kTexH = 17, kW = 160, kH = 120;

// About a quarter of the pixels are forced opaque. Each color channel is at most the alpha, as
// premultiplied pixels require: alpha 128 gives channels from 0 to 128, and alpha 0 gives 0
// without drawing a number.
uint32_t Premultiplied(std::mt19937& rng) {
  uint32_t a = rng() % 4 == 0 ? 255 : rng() & 0xFF;
  auto c = [&] { return a ? uint32_t(rng() % (a + 1)) : 0u; };
  return c() | c() << 8 | c() << 16 | a << 24;
}

struct Placement {
  const char* name;
  float cx, cy, degrees, scale;
  SDL_Color tint;
  int corners;  // 4: the texture's quad, 3: its lower-left half
};

TEST(Raster, PaddedTexturesDrawAsTheTextureAlone) {
  std::mt19937 rng(21);
  std::vector<uint32_t> texels(size_t(kTexW) * kTexH);
  for (uint32_t& t : texels) t = Premultiplied(rng);
  std::vector<uint32_t> padded(size_t(kTexW + 2) * (kTexH + 2));
  // The loops run one texel past each side, and clamping picks the nearest real texel. Rows are 26
  // wide: (-1, -1) goes to index 0 and repeats texel (0, 0), and x = 24 repeats column 23.
  for (int y = -1; y <= kTexH; ++y)
    for (int x = -1; x <= kTexW; ++x)
      padded[size_t(y + 1) * (kTexW + 2) + size_t(x + 1)] =
          texels[size_t(std::clamp(y, 0, kTexH - 1)) * kTexW + size_t(std::clamp(x, 0, kTexW - 1))];
  const Placement placements[] = {
      {"unturned", 40, 30, 0, 1, {255, 255, 255, 255}, 4},
      {"between pixels", 80.37f, 40.61f, 0, 1, {255, 255, 255, 255}, 4},
      {"turned a little", 60.2f, 70.9f, 7, 1, {255, 255, 255, 255}, 4},
      {"turned", 110.5f, 60.25f, 145, 1, {200, 90, 255, 255}, 4},
      {"quarter turn", 30.5f, 90.5f, 90, 1, {255, 255, 255, 128}, 4},
      {"shrunk", 130.1f, 25.7f, 33, 0.37f, {255, 255, 255, 255}, 4},
      {"enlarged", 85, 85, 270.5f, 2.6f, {255, 255, 255, 255}, 4},
      {"mirrored", 50.3f, 50.8f, 20, -1.4f, {40, 200, 120, 230}, 4},
      {"triangle", 120.4f, 95.2f, 61, 1.8f, {255, 255, 255, 255}, 3},
      {"over the border", 3.2f, 115.6f, 12, 1.5f, {255, 255, 255, 255}, 4},
  };
  const SDL_Rect clips[] = {{0, 0, kW, kH}, {37, 21, 61, 55}};
  for (const Placement& p : placements)
    for (const SDL_Rect& clip : clips) {
      SCOPED_TRACE(std::string(p.name) + (clip.w == kW ? "" : ", clipped"));
      // The scale is folded into the sine and cosine, so a negative one negates both and adds a
      // half turn.
      const float r = p.degrees * 3.14159265f / 180, c = std::cos(r) * p.scale, s = std::sin(r) * p.scale;
      // Turns a texture corner about the texture's middle (12, 8.5) and moves that middle to (cx,
      // cy). Unturned at (40, 30), corner (0, 0) lands on (28, 21.5). The unturned x and y stay
      // with the vertex as its texture coordinates.
      auto corner = [&](float x, float y) -> Raster::Vertex {
        float lx = x - kTexW / 2.0f, ly = y - kTexH / 2.0f;
        return {p.cx + c * lx - s * ly, p.cy + s * lx + c * ly, x, y, p.tint};
      };
      // The order matters when p.corners is 3: just (0, 17), (24, 17) and (24, 0) are then used.
      const Raster::Vertex quad[4] = {corner(0, kTexH), corner(kTexW, kTexH), corner(kTexW, 0), corner(0, 0)};
      std::vector<uint32_t> under(size_t(kW) * kH);
      for (uint32_t& px : under) px = rng() | 0xFF000000u;
      // Each call starts from its own copy of the background, so the two results differ only by
      // what was drawn.
      auto draw = [&](const uint32_t* withPadding) {
        std::vector<uint32_t> out = under;
        Raster::Target target{reinterpret_cast<uint8_t*>(out.data()), kW * 4, {0, 0, kW, kH}, {}};
        Raster::Image image{kTexW, kTexH, texels.data(), withPadding};
        Raster::FillPolygon(target, clip, quad, p.corners, &image, {0, 0, kTexW - 1, kTexH - 1});
        return out;
      };
      std::vector<uint32_t> alone = draw(nullptr);
      // Two drawings that both did nothing would compare equal, so the unclipped one must change
      // something. A clipped one may rightly change nothing: "over the border" lies wholly left of
      // the small clip.
      if (clip.w == kW) {
        EXPECT_NE(alone, under);
      }
      EXPECT_EQ(draw(padded.data()), alone);
    }
}

// Two half-transparent black shapes over white, sharing an edge through pixel centres: one
// coat makes 127, two would make 63, none leaves 255. Each case is drawn with its vertices
// in both turning orders, since the filler sorts them itself.
struct SharedEdge {
  const char* name;
  Raster::Vertex a[4], b[4];
  int corners;
  int sharedX, sharedY;  // a pixel whose centre lies on the shared edge
};

// Alpha 128 of black leaves 255 - 128 = 127 of white; a second coat leaves 127 * 127 / 255, about
// 63.
Raster::Vertex At(float x, float y) { return {x, y, 0, 0, {0, 0, 0, 128}}; }

TEST(Raster, ShapesSharingAnEdgeCoverItsPixelsOnce) {
  constexpr int kSize = 24;
  // Pixel centres lie at .5, so an edge at y = 8.5 runs through the centres of row 8. The diagonal
  // satisfies x + y = 21, which the centre (10.5, 10.5) of pixel (10, 10) meets.
  const SharedEdge cases[] = {
      {"stacked, the shared row on centres",
       {At(2.5f, 2.5f), At(14.5f, 2.5f), At(14.5f, 8.5f), At(2.5f, 8.5f)},
       {At(2.5f, 8.5f), At(14.5f, 8.5f), At(14.5f, 15.5f), At(2.5f, 15.5f)},
       4,
       8,
       8},
      {"side by side, the shared column on centres",
       {At(3.5f, 4.5f), At(9.5f, 4.5f), At(9.5f, 16.5f), At(3.5f, 16.5f)},
       {At(9.5f, 4.5f), At(17.5f, 4.5f), At(17.5f, 16.5f), At(9.5f, 16.5f)},
       4,
       9,
       10},
      {"the two halves of a square",
       {At(4.5f, 4.5f), At(16.5f, 4.5f), At(4.5f, 16.5f)},
       {At(16.5f, 4.5f), At(16.5f, 16.5f), At(4.5f, 16.5f)},
       3,
       10,
       10},
  };
  for (const SharedEdge& c : cases)
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reversed ? ", vertices reversed" : ""));
      std::vector<uint32_t> pixels(size_t(kSize) * kSize, 0xFFFFFFFFu);
      Raster::Target target{reinterpret_cast<uint8_t*>(pixels.data()), kSize * 4, {0, 0, kSize, kSize}, {}};
      for (const Raster::Vertex* shape : {c.a, c.b}) {
        Raster::Vertex v[4];
        // Reversing counts back from c.corners, not from 4, so a triangle is read as 2, 1, 0 and
        // its unused fourth vertex is never touched.
        for (int i = 0; i < c.corners; ++i) v[i] = shape[reversed ? c.corners - 1 - i : i];
        Raster::FillPolygon(target, {0, 0, kSize, kSize}, v, c.corners, nullptr, {0, 0, 0, 0});
      }
      auto red = [&](int x, int y) { return int(pixels[size_t(y) * kSize + size_t(x)] & 0xFF); };
      EXPECT_EQ(red(c.sharedX, c.sharedY), 127) << "63 is two coats, 255 a gap";
      int twice = 0;
      // Looks at the whole buffer, so a double coat is found on any pixel and not just at the
      // sampled one.
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) twice += red(x, y) != 255 && red(x, y) != 127;
      EXPECT_EQ(twice, 0) << "pixels covered twice";
    }
}

}  // namespace
