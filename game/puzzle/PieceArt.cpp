#include "game/puzzle/PieceArt.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/render/EmojiPictures.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// Room for edge and rim, plus two pixels so that the smoothed outline fades out before the
// picture's border.
constexpr int kPad = PieceArt::kEdge + PieceArt::kRim + 2;

// Distance (in pixels, chamfer 3-4 / 3) from every pixel to the glyph's drawn pixels.
std::vector<float> DistanceToShape(const Picture& p) {
  const int w = p.Width(), h = p.Height();
  const float inf = 1e9f;
  std::vector<float> d(static_cast<size_t>(w) * h, inf);
  const uint8_t* px = p.Pixels();
  // Pixels with alpha above 96 count as shape and start at 0; fainter ones are measured like the
  // background.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[y * p.Pitch() + x * 4 + 3] > 96) d[y * w + x] = 0;
  auto at = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? inf : d[y * w + x]; };
  // Two sweeps are enough: this one carries distances from the left and above, the next from the
  // right and below. A straight step costs 3 and a diagonal 4, so a pixel two across and one down
  // from the shape gets 7, or 2.33 after the division, against a true 2.24.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float& v = d[y * w + x];
      v = std::min({v, at(x - 1, y) + 3, at(x, y - 1) + 3, at(x - 1, y - 1) + 4, at(x + 1, y - 1) + 4});
    }
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      float& v = d[y * w + x];
      v = std::min({v, at(x + 1, y) + 3, at(x, y + 1) + 3, at(x + 1, y + 1) + 4, at(x - 1, y + 1) + 4});
    }
  for (float& v : d) v /= 3;
  return d;
}

// Coverage of a band that ends `edge` pixels out, smoothed over one pixel.
float Cover(float dist, float edge) { return std::clamp(edge + 0.5f - dist, 0.0f, 1.0f); }

std::shared_ptr<Sprite> Upload(const std::shared_ptr<Picture>& picture, float worldSize) {
  Renderer* r = Renderer::Current();
  if (!picture || !r) return nullptr;
  auto texture = r->CreateTexture(*picture);
  if (!texture) return nullptr;
  // The longer side spans worldSize: a 200 by 150 picture with worldSize 100 gets 2 pixels per
  // unit and measures 100 by 75. worldSize must be above zero.
  float ppu = std::max(picture->Width(), picture->Height()) / worldSize;
  return Sprite::FromTexture(texture, {0.5f, 0.5f}, ppu);
}

using Cache = std::unordered_map<std::string, std::weak_ptr<Sprite>>;

std::shared_ptr<Sprite> Cached(Cache& cache, const std::string& key, float worldSize,
                               std::shared_ptr<Picture> (*make)(const Picture&), const std::string& utf8) {
  // The size is part of the key because it is fixed into the sprite's pixels per unit.
  std::string k = key + "@" + std::to_string(worldSize);
  if (auto hit = cache[k].lock()) return hit;
  auto glyph = PieceArt::Glyph(utf8);
  if (!glyph) return nullptr;
  auto sprite = Upload(make(*glyph), worldSize);
  // A failed upload stores an empty handle, which cannot be locked, so the next request tries
  // again.
  cache[k] = sprite;
  return sprite;
}

}  // namespace

std::shared_ptr<Picture> PieceArt::Glyph(const std::string& utf8) {
  auto raw = EmojiPictures::Glyph(utf8);
  if (!raw) return nullptr;
  // Cut to the drawn pixels, then leave room for the edge all round.
  int x0 = raw->Width(), y0 = raw->Height(), x1 = -1, y1 = -1;
  for (int y = 0; y < raw->Height(); ++y)
    for (int x = 0; x < raw->Width(); ++x)
      if (raw->Pixels()[y * raw->Pitch() + x * 4 + 3] > 8) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return nullptr;
  int w = x1 - x0 + 1 + 2 * kPad, h = y1 - y0 + 1 + 2 * kPad;
  auto out = Picture::Create(w, h, Color::Clear());
  if (!out) return nullptr;
  for (int y = y0; y <= y1; ++y)
    std::copy_n(raw->Pixels() + y * raw->Pitch() + x0 * 4, (x1 - x0 + 1) * 4,
                out->Pixels() + (y - y0 + kPad) * out->Pitch() + kPad * 4);
  return out;
}

