#include "paintkit/BrushMask.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace paintkit {
namespace {

float Smoothstep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

float ShapeValue(DabShape shape, float r, float radius) {
  switch (shape) {
    case DabShape::Hard:
      return std::clamp(radius - r + 0.5f, 0.0f, 1.0f);
    case DabShape::Soft:
    case DabShape::Medium: {
      float core = shape == DabShape::Soft ? 0.55f : 0.8f;
      // Small dabs keep at least a pixel of falloff so they do not alias.
      float inner = std::min(radius * core, std::max(radius - 1.0f, 0.0f));
      if (r <= inner) return 1;
      return 1 - Smoothstep((r - inner) / std::max(radius - inner, 1e-3f));
    }
  }
  return 0;
}

std::unique_ptr<DabMask> Build(DabShape shape, float diameter, int qx, int qy) {
  auto m = std::make_unique<DabMask>();
  m->size = int(std::ceil(diameter)) + 4;
  m->stride = m->size + 2 * DabMask::kPad;
  m->data.assign(size_t(m->stride) * m->size, 0);
  m->spans.resize(size_t(m->size));
  float radius = diameter / 2;
  float cx = float(m->size / 2) + 0.5f + (float(qx) + 0.5f) / BrushMask::kSubpixel;
  float cy = float(m->size / 2) + 0.5f + (float(qy) + 0.5f) / BrushMask::kSubpixel;
  // Each value averages k x k samples of its pixel, so small dabs are round too; big ones
  // need fewer samples and would otherwise take long to build.
  const int k = diameter < 24 ? 4 : diameter < 96 ? 2 : 1;
  for (int y = 0; y < m->size; ++y) {
    uint8_t* row = m->data.data() + size_t(y) * m->stride + DabMask::kPad;
    int x0 = m->size, x1 = 0;
    for (int x = 0; x < m->size; ++x) {
      float sum = 0;
      for (int sy = 0; sy < k; ++sy)
        for (int sx = 0; sx < k; ++sx) {
          float px = float(x) + (float(sx) + 0.5f) / float(k) - cx, py = float(y) + (float(sy) + 0.5f) / float(k) - cy;
          sum += ShapeValue(shape, std::sqrt(px * px + py * py), radius);
        }
      // Rounds to the nearest byte, so the solid core is exactly 255.
      int v = int(std::lround(sum / float(k * k) * 255));
      row[x] = uint8_t(std::clamp(v, 0, 255));
      if (row[x]) {
        x0 = std::min(x0, x);
        x1 = x + 1;
      }
    }
    if (x1 > x0) m->spans[size_t(y)] = {int16_t(x0), int16_t(x1)};
  }
  return m;
}

// Smooth value noise on a tiling lattice: random values every `cell` pixels (`cellY` down,
// when given), blended.
std::vector<float> TilingNoise(int size, int cell, uint32_t seed, int cellY = 0) {
  if (cellY <= 0) cellY = cell;
  const int nx = size / cell, ny = size / cellY;
  std::vector<float> lattice(size_t(nx) * ny);
  uint32_t s = seed;
  for (float& v : lattice) {
    s = s * 1664525u + 1013904223u;
    v = float(s >> 8) / float(1 << 24);
  }
  std::vector<float> out(size_t(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float fx = float(x) / float(cell), fy = float(y) / float(cellY);
      int ix = int(fx), iy = int(fy);
      float tx = Smoothstep(fx - float(ix)), ty = Smoothstep(fy - float(iy));
      auto at = [&](int i, int j) { return lattice[size_t((j % ny) * nx + (i % nx))]; };
      float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
      float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
      out[size_t(y) * size + x] = top + (bottom - top) * ty;
    }
  return out;
}

std::vector<uint8_t> MakeChalkGrain() {
  constexpr int n = BrushMask::kGrainSize;
  auto fine = TilingNoise(n, 2, 0x5eed1u);
  auto mid = TilingNoise(n, 4, 0x5eed2u);
  auto coarse = TilingNoise(n, 16, 0x5eed3u);
  std::vector<uint8_t> out(size_t(n) * n);
  for (size_t i = 0; i < out.size(); ++i) {
    float v = 0.45f * fine[i] + 0.35f * mid[i] + 0.2f * coarse[i];
    out[i] = uint8_t(std::lround(std::clamp((v - 0.34f) * 3.2f, 0.0f, 1.0f) * 255));  // weight; many zeros
  }
  return out;
}

// Paper tooth for the wax crayon: single-pixel speckle over a grain a little longer than it
// is tall (the paper's fibres), with a slow swell so a stroke is not evenly mottled.
std::vector<uint8_t> MakeCrayonGrain() {
  constexpr int n = BrushMask::kGrainSize;
  auto speck = TilingNoise(n, 1, 0xc4a6u);
  auto fine = TilingNoise(n, 2, 0xc4a7u);
  auto fibre = TilingNoise(n, 8, 0xc4a8u, 2);
  auto coarse = TilingNoise(n, 32, 0xc4a9u);
  std::vector<uint8_t> out(size_t(n) * n);
  for (size_t i = 0; i < out.size(); ++i) {
    float v = 0.3f * speck[i] + 0.25f * fine[i] + 0.3f * fibre[i] + 0.15f * coarse[i];
    out[i] = uint8_t(std::lround(std::clamp((v - 0.28f) * 2.3f, 0.0f, 1.0f) * 255));
  }
  return out;
}

using Key = std::tuple<int, int, int, int>;
std::map<Key, std::unique_ptr<DabMask>>& Cache() {
  static std::map<Key, std::unique_ptr<DabMask>> cache;
  return cache;
}

}  // namespace

int DabMask::Coverage() const {
  int n = 0;
  for (auto& s : spans) n += s.x1 - s.x0;
  return n;
}

const DabMask& BrushMask::Get(DabShape shape, float diameter, int qx, int qy) {
  // Quarter-pixel diameters: finer steps look the same and would only fill the cache.
  int quarters = std::clamp(int(std::lround(diameter * 4)), 4, 4096 * 4);
  qx = std::clamp(qx, 0, kSubpixel - 1);
  qy = std::clamp(qy, 0, kSubpixel - 1);
  Key key{int(shape), quarters, qx, qy};
  auto& cache = Cache();
  auto it = cache.find(key);
  if (it != cache.end()) return *it->second;
  // Each diameter keeps its 16 offsets; drop everything when far too many sizes pile up.
  if (cache.size() > size_t{64} * kSubpixel * kSubpixel) cache.clear();
  return *cache.emplace(key, Build(shape, float(quarters) / 4.0f, qx, qy)).first->second;
}

void BrushMask::ClearCache() { Cache().clear(); }

const uint8_t* BrushMask::CrayonGrain() {
  static const std::vector<uint8_t> grain = MakeCrayonGrain();
  return grain.data();
}

const uint8_t* BrushMask::ChalkGrain() {
  static const std::vector<uint8_t> grain = MakeChalkGrain();
  return grain.data();
}

}  // namespace paintkit
