/*
 * Paints a fixed list of named pattern tiles in code. Each pattern is a small function that gives
 * the color at a point of the tile, and Make runs it over the pixels of a new picture. All builds
 * the list on its first call and returns the same list from then on. Most periods divide the tile
 * evenly, so that its copies join up.
 */
#include "game/draw/Patterns.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>

#include "engine/base/Math.h"

using engine::Color;
using engine::Picture;

namespace Assets::Scripts::Draw {
namespace {

using Shader = std::function<Color(float x, float y)>;  // x, y in 0..1 across the tile

// Returns null when the picture cannot be created; All adds the named entry even then.
std::shared_ptr<Picture> Make(const Shader& shade) {
  constexpr int n = Patterns::kTile;
  auto p = Picture::Create(n, n, Color::White());
  if (!p) return nullptr;
  auto* px = static_cast<uint8_t*>(p->Pixels());
  for (int y = 0; y < n; ++y) {
    // Rows are stepped by Pitch, which may be larger than n * 4.
    uint8_t* row = px + y * p->Pitch();
    for (int x = 0; x < n; ++x) {
      // Sampling at pixel centres keeps x and y strictly between 0 and 1.
      Color c = shade((x + 0.5f) / n, (y + 0.5f) / n);
      // Clamped before the cast, because converting a float outside the byte range is undefined.
      // Fractions are cut off: 0.5 becomes 127.
      row[x * 4 + 0] = static_cast<uint8_t>(engine::Clamp01(c.r) * 255);
      row[x * 4 + 1] = static_cast<uint8_t>(engine::Clamp01(c.g) * 255);
      row[x * 4 + 2] = static_cast<uint8_t>(engine::Clamp01(c.b) * 255);
      row[x * 4 + 3] = static_cast<uint8_t>(engine::Clamp01(c.a) * 255);
    }
  }
  return p;
}

// Soft edge between inside (d < 0) and outside, about a pixel wide.
float Edge(float d) { return engine::Clamp01(0.5f - d * Patterns::kTile); }
// A t of 0 gives a and 1 gives b, so with Edge as t, b is the color inside the shape.
Color Mix(Color a, Color b, float t) { return engine::Lerp(a, b, t); }

const Color kPink = Color::FromBytes(255, 120, 170), kSky = Color::FromBytes(90, 180, 255),
            kSun = Color::FromBytes(255, 205, 40), kLeaf = Color::FromBytes(90, 200, 90),
            kGrape = Color::FromBytes(160, 100, 230), kOrange = Color::FromBytes(255, 150, 50),
            kCream = Color::FromBytes(255, 248, 230), kRed = Color::FromBytes(240, 70, 70), kWhite = Color::White();

float StarDistance(float x, float y) {
  // A five-pointed star around the centre, as a signed distance-like value.
  float dx = x - 0.5f, dy = y - 0.5f;
  float r = std::sqrt(dx * dx + dy * dy);
  float a = std::atan2(dy, dx);
  // Folds the angle into one fifth of a turn, centred on a tip. The added 2.5 pi keeps the fmod
  // argument positive. k runs from about 0.81 between tips to 1 at a tip, which takes the radius
  // below from 0.2 to 0.34.
  float k = std::cos(std::fmod(a + engine::kPi * 2.5f, 2 * engine::kPi / 5) - engine::kPi / 5);
  float radius = 0.2f + 0.14f * (k - 0.81f) / 0.19f;
  return r - radius;
}

}  // namespace

const std::vector<Pattern>& Patterns::All() {
  static const std::vector<Pattern> all = [] {
    std::vector<Pattern> v;
    v.push_back({"stripes", Make([](float x, float y) { return std::fmod(x + y, 0.25f) < 0.125f ? kPink : kWhite; })});
    v.push_back({"dots", Make([](float x, float y) {
                   auto dot = [](float cx, float cy, float x, float y) { return std::hypot(x - cx, y - cy) - 0.14f; };
                   // The smaller distance joins both dots into one shape.
                   float d = std::min({dot(0.25f, 0.25f, x, y), dot(0.75f, 0.75f, x, y)});
                   return Mix(kSky, kSun, Edge(d));
                 })});
    v.push_back({"checks", Make([](float x, float y) { return ((x < 0.5f) != (y < 0.5f)) ? kLeaf : kCream; })});
    v.push_back({"stars", Make([](float x, float y) { return Mix(kGrape, kSun, Edge(StarDistance(x, y))); })});
    v.push_back({"waves", Make([](float x, float y) {
                   float w = 0.5f + 0.12f * std::sin(x * 2 * engine::kPi);
                   // w stays within 0.38 and 0.62, so the added 1.5 keeps the fmod argument
                   // positive.
                   float band = std::fmod(y + 1 - w + 0.5f, 0.5f);
                   return band < 0.25f ? kSky : kWhite;
                 })});
    v.push_back({"hearts", Make([](float x, float y) {
                   // The heart curve has y pointing up, so y is turned over here; f is negative
                   // inside the heart.
                   float hx = (x - 0.5f) * 2.6f, hy = (0.55f - y) * 2.6f;
                   float f = std::pow(hx * hx + hy * hy - 0.35f, 3.0f) - hx * hx * hy * hy * hy;
                   return f < 0 ? kRed : Color::FromBytes(255, 220, 230);
                 })});
    v.push_back({"zigzag", Make([](float x, float y) {
                   // A triangle wave: z is 0.25 at x 0, 0 at x 0.25 and 0.25 again at x 0.5, twice
                   // across the tile.
                   float z = std::fabs(std::fmod(x * 4, 2.0f) - 1) * 0.25f;
                   return std::fmod(y + z + 1, 0.5f) < 0.22f ? kOrange : kCream;
                 })});
    v.push_back({"bricks", Make([](float x, float y) {
                   int row = static_cast<int>(y * 4);
                   // Bricks are 0.5 wide, and odd rows shift by half a brick, so their joints fall
                   // at x 0.25 and 0.75.
                   float shifted = std::fmod(x + (row % 2 ? 0.25f : 0) + 1, 0.5f);
                   bool mortar = std::fmod(y, 0.25f) < 0.03f || shifted < 0.03f;
                   return mortar ? kCream : Color::FromBytes(215, 95, 70);
                 })});
    v.push_back({"confetti", [] {
                   std::mt19937 rng(7);  // the same confetti every time
                   std::uniform_real_distribution<float> u(0, 1);
                   struct Bit {
                     float x, y;
                     Color c;
                   };
                   std::vector<Bit> bits;
                   const Color colors[] = {kPink, kSky, kSun, kLeaf, kGrape, kOrange};
                   // Braces evaluate left to right, so x is drawn before y each time. The 18 bits
                   // use each of the six colors three times.
                   for (int i = 0; i < 18; ++i) bits.push_back({u(rng), u(rng), colors[i % 6]});
                   return Make([bits](float x, float y) {
                     for (const Bit& b : bits) {
                       // Wrapped distance, so the tile repeats without seams.
                       float dx = std::fabs(x - b.x), dy = std::fabs(y - b.y);
                       // For x 0.98 and a bit at 0.02, 0.96 becomes 0.04, which is within the
                       // bit's half width of 0.045.
                       dx = std::min(dx, 1 - dx);
                       dy = std::min(dy, 1 - dy);
                       if (dx < 0.045f && dy < 0.045f) return b.c;
                     }
                     return kWhite;
                   });
                 }()});
    v.push_back({"rainbow", Make([](float, float y) {
                   const Color bands[] = {kRed, kOrange, kSun, kLeaf, kSky, kGrape};
                   // y 0.5 gives band 3, kLeaf; the limit of 5 keeps the index inside the array
                   // even at y 1.
                   return bands[std::min(5, static_cast<int>(y * 6))];
                 })});
    return v;
  }();
  return all;
}

}  // namespace Assets::Scripts::Draw