namespace {
// A picture of the glyph's size whose every pixel is paint(distance to the shape, glyph pixel).
template <class Paint>
std::shared_ptr<Picture> AroundShape(const Picture& glyph, Paint paint) {
  auto out = Picture::Create(glyph.Width(), glyph.Height(), Color::Clear());
  if (!out) return nullptr;
  std::vector<float> dist = DistanceToShape(glyph);
  const int w = glyph.Width();
  for (int y = 0; y < glyph.Height(); ++y)
    for (int x = 0; x < w; ++x)
      paint(dist[y * w + x], glyph.Pixels() + y * glyph.Pitch() + x * 4, out->Pixels() + y * out->Pitch() + x * 4);
  return out;
}
}  // namespace

std::shared_ptr<Picture> PieceArt::Sticker(const Picture& glyph) {
  return AroundShape(glyph, [](float d, const uint8_t* s, uint8_t* o) {
    float edge = Cover(d, kEdge), rim = Cover(d, kEdge + kRim);
    // Navy rim under a white edge under the glyph itself (straight alpha).
    float r = 43, g = 45, b = 66, a = rim;
    // Where edge is 1 the navy becomes pure white; between 0 and 1 the two blend over about a
    // pixel.
    r += (255 - r) * edge, g += (255 - g) * edge, b += (255 - b) * edge;
    float sa = s[3] / 255.0f;
    // The glyph goes over that backing by its own alpha: red 200 at alpha 0.5 over white gives
    // 227.5, stored as 228. The added 0.5 below rounds instead of truncating.
    r = s[0] * sa + r * (1 - sa), g = s[1] * sa + g * (1 - sa), b = s[2] * sa + b * (1 - sa);
    a = sa + a * (1 - sa);
    o[0] = static_cast<uint8_t>(r + 0.5f), o[1] = static_cast<uint8_t>(g + 0.5f), o[2] = static_cast<uint8_t>(b + 0.5f);
    o[3] = static_cast<uint8_t>(a * 255 + 0.5f);
  });
}

std::shared_ptr<Picture> PieceArt::Silhouette(const Picture& glyph, bool light) {
  // The glyph's own shape, not the sticker's: the gaps that make a shape (a wheel's spokes,
  // legs, petals, steam) stay open. Flat and opaque, so it reads as one shape wherever it
  // stands, across a horizon too; only the glyph's smoothed edge is partly covered.
  auto out = Picture::Create(glyph.Width(), glyph.Height(), Color::Clear());
  if (!out) return nullptr;
  const Color ink = light ? kLightSilhouette : kDarkSilhouette;
  for (int y = 0; y < glyph.Height(); ++y)
    for (int x = 0; x < glyph.Width(); ++x) {
      const uint8_t* s = glyph.Pixels() + y * glyph.Pitch() + x * 4;
      uint8_t* o = out->Pixels() + y * out->Pitch() + x * 4;
      float cover = std::clamp((s[3] - kFaintAlpha) / float(kSolidAlpha - kFaintAlpha), 0.0f, 1.0f);
      o[0] = static_cast<uint8_t>(ink.r * 255 + 0.5f), o[1] = static_cast<uint8_t>(ink.g * 255 + 0.5f);
      o[2] = static_cast<uint8_t>(ink.b * 255 + 0.5f), o[3] = static_cast<uint8_t>(cover * 255 + 0.5f);
    }
  return out;
}

std::shared_ptr<Sprite> PieceArt::StickerSprite(const std::string& utf8, float worldSize) {
  static Cache cache;
  return Cached(
      cache, utf8, worldSize, [](const Picture& g) { return Sticker(g); }, utf8);
}

std::shared_ptr<Sprite> PieceArt::SilhouetteSprite(const std::string& utf8, float worldSize, bool light) {
  static Cache cache;
  if (light)
    return Cached(
        cache, "light " + utf8, worldSize, [](const Picture& g) { return Silhouette(g, true); }, utf8);
  return Cached(
      cache, utf8, worldSize, [](const Picture& g) { return Silhouette(g); }, utf8);
}
