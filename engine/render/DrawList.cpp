/*
 * Works out which parts of the screen differ between two frames, so that only those need drawing
 * again. Finish gives an item its hash and bounds and must run before TraceOf or ChangedRects,
 * which read both. TraceOf reduces a frame to small records; ChangedRects compares such records
 * with the next frame's items, and Merge turns the resulting rectangles into a short list without
 * overlaps. Pixel changes inside a texture are tracked by its version, apart from the hash.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine {

namespace {

struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    // Eight bytes a step: a particle system's vertices are hashed every frame.
    const auto* b = static_cast<const uint8_t*>(p);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, b + i, 8);
      h = (h ^ word) * 1099511628211ull;
      // Multiplication carries differences only towards the high bits; the shift brings them back
      // down, so a change in a word's top bits reaches the low bits too.
      h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void Add(const T& v) {
    // Hashes the raw bytes, so T must have no padding, whose content could differ between equal
    // values.
    Bytes(&v, sizeof v);
  }
};

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out{0, 0, 0, 0};
  if (!SDL_IntersectRect(&a, &b, &out)) return {0, 0, 0, 0};
  return out;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
}

// Whole pixels around points, with a pixel to spare for filtering and edge rounding.
SDL_Rect BoundOf(const Vec2* p, size_t n, const SDL_Rect& clip, int screenW, int screenH) {
  if (n == 0) return {0, 0, 0, 0};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (size_t i = 1; i < n; ++i) {
    x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x);
    y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
  }
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return {0, 0, 0, 0};
  // Clamped before the cast, since converting a float outside int's range is undefined. Points
  // from x 10.2 to 20.5 give 9 and 22, a width of 13.
  auto lo = [](float v) { return int(std::clamp(std::floor(v) - 1.0f, -1e6f, 1e6f)); };
  auto hi = [](float v) { return int(std::clamp(std::ceil(v) + 1.0f, -1e6f, 1e6f)); };
  SDL_Rect r{lo(x0), lo(y0), 0, 0};
  r.w = hi(x1) - r.x;
  r.h = hi(y1) - r.y;
  r = Intersect(r, {0, 0, screenW, screenH});
  // A negative clip width means no clipping, while a width of zero leaves nothing visible.
  if (clip.w >= 0) r = Intersect(r, clip);
  return r;
}

// The sprite's local corners of a texel rectangle (y up, as DrawSpriteScreen lays it out).
void SpriteCorners(const DrawItem& item, float tx0, float ty0, float tx1, float ty1, Vec2 out[4]) {
  const Sprite& s = item.sprite;
  Vec2 size = s.WorldSize();
  float ppu = s.pixelsPerUnit;
  // Texel y grows downwards and local y upwards, so ty is subtracted from the top edge. With a
  // world size of 2 x 1, a centred pivot, 32 pixels per unit and a rect at the origin, left is -1
  // and top 0.5; texel (32, 8) then lies at (0, 0.25).
  float left = -s.pivot.x * size.x, top = -s.pivot.y * size.y + size.y;
  float lx0 = left + (tx0 - s.rect.x) / ppu, lx1 = left + (tx1 - s.rect.x) / ppu;
  float ly0 = top - (ty0 - s.rect.y) / ppu, ly1 = top - (ty1 - s.rect.y) / ppu;
  Vec2 local[4] = {{lx0, ly0}, {lx1, ly0}, {lx1, ly1}, {lx0, ly1}};
  for (int i = 0; i < 4; ++i) out[i] = item.screen.Apply({local[i].x, local[i].y, 0}).XY();
}

// Different pairs may share a key, so ChangedRects compares drawer and index again after a lookup.
uint64_t KeyOf(uint64_t drawer, uint32_t index) { return drawer * 0x9E3779B97F4A7C15ull ^ index; }

}  // namespace

void DrawList::Finish(DrawItem& item, int screenW, int screenH) {
  Hasher h;
  h.Add(item.kind);
  h.Add(item.clip);
  switch (item.kind) {
    case DrawItem::Kind::Sprite: {
      const Sprite& s = item.sprite;
      // Adds the reference to the texture, not its pixels; ChangedRects compares textureVersion
      // for those.
      h.Add(item.texture);
      h.Add(s.rect);
      h.Add(s.pivot);
      h.Add(s.pixelsPerUnit);
      h.Add(item.screen);
      h.Add(item.color);
      Vec2 c[4];
      SpriteCorners(item, s.rect.x, s.rect.y, s.rect.x + s.rect.width, s.rect.y + s.rect.height, c);
      item.bounds = BoundOf(c, 4, item.clip, screenW, screenH);
      break;
    }
    case DrawItem::Kind::Quad: {
      h.Add(item.local);
      h.Add(item.screen);
      h.Add(item.color);
      const Rect& l = item.local;
      Vec2 c[4];
      Vec2 local[4] = {{l.x, l.y}, {l.XMax(), l.y}, {l.XMax(), l.YMax()}, {l.x, l.YMax()}};
      for (int i = 0; i < 4; ++i) c[i] = item.screen.Apply({local[i].x, local[i].y, 0}).XY();
      item.bounds = BoundOf(c, 4, item.clip, screenW, screenH);
      break;
    }
    case DrawItem::Kind::Geometry: {
      h.Add(item.texture);
      if (!item.vertices.empty()) h.Bytes(item.vertices.data(), item.vertices.size() * sizeof(SDL_Vertex));
      // Vertex positions are already in screen pixels, so unlike the other kinds they get no
      // transform here.
      std::vector<Vec2> points(item.vertices.size());
      for (size_t i = 0; i < points.size(); ++i) points[i] = {item.vertices[i].position.x, item.vertices[i].position.y};
      item.bounds = BoundOf(points.data(), points.size(), item.clip, screenW, screenH);
      break;
    }
  }
  item.hash = h.h;
}

SDL_Rect DrawList::TexelsOnScreen(const DrawItem& item, const SDL_Rect& texels) {
  Vec2 c[4];
  SpriteCorners(item, float(texels.x), float(texels.y), float(texels.x + texels.w), float(texels.y + texels.h), c);
  const Affine2D& m = item.screen;
  const float ppu = item.sprite.pixelsPerUnit;
  // Unturned at one texel per pixel on whole pixels, texels are copied to the pixels under them.
  auto whole = [](float v) { return std::floor(v) == v && std::fabs(v) < 1e6f; };
  if (m.b == 0 && m.c == 0 && m.a == ppu && m.d == -ppu && whole(c[0].x) && whole(c[0].y) && whole(c[2].x) &&
      whole(c[2].y)) {
    SDL_Rect exact{int(std::min(c[0].x, c[2].x)), int(std::min(c[0].y, c[2].y)), int(std::fabs(c[2].x - c[0].x)),
                   int(std::fabs(c[2].y - c[0].y))};
    return Intersect(exact, item.bounds);
  }
  // Bilinear filtering reaches a texel beyond the changed ones.
  SDL_Rect r = BoundOf(c, 4, item.clip, 1 << 20, 1 << 20);
  // Screen pixels per texel, from the area scale of the matrix. With a = 96, d = -96, no turn and
  // 32 pixels per unit it is 3, so the rectangle grows by 4 pixels on each side.
  float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c)) / std::max(ppu, 1e-6f);
  int grow = int(std::ceil(scale)) + 1;
  r = {r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow};
  // The growth may have passed the clip or the screen edge; the item's bounds cut it back.
  return Intersect(r, item.bounds);
}

std::vector<DrawTrace> DrawList::TraceOf(const std::vector<DrawItem>& items) {
  std::vector<DrawTrace> out;
  out.reserve(items.size());
  for (const DrawItem& i : items) out.push_back({i.drawer, i.index, i.hash, i.texture, i.textureVersion, i.bounds});
  return out;
}

std::vector<SDL_Rect> DrawList::ChangedRects(const std::vector<DrawTrace>& before, const std::vector<DrawItem>& now) {
  std::unordered_map<uint64_t, size_t> byKey;
  byKey.reserve(before.size());
  // With duplicate keys the first trace wins. Later ones are never marked kept, so their bounds
  // count as changed.
  for (size_t i = 0; i < before.size(); ++i) byKey.emplace(KeyOf(before[i].drawer, before[i].index), i);
  std::vector<bool> kept(before.size(), false);
  std::vector<SDL_Rect> out;
  auto add = [&](const SDL_Rect& r) {
    if (!Empty(r)) out.push_back(r);
  };
  // Unchanged items must keep their stacking order: only then does a pixel outside every
  // changed rectangle see the same items, in the same order, as before.
  size_t lastKept = 0;
  bool anyKept = false;
  for (const DrawItem& item : now) {
    auto it = byKey.find(KeyOf(item.drawer, item.index));
    if (it == byKey.end()) {
      add(item.bounds);
      continue;
    }
    const DrawTrace& old = before[it->second];
    // If A, B, C becomes C, A, B, then C is kept at position 2, and A and B, at 0 and 1, count as
    // changed.
    bool inOrder = !anyKept || it->second > lastKept;
    // The hash leaves out the screen size, which can alter the bounds of an otherwise equal item,
    // so they are compared as well.
    if (old.drawer != item.drawer || old.index != item.index || old.hash != item.hash || !inOrder ||
        std::memcmp(&old.bounds, &item.bounds, sizeof(SDL_Rect)) != 0) {
      add(item.bounds);
      continue;  // the old one's bounds are added below, as not kept
    }
    kept[it->second] = true;
    lastKept = it->second;
    anyKept = true;
    if (item.texture && old.textureVersion != item.textureVersion) {
      SDL_Rect texels;
      // Only sprites can narrow the change to some texels; for other kinds, or when ChangedSince
      // returns false, the whole item is redrawn.
      if (item.kind == DrawItem::Kind::Sprite && item.texture->ChangedSince(old.textureVersion, texels)) {
        add(TexelsOnScreen(item, texels));
      } else {
        add(item.bounds);
      }
    }
  }
  // Covers items that are gone and the former places of those that changed or lost their order.
  for (size_t i = 0; i < before.size(); ++i)
    if (!kept[i]) add(before[i].bounds);
  return out;
}

std::vector<SDL_Rect> DrawList::Merge(std::vector<SDL_Rect> rects, int screenW, int screenH) {
  const SDL_Rect screen{0, 0, screenW, screenH};
  std::erase_if(rects, [](const SDL_Rect& r) { return Empty(r); });
  for (SDL_Rect& r : rects) r = Intersect(r, screen);
  std::erase_if(rects, [](const SDL_Rect& r) { return Empty(r); });
  auto area = [](const SDL_Rect& r) { return int64_t(r.w) * r.h; };
  // Join two rectangles when they overlap or their union wastes little; repeat until none do.
  bool joined = true;
  // The search restarts after each join, because the larger rectangle may now reach ones already
  // passed over. Each join removes one rectangle, so the loop ends.
  while (joined) {
    joined = false;
    for (size_t i = 0; i < rects.size() && !joined; ++i)
      for (size_t j = i + 1; j < rects.size() && !joined; ++j) {
        SDL_Rect u = Union(rects[i], rects[j]);
        // Two 100 x 100 squares may have a union of up to 20000 * 5 / 4 + 4096 = 29096 pixels.
        // Side by side with a gap of 20 they need 22000 and are joined; with a gap of 100 they
        // need 30000 and stay apart.
        if (SDL_HasIntersection(&rects[i], &rects[j]) || area(u) <= (area(rects[i]) + area(rects[j])) * 5 / 4 + 4096) {
          rects[i] = u;
          rects.erase(rects.begin() + ptrdiff_t(j));
          joined = true;
        }
      }
  }
  constexpr size_t kMaxRects = 16;
  int64_t total = 0;
  for (const SDL_Rect& r : rects) total += area(r);
  // No overlaps remain here, so the total counts each pixel once. Too many rectangles, or more
  // than half the screen, collapse into one.
  if (rects.size() > kMaxRects || total * 2 > area(screen)) {
    SDL_Rect all{0, 0, 0, 0};
    for (const SDL_Rect& r : rects) all = Union(all, r);
    // Beyond two thirds of the screen the whole of it is taken. On 1000 x 600, a union of 800 x
    // 550 becomes the full screen, while 700 x 500 stays as it is.
    rects = {area(all) * 3 > area(screen) * 2 ? screen : all};
  }
  return rects;
}

}  // namespace engine
