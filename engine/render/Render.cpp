#include "engine/render/Render.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/core/Log.h"
#include "engine/render/RasterSpans.h"
#include "engine/render/Picture.h"
#include "engine/render/Renderer.h"

namespace engine {

// ---- Sorting layers ----

namespace {
const std::array<std::string, 4> kLayerNames = {"Default", "Effects", "modal1", "modal2"};
}

int SortingLayers::IdOf(const std::string& name) {
  for (size_t i = 0; i < kLayerNames.size(); ++i)
    if (kLayerNames[i] == name) return int(i);
  return 0;
}

const std::string& SortingLayers::NameOf(int id) {
  if (id < 0 || id >= int(kLayerNames.size())) return kLayerNames[0];
  return kLayerNames[size_t(id)];
}

// ---- Software drawing ----
//
// SDL's software renderer blends tinted or turned quads pixel by pixel through its generic
// blitter, tens of nanoseconds a pixel. Where the Renderer draws on a CPU surface (headless,
// or a window without an accelerated renderer) the primitives below draw straight into that
// surface instead, from premultiplied CPU copies of the textures. Both software outputs use
// this one path, so a headless frame shows what such a window shows.

namespace {

// Bit positions of the channels in a 32-bit pixel of the target surface. Alpha (or the
// unused byte) is always the top one, which the blending below relies on.
constexpr int kAlphaShift = 24;
struct Lanes {
  int r = 0, g = 8, b = 16, a = 24;
  bool operator==(const Lanes&) const = default;
};

// Leaves new elements uninitialised: an upload writes every pixel anyway.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A texture's pixels, premultiplied by alpha, in its target's lanes: its own, or those of a
// picture that already reads so (black outlines, opaque photos), shared instead of copied.
struct CpuImage {
  int w = 0, h = 0;
  Lanes lanes;
  const uint32_t* px = nullptr;  // w * h, rows packed
  std::vector<uint32_t, UninitialisedAllocator<uint32_t>> own;
  std::shared_ptr<const Picture> shared;

  // Before writing: a shared picture's pixels become a copy of our own.
  uint32_t* Writable() {
    if (shared) {
      own.assign(px, px + size_t(w) * h);
      shared.reset();
    }
    px = own.data();
    return own.data();
  }
};

struct SoftTarget {
  SDL_Renderer* sdl = nullptr;
  SDL_Surface* surface = nullptr;
  Lanes lanes;
};

std::vector<SoftTarget>& SoftTargets() {
  static std::vector<SoftTarget> targets;
  return targets;
}

const SoftTarget* FindSoftTarget(SDL_Renderer* sdl) {
  for (const SoftTarget& t : SoftTargets())
    if (t.sdl == sdl) return t.surface ? &t : nullptr;
  return nullptr;
}

// Only plain 32-bit surfaces with one byte per channel are drawn directly.
bool LanesOf(const SDL_PixelFormat* f, Lanes& out) {
  if (!f || f->BytesPerPixel != 4 || f->Rloss || f->Gloss || f->Bloss) return false;
  if (f->Rshift % 8 || f->Gshift % 8 || f->Bshift % 8) return false;
  int a = f->Amask ? f->Ashift : 48 - f->Rshift - f->Gshift - f->Bshift;  // the spare byte
  if (a != kAlphaShift) return false;  // RGBA32, ARGB8888 and XRGB8888 all keep it on top
  out = {f->Rshift, f->Gshift, f->Bshift, a};
  return true;
}

uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }  // x / 255 rounded down, x <= 255 * 255

uint32_t Premultiplied(const uint8_t* rgba, const Lanes& l) {
  uint32_t a = rgba[3];
  return Div255(rgba[0] * a) << l.r | Div255(rgba[1] * a) << l.g | Div255(rgba[2] * a) << l.b | a << l.a;
}

void CopyPixels(CpuImage& image, const uint8_t* rgba, int pitch, SDL_Rect area) {
  // Opaque rows need no premultiplying; with the lanes in RGBA byte order they copy as they are
  // (photos and thumbnails are all opaque, and this is most of their upload time).
  const Lanes& l = image.lanes;
  const bool rgbaOrder = l.r == 0 && l.g == 8 && l.b == 16 && l.a == 24 && SDL_BYTEORDER == SDL_LIL_ENDIAN;
  for (int y = 0; y < area.h; ++y) {
    const uint8_t* src = rgba + size_t(y) * pitch;
    uint32_t* dst = image.Writable() + size_t(area.y + y) * image.w + area.x;
    uint8_t alphaAnd = 255;
    for (int x = 0; x < area.w; ++x) alphaAnd &= src[x * 4 + 3];
    if (rgbaOrder && alphaAnd == 255) {
      std::memcpy(dst, src, size_t(area.w) * 4);
      continue;
    }
    if (rgbaOrder) {
      // Drawn art is mostly fully clear or fully solid: only its edges need the arithmetic.
      for (int x = 0; x < area.w; ++x) {
        uint8_t a = src[x * 4 + 3];
        if (a == 255) std::memcpy(dst + x, src + x * 4, 4);
        else dst[x] = a == 0 ? 0 : Premultiplied(src + x * 4, l);
      }
      continue;
    }
    for (int x = 0; x < area.w; ++x) dst[x] = Premultiplied(src + x * 4, l);
  }
}

// Every live Texture: the address of its SDL handle, the SDL renderer it was made for (the
// current Renderer's unless the Renderer claims it) and, for software targets, its pixels.
// On a software target the CPU copy is the only one (the handle stays null). Destroying an SDL
// renderer frees its textures, so their handles and copies are emptied then.
struct LiveTexture {
  SDL_Texture** handle;
  SDL_Renderer* owner;
  std::unique_ptr<CpuImage> cpu;
};

std::unordered_map<const Texture*, LiveTexture>& LiveTextures() {
  static std::unordered_map<const Texture*, LiveTexture> live;
  return live;
}

const CpuImage* CpuOf(const Texture* texture) {
  auto it = LiveTextures().find(texture);
  return it == LiveTextures().end() ? nullptr : it->second.cpu.get();
}

}  // namespace

namespace detail {

void SetSoftwareTarget(SDL_Renderer* sdl, SDL_Surface* surface) {
  auto& targets = SoftTargets();
  std::erase_if(targets, [&](const SoftTarget& t) { return t.sdl == sdl; });
  Lanes lanes;
  if (surface && LanesOf(surface->format, lanes)) targets.push_back({sdl, surface, lanes});
}

bool DrawsOnCpu(SDL_Renderer* sdl) { return FindSoftTarget(sdl) != nullptr; }

void DisownTextures(SDL_Renderer* renderer) {
  for (auto& [texture, entry] : LiveTextures())
    if (entry.owner == renderer) {
      entry.cpu.reset();
      *entry.handle = nullptr;
    }
}

// Straight RGBA that premultiplies to itself: every pixel solid, or black at any alpha.
bool ReadsAsPremultiplied(const Picture& picture, const Lanes& l) {
  if (!(l == Lanes{}) || SDL_BYTEORDER != SDL_LIL_ENDIAN || picture.Pitch() != picture.Width() * 4) return false;
  const uint8_t* bytes = picture.Pixels();
  const size_t n = size_t(picture.Width()) * picture.Height();
  // Branch-free over a row at a time, so that it vectorises: this runs over whole pages.
  for (size_t start = 0; start < n; start += 4096) {
    uint32_t bad = 0;
    for (size_t i = start, end = std::min(n, start + 4096); i < end; ++i) {
      uint32_t p;
      std::memcpy(&p, bytes + i * 4, 4);
      bad |= uint32_t((p >> 24) != 255) & uint32_t((p & 0xFFFFFFu) != 0);
    }
    if (bad) return false;
  }
  return true;
}

// The Renderer's own textures belong to it even when another one is current. With a software
// target they also keep their pixels on the CPU (rgba may be null: transparent), shared with
// the picture they came from where its pixels read as premultiplied already.
void ClaimTexture(const Texture* texture, SDL_Renderer* owner, const void* rgba, int pitch,
                  std::shared_ptr<const Picture> share) {
  auto it = LiveTextures().find(texture);
  if (it == LiveTextures().end()) return;
  LiveTexture& entry = it->second;
  entry.owner = owner;
  entry.cpu.reset();
  const SoftTarget* target = FindSoftTarget(owner);
  if (!target || texture->Width() <= 0 || texture->Height() <= 0) return;
  auto image = std::make_unique<CpuImage>();
  image->w = texture->Width();
  image->h = texture->Height();
  image->lanes = target->lanes;
  if (share && share->Width() == image->w && share->Height() == image->h && ReadsAsPremultiplied(*share, image->lanes)) {
    image->px = reinterpret_cast<const uint32_t*>(share->Pixels());
    image->shared = std::move(share);
  } else {
    image->own.resize(size_t(image->w) * image->h);
    image->px = image->own.data();
    if (rgba) CopyPixels(*image, static_cast<const uint8_t*>(rgba), pitch, {0, 0, image->w, image->h});
    else std::fill(image->own.begin(), image->own.end(), 0u);
  }
  entry.cpu = std::move(image);
}

// A picture nobody else holds becomes the texture's pixels: premultiplied where it lies, the
// same values CopyPixels would give, so a big one never exists twice while it is uploaded.
bool AdoptTexturePixels(const Texture* texture, SDL_Renderer* owner, std::shared_ptr<Picture> picture) {
  auto it = LiveTextures().find(texture);
  const SoftTarget* target = FindSoftTarget(owner);
  if (it == LiveTextures().end() || !target || !picture || !(target->lanes == Lanes{}) ||
      SDL_BYTEORDER != SDL_LIL_ENDIAN || picture->Width() != texture->Width() || picture->Height() != texture->Height() ||
      picture->Pitch() != picture->Width() * 4)
    return false;
  uint8_t* bytes = picture->Pixels();
  const size_t n = size_t(picture->Width()) * picture->Height();
  for (size_t i = 0; i < n; ++i) {
    uint8_t* p = bytes + i * 4;
    if (p[3] == 255) continue;
    uint32_t v = p[3] == 0 ? 0 : Premultiplied(p, target->lanes);
    std::memcpy(p, &v, 4);
  }
  auto image = std::make_unique<CpuImage>();
  image->w = texture->Width();
  image->h = texture->Height();
  image->lanes = target->lanes;
  image->px = reinterpret_cast<const uint32_t*>(bytes);
  image->shared = std::move(picture);
  it->second.owner = owner;
  it->second.cpu = std::move(image);
  return true;
}

}  // namespace detail

namespace {

// An affine attribute over the screen: value(x, y) = at0 + dx * x + dy * y.
struct Plane {
  double at0 = 0, dx = 0, dy = 0;
  double At(double x, double y) const { return at0 + dx * x + dy * y; }
};

// The plane through three vertices' values; false when they are collinear.
bool PlaneThrough(const SDL_FPoint p[3], const float f[3], Plane& out) {
  double x1 = p[1].x - p[0].x, y1 = p[1].y - p[0].y, x2 = p[2].x - p[0].x, y2 = p[2].y - p[0].y;
  double det = x1 * y2 - x2 * y1;
  if (std::fabs(det) < 1e-12) return false;
  double f1 = f[1] - f[0], f2 = f[2] - f[0];
  out.dx = (f1 * y2 - f2 * y1) / det;
  out.dy = (f2 * x1 - f1 * x2) / det;
  out.at0 = f[0] - out.dx * p[0].x - out.dy * p[0].y;
  return true;
}

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }  // b > 0

using RasterSpans::Lerp2;
using RasterSpans::Over;

[[gnu::always_inline]] inline uint32_t ScaleAll(uint32_t p, uint32_t f) {  // every lane times f / 256, f 0..256
  uint32_t rb = (((p & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
  uint32_t ag = (((p >> 8) & 0xFF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

// A tint as per-lane factors (0..256) for premultiplied pixels: color times its alpha.
struct Tint {
  uint32_t lane[4] = {256, 256, 256, 256};  // by byte position 0..3
  bool identity = true, uniform = true;
  bool invisible = false;
};

Tint MakeTint(SDL_Color c, const Lanes& l) {
  auto f = [](uint32_t v) { return v + (v >> 7); };  // 0..255 -> 0..256
  Tint t;
  t.lane[l.r / 8] = f(Div255(uint32_t(c.r) * c.a));
  t.lane[l.g / 8] = f(Div255(uint32_t(c.g) * c.a));
  t.lane[l.b / 8] = f(Div255(uint32_t(c.b) * c.a));
  t.lane[l.a / 8] = f(c.a);
  t.identity = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
  t.uniform = t.lane[0] == t.lane[1] && t.lane[1] == t.lane[2] && t.lane[2] == t.lane[3];
  t.invisible = c.a == 0;
  return t;
}

[[gnu::always_inline]] inline uint32_t Apply(const Tint& t, uint32_t p) {
  if (t.identity) return p;
  if (t.uniform) return ScaleAll(p, t.lane[0]);
  return ((p & 0xFF) * t.lane[0] >> 8) | (((p >> 8) & 0xFF) * t.lane[1] >> 8) << 8 |
         (((p >> 16) & 0xFF) * t.lane[2] >> 8) << 16 | ((p >> 24) * t.lane[3] >> 8) << 24;
}

// The premultiplied pixel of a plain color.
uint32_t Solid(SDL_Color c, const Lanes& l) {
  uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
  return Premultiplied(rgba, l);
}

// Texels the sampler may read (a sprite's rectangle of its texture).
struct TexelBox {
  int x0, y0, x1, y1;  // inclusive
};

enum class TintKind { None, Uniform, PerLane };

template <TintKind K>
[[gnu::always_inline]] inline uint32_t TintPixel(const Tint& t, uint32_t p) {
  if constexpr (K == TintKind::None) return p;
  else if constexpr (K == TintKind::Uniform) return ScaleAll(p, t.lane[0]);
  else return Apply(t, p);
}

// The steps k in [0, n) for which f + k * d stays in [lo, hiExcl).
void StepRange(int64_t f, int64_t d, int64_t lo, int64_t hiExcl, int64_t n, int64_t& k0, int64_t& k1) {
  int64_t a = 0, b = n;
  if (d == 0) {
    if (f < lo || f >= hiExcl) b = 0;
  } else if (d > 0) {
    a = CeilDiv(lo - f, d);
    b = CeilDiv(hiExcl - f, d);
  } else {
    a = FloorDiv(f - hiExcl, -d) + 1;
    b = FloorDiv(f - lo, -d) + 1;
  }
  k0 = std::max(k0, a);
  k1 = std::min(k1, b);
}

// One row of bilinear samples (16.16 texel positions, centres at whole numbers) over dst.
template <TintKind K>
void TexturedSpan(uint32_t* out, int64_t n, int64_t fu, int64_t fv, int64_t du, int64_t dv, const CpuImage& image,
                  const TexelBox& box, const Tint tint) {  // by value: out must not alias it
  const uint32_t* tex = image.px;
  const int64_t w = image.w;
  if (du == 65536 && dv == 0 && (fu & 0xFFFF) == 0 && (fv & 0xFFFF) == 0) {
    // One texel per pixel, centres aligned: the texels as they are.
    const uint32_t* line = tex + std::clamp<int64_t>(fv >> 16, box.y0, box.y1) * w;
    int64_t first = fu >> 16, a = std::clamp<int64_t>(box.x0 - first, 0, n), b = std::clamp<int64_t>(box.x1 + 1 - first, a, n);
    for (int64_t k = 0; k < a; ++k) out[k] = Over(TintPixel<K>(tint, line[box.x0]), out[k]);
    for (int64_t k = a; k < b; ++k) out[k] = Over(TintPixel<K>(tint, line[first + k]), out[k]);
    for (int64_t k = b; k < n; ++k) out[k] = Over(TintPixel<K>(tint, line[box.x1]), out[k]);
    return;
  }
  // Where both taps of both rows lie inside the box no clamping is needed.
  int64_t a = 0, b = n;
  StepRange(fu, du, int64_t(box.x0) << 16, int64_t(box.x1) << 16, n, a, b);
  StepRange(fv, dv, int64_t(box.y0) << 16, int64_t(box.y1) << 16, n, a, b);
  if (b < a) b = a;
  a = std::clamp<int64_t>(a, 0, n);
  b = std::clamp<int64_t>(b, a, n);
  auto clamped = [&](int64_t k) {
    int64_t u = fu + k * du, v = fv + k * dv;
    int64_t iu = u >> 16, iv = v >> 16;
    uint32_t wu = uint32_t(u >> 8) & 0xFF, wv = uint32_t(v >> 8) & 0xFF;
    int64_t u0 = std::clamp<int64_t>(iu, box.x0, box.x1), u1 = std::clamp<int64_t>(iu + 1, box.x0, box.x1);
    int64_t v0 = std::clamp<int64_t>(iv, box.y0, box.y1), v1 = std::clamp<int64_t>(iv + 1, box.y0, box.y1);
    const uint32_t* r0 = tex + v0 * w;
    const uint32_t* r1 = tex + v1 * w;
    uint32_t texel = Lerp2(Lerp2(r0[u0], r0[u1], wu), Lerp2(r1[u0], r1[u1], wu), wv);
    out[k] = Over(TintPixel<K>(tint, texel), out[k]);
  };
  for (int64_t k = 0; k < a; ++k) clamped(k);
  if (b > a) {
    RasterSpans::Span span{out + a, b - a, fu + a * du, fv + a * dv, du, dv, tex, w, RasterSpans::TintKind::None, {}};
    if constexpr (K == TintKind::Uniform) span.kind = RasterSpans::TintKind::Uniform;
    if constexpr (K == TintKind::PerLane) span.kind = RasterSpans::TintKind::PerLane;
    for (int i = 0; i < 4; ++i) span.tint[i] = tint.lane[i];
    RasterSpans::Run(span);
  }
  for (int64_t k = b; k < n; ++k) clamped(k);
}

struct RasterVertex {
  float x, y;      // screen pixels
  float u, v;      // texels
  SDL_Color color;
};

// Fills a convex polygon (3 or 4 vertices) whose attributes are affine over it. Pixels whose
// centres lie on an edge belong to one side only, so polygons sharing an edge never blend a
// pixel twice nor leave a gap.
void RasterPolygon(const SoftTarget& target, const SDL_Rect& clip, const RasterVertex* vin, int n,
                   const CpuImage* image, TexelBox box) {
  // Exact edge tests on positions snapped to 1/256 pixel.
  constexpr int kSub = 256;
  int64_t X[4], Y[4];
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(vin[i].x) || !std::isfinite(vin[i].y) || std::fabs(vin[i].x) > 1e6f ||
        std::fabs(vin[i].y) > 1e6f)
      return;
    X[i] = std::llround(double(vin[i].x) * kSub);
    Y[i] = std::llround(double(vin[i].y) * kSub);
  }
  int64_t area = 0;
  for (int i = 0; i < n; ++i) area += X[i] * Y[(i + 1) % n] - X[(i + 1) % n] * Y[i];
  if (area == 0) return;
  int order[4] = {0, 1, 2, 3};
  if (area < 0) std::reverse(order, order + n);

  SDL_FPoint p[3] = {{vin[0].x, vin[0].y}, {vin[1].x, vin[1].y}, {vin[2].x, vin[2].y}};
  float us[3] = {vin[0].u, vin[1].u, vin[2].u}, vs[3] = {vin[0].v, vin[1].v, vin[2].v};
  Plane pu, pv;
  if (!PlaneThrough(p, us, pu) || !PlaneThrough(p, vs, pv)) return;

  bool sameColor = true;
  for (int i = 1; i < n; ++i)
    sameColor = sameColor && std::memcmp(&vin[i].color, &vin[0].color, sizeof(SDL_Color)) == 0;
  Plane pc[4];
  if (!sameColor)
    for (int c = 0; c < 4; ++c) {
      auto channel = [&](int i) {
        const SDL_Color& k = vin[i].color;
        return float(c == 0 ? k.r : c == 1 ? k.g : c == 2 ? k.b : k.a);
      };
      float fc[3] = {channel(0), channel(1), channel(2)};
      PlaneThrough(p, fc, pc[c]);
    }
  const Lanes& lanes = target.lanes;
  Tint tint = MakeTint(vin[0].color, lanes);
  if (sameColor && tint.invisible) return;
  uint32_t solid = Solid(vin[0].color, lanes);

  int64_t minY = Y[0], maxY = Y[0];
  for (int i = 1; i < n; ++i) minY = std::min(minY, Y[i]), maxY = std::max(maxY, Y[i]);
  int rowFirst = int(std::max<int64_t>(FloorDiv(minY, kSub), clip.y));
  int rowEnd = int(std::min<int64_t>(CeilDiv(maxY, kSub) + 1, int64_t(clip.y) + clip.h));

  struct Edge {
    int64_t ax, ay, dx, dy;
    bool inclusive;
  };
  Edge edges[4];
  for (int k = 0; k < n; ++k) {
    int i = order[k], j = order[(k + 1) % n];
    int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
    // Of an edge and its reverse, exactly one owns the centres on it.
    edges[k] = {X[i], Y[i], dx, dy, dy > 0 || (dy == 0 && dx < 0)};
  }

  SDL_Surface* s = target.surface;
  constexpr int kPrefetchRows = 4;
  for (int row = rowFirst; row < rowEnd; ++row) {
    int64_t cy = int64_t(row) * kSub + kSub / 2;
    // The span is cut by the surface first and by the clip after, and texel steps start from
    // the surface's cut: a clipped redraw then samples exactly what a full one does.
    int64_t lo = 0, hi = s->w;
    for (int k = 0; k < n && lo < hi; ++k) {
      const Edge& e = edges[k];
      // Inside when cross(d, centre - a) > 0, i.e. C + K * column > 0.
      int64_t c = e.dx * (cy - e.ay) - e.dy * (kSub / 2 - e.ax);
      int64_t kk = -e.dy * kSub;
      if (kk == 0) {
        if (!(c > 0 || (c == 0 && e.inclusive))) lo = hi;
      } else if (kk > 0) {
        lo = std::max(lo, e.inclusive ? CeilDiv(-c, kk) : FloorDiv(-c, kk) + 1);
      } else {
        hi = std::min(hi, e.inclusive ? FloorDiv(c, -kk) + 1 : CeilDiv(c, -kk));
      }
    }
    const int64_t spanStart = lo;
    lo = std::max<int64_t>(lo, clip.x);
    hi = std::min<int64_t>(hi, int64_t(clip.x) + clip.w);
    if (lo >= hi) continue;
    uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(row) * s->pitch);
    // Small polygons land anywhere in a large frame: ask for the rows below early, since
    // the hardware only prefetches along a row.
    if (row + kPrefetchRows < rowEnd) {
      const uint8_t* ahead = reinterpret_cast<const uint8_t*>(out + lo) + kPrefetchRows * size_t(s->pitch);
      for (int64_t bytes = 0; bytes < (hi - lo) * 4 + 64; bytes += 64) __builtin_prefetch(ahead + bytes, 1);
    }
    double yc = row + 0.5, x0 = spanStart + 0.5;

    if (!image) {
      for (int64_t col = lo; col < hi; ++col) {
        uint32_t src = solid;
        if (!sameColor) {
          double xc = col + 0.5;
          SDL_Color k{Uint8(std::clamp(pc[0].At(xc, yc), 0.0, 255.0) + 0.5), Uint8(std::clamp(pc[1].At(xc, yc), 0.0, 255.0) + 0.5),
                      Uint8(std::clamp(pc[2].At(xc, yc), 0.0, 255.0) + 0.5), Uint8(std::clamp(pc[3].At(xc, yc), 0.0, 255.0) + 0.5)};
          src = Solid(k, lanes);
        }
        out[col] = Over(src, out[col]);
      }
      continue;
    }

    // Texel centres sit at +0.5: sample at (u - 0.5, v - 0.5) in 16.16 fixed point.
    int64_t fu = std::llround((pu.At(x0, yc) - 0.5) * 65536), fv = std::llround((pv.At(x0, yc) - 0.5) * 65536);
    int64_t du = std::llround(pu.dx * 65536), dv = std::llround(pv.dx * 65536);
    fu += (lo - spanStart) * du;
    fv += (lo - spanStart) * dv;
    const uint32_t* tex = image->px;
    const int w = image->w;
    if (sameColor) {
      uint32_t* dst = out + lo;
      if (tint.identity) TexturedSpan<TintKind::None>(dst, hi - lo, fu, fv, du, dv, *image, box, tint);
      else if (tint.uniform) TexturedSpan<TintKind::Uniform>(dst, hi - lo, fu, fv, du, dv, *image, box, tint);
      else TexturedSpan<TintKind::PerLane>(dst, hi - lo, fu, fv, du, dv, *image, box, tint);
      continue;
    }
    // Colors that vary over the polygon (gradients): rare, done plainly.
    for (int64_t col = lo; col < hi; ++col, fu += du, fv += dv) {
      int64_t iu = fu >> 16, iv = fv >> 16;
      uint32_t wu = uint32_t(fu >> 8) & 0xFF, wv = uint32_t(fv >> 8) & 0xFF;
      int64_t u0 = std::clamp<int64_t>(iu, box.x0, box.x1), u1 = std::clamp<int64_t>(iu + 1, box.x0, box.x1);
      int64_t v0 = std::clamp<int64_t>(iv, box.y0, box.y1), v1 = std::clamp<int64_t>(iv + 1, box.y0, box.y1);
      const uint32_t* r0 = tex + size_t(v0) * w;
      const uint32_t* r1 = tex + size_t(v1) * w;
      uint32_t texel = Lerp2(Lerp2(r0[u0], r0[u1], wu), Lerp2(r1[u0], r1[u1], wu), wv);
      double xc = col + 0.5;
      SDL_Color k{Uint8(std::clamp(pc[0].At(xc, yc), 0.0, 255.0) + 0.5), Uint8(std::clamp(pc[1].At(xc, yc), 0.0, 255.0) + 0.5),
                  Uint8(std::clamp(pc[2].At(xc, yc), 0.0, 255.0) + 0.5), Uint8(std::clamp(pc[3].At(xc, yc), 0.0, 255.0) + 0.5)};
      out[col] = Over(Apply(MakeTint(k, lanes), texel), out[col]);
    }
  }
}

// The software target of this renderer when it can be drawn on directly now: anything SDL
// has queued goes first, and a changed viewport or scale is left to SDL.
const SoftTarget* ReadySoftTarget(SDL_Renderer* sdl, const SDL_Rect* want, SDL_Rect& clip) {
  const SoftTarget* target = FindSoftTarget(sdl);
  if (!target || !target->surface->pixels || SDL_MUSTLOCK(target->surface)) return nullptr;
  SDL_Rect viewport;
  float sx = 1, sy = 1;
  SDL_RenderGetViewport(sdl, &viewport);
  SDL_RenderGetScale(sdl, &sx, &sy);
  SDL_Rect full{0, 0, target->surface->w, target->surface->h};
  if (sx != 1 || sy != 1 || viewport.x != 0 || viewport.y != 0 || viewport.w != full.w || viewport.h != full.h)
    return nullptr;
  clip = full;
  if (SDL_RenderIsClipEnabled(sdl)) {
    SDL_Rect c;
    SDL_RenderGetClipRect(sdl, &c);
    if (!SDL_IntersectRect(&full, &c, &clip)) clip = {0, 0, 0, 0};
  }
  if (want && !SDL_IntersectRect(&clip, want, &clip)) clip = {0, 0, 0, 0};
  SDL_RenderFlush(sdl);
  return target;
}

}  // namespace

// ---- Texture ----

namespace {
uint64_t gTextureVersions = 0;
}  // namespace

Texture::Texture(SDL_Texture* texture, int width, int height)
    : texture_(texture), width_(width), height_(height), version_(++gTextureVersions), changeBase_(version_) {
  Renderer* r = Renderer::Current();
  LiveTextures()[this] = {&texture_, r ? r->Sdl() : nullptr, nullptr};
}

Texture::~Texture() {
  LiveTextures().erase(this);
  if (texture_) SDL_DestroyTexture(texture_);
}

bool Texture::Empty() const { return !texture_ && !CpuOf(this); }

void Texture::Update(const void* rgba, int pitch, const SDL_Rect* area) {
  if (!rgba) return;
  SDL_Rect all{0, 0, width_, height_}, part = all;
  if (area && !SDL_IntersectRect(area, &all, &part)) return;
  if (texture_ && SDL_UpdateTexture(texture_, &part, rgba, pitch) != 0)
    Log::Warning(std::string("Could not update a texture: ") + SDL_GetError());
  auto it = LiveTextures().find(this);
  if (it != LiveTextures().end() && it->second.cpu) {
    // rgba starts at the requested corner; clipping may have moved it.
    int ox = area ? part.x - area->x : 0, oy = area ? part.y - area->y : 0;
    CopyPixels(*it->second.cpu, static_cast<const uint8_t*>(rgba) + size_t(oy) * pitch + ox * 4, pitch, part);
  }
  if (changed_.w <= 0 || changed_.h <= 0) changed_ = part;
  else SDL_UnionRect(&changed_, &part, &changed_);
  version_ = ++gTextureVersions;
}

bool Texture::ChangedSince(uint64_t seen, SDL_Rect& area) const {
  if (seen == version_) {
    area = {0, 0, 0, 0};
    return true;
  }
  if (seen != changeBase_) return false;
  area = changed_;
  return true;
}

void Texture::SettleChanges() {
  changeBase_ = version_;
  changed_ = {0, 0, 0, 0};
}

// ---- Sprite ----

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, Vec2 pivot, float pixelsPerUnit) {
  auto sprite = std::make_shared<Sprite>();
  if (texture) sprite->rect = {0, 0, float(texture->Width()), float(texture->Height())};
  sprite->texture = std::move(texture);
  sprite->pivot = pivot;
  sprite->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
  return sprite;
}

// ---- RenderContext ----

namespace {
Uint8 ToByte(float v) { return Uint8(Clamp01(v) * 255.0f + 0.5f); }

SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// Two triangles over four corners given in order from the top-left on screen: in that order
// SDL's own software renderer recognises an unturned quad and blits it.
const int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// SDL draws what the software path cannot within the same clip.
struct SdlClip {
  SDL_Renderer* sdl;
  SdlClip(SDL_Renderer* r, const SDL_Rect* clip) : sdl(clip ? r : nullptr) {
    if (sdl) SDL_RenderSetClipRect(sdl, clip);
  }
  ~SdlClip() {
    if (sdl) SDL_RenderSetClipRect(sdl, nullptr);
  }
};

void ExecSprite(SDL_Renderer* sdl, const Sprite& sprite, const Affine2D& screen, Color tint, const SDL_Rect* want) {
  const Texture& tex = *sprite.texture;
  Vec2 size = sprite.WorldSize();
  float x0 = -sprite.pivot.x * size.x, x1 = x0 + size.x;
  float y0 = -sprite.pivot.y * size.y, y1 = y0 + size.y;
  const Rect& r = sprite.rect;
  SDL_Color c = ToSdl(tint);
  auto screenOf = [&](float x, float y) { return screen.Apply({x, y, 0}); };
  Vec3 bl = screenOf(x0, y0), br = screenOf(x1, y0), tr = screenOf(x1, y1), tl = screenOf(x0, y1);

  SDL_Rect clip;
  if (const CpuImage* cpu = CpuOf(&tex)) {
    const SoftTarget* target = ReadySoftTarget(sdl, want, clip);
    if (target && target->lanes == cpu->lanes) {
      // Unturned and one texel per pixel: snap to whole pixels, which copies texels as they
      // are instead of blurring them by a fraction of a pixel.
      if (r.width > 0 && r.height > 0 && std::fabs(bl.y - br.y) < 1e-3f && std::fabs(bl.x - tl.x) < 1e-3f &&
          std::fabs((br.x - bl.x) / r.width - 1) < 1e-4f && std::fabs((bl.y - tl.y) / r.height - 1) < 1e-4f) {
        float dx = std::round(tl.x - r.x) - (tl.x - r.x), dy = std::round(tl.y - r.y) - (tl.y - r.y);
        for (Vec3* p : {&bl, &br, &tr, &tl}) p->x += dx, p->y += dy;
      }
      RasterVertex v[4] = {{bl.x, bl.y, r.x, r.y + r.height, c},
                           {br.x, br.y, r.x + r.width, r.y + r.height, c},
                           {tr.x, tr.y, r.x + r.width, r.y, c},
                           {tl.x, tl.y, r.x, r.y, c}};
      const CpuImage& image = *cpu;
      TexelBox box{std::clamp(int(std::floor(r.x)), 0, image.w - 1), std::clamp(int(std::floor(r.y)), 0, image.h - 1),
                   std::clamp(int(std::ceil(r.x + r.width)) - 1, 0, image.w - 1),
                   std::clamp(int(std::ceil(r.y + r.height)) - 1, 0, image.h - 1)};
      RasterPolygon(*target, clip, v, 4, &image, box);
      return;
    }
  }
  if (!tex.Sdl()) return;  // its only copy is for a software target that cannot take it now

  float u0 = r.x / tex.Width(), u1 = (r.x + r.width) / tex.Width();
  float vTop = r.y / tex.Height(), vBottom = (r.y + r.height) / tex.Height();
  SDL_Vertex v[4] = {{{tl.x, tl.y}, c, {u0, vTop}}, {{tr.x, tr.y}, c, {u1, vTop}},
                     {{br.x, br.y}, c, {u1, vBottom}}, {{bl.x, bl.y}, c, {u0, vBottom}}};
  SdlClip scope(sdl, want);
  SDL_RenderGeometry(sdl, tex.Sdl(), v, 4, kQuadIndices, 6);
}

void ExecQuad(SDL_Renderer* sdl, const Rect& local, const Affine2D& screen, Color color, const SDL_Rect* want) {
  SDL_Color c = ToSdl(color);
  auto corner = [&](float x, float y) {
    Vec3 p = screen.Apply({x, y, 0});
    return SDL_Vertex{{p.x, p.y}, c, {0, 0}};
  };
  SDL_Vertex v[4] = {corner(local.x, local.YMax()), corner(local.XMax(), local.YMax()), corner(local.XMax(), local.y),
                     corner(local.x, local.y)};
  SDL_Rect clip;
  if (const SoftTarget* target = ReadySoftTarget(sdl, want, clip)) {
    RasterVertex rv[4];
    for (int i = 0; i < 4; ++i) rv[i] = {v[i].position.x, v[i].position.y, 0, 0, c};
    RasterPolygon(*target, clip, rv, 4, nullptr, {});
    return;
  }
  // Untextured geometry blends by the renderer's draw mode.
  SdlClip scope(sdl, want);
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(sdl, nullptr, v, 4, kQuadIndices, 6);
}

void ExecGeometry(SDL_Renderer* sdl, const Texture* texture, const std::vector<SDL_Vertex>& vertices, const SDL_Rect* want) {
  size_t count = vertices.size() - vertices.size() % 3;
  const CpuImage* image = texture ? CpuOf(texture) : nullptr;
  SDL_Rect clip;
  const SoftTarget* target = (!texture || image) ? ReadySoftTarget(sdl, want, clip) : nullptr;
  if (!target || (image && image->lanes != target->lanes)) {
    if (texture && !texture->Sdl()) return;  // its only copy is for a software target that cannot take it now
    SdlClip scope(sdl, want);
    if (!texture) SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(sdl, texture ? texture->Sdl() : nullptr, vertices.data(), int(count), nullptr, 0);
    return;
  }
  float tw = image ? float(image->w) : 1, th = image ? float(image->h) : 1;
  TexelBox box = image ? TexelBox{0, 0, image->w - 1, image->h - 1} : TexelBox{};
  for (size_t i = 0; i < count; i += 3) {
    RasterVertex rv[3];
    for (int k = 0; k < 3; ++k) {
      const SDL_Vertex& s = vertices[i + k];
      rv[k] = {s.position.x, s.position.y, s.tex_coord.x * tw, s.tex_coord.y * th, s.color};
    }
    RasterPolygon(*target, clip, rv, 3, image, box);
  }
}

const SDL_Rect* ClipOrNull(const SDL_Rect& clip) { return clip.w >= 0 ? &clip : nullptr; }
}  // namespace

void RenderContext::Record(DrawItem&& item) const {
  item.drawer = drawer;
  item.clip = clip;
  if (SDL_RenderIsClipEnabled(sdl)) {  // a drawer's own clip on the SDL renderer holds too
    SDL_Rect own;
    SDL_RenderGetClipRect(sdl, &own);
    if (item.clip.w < 0) item.clip = own;
    else if (!SDL_IntersectRect(&item.clip, &own, &item.clip)) item.clip = {0, 0, 0, 0};
  }
  item.index = (!record->empty() && record->back().drawer == drawer) ? record->back().index + 1 : 0;
  if (item.texture) item.textureVersion = item.texture->Version();
  DrawList::Finish(item, screenWidth, screenHeight);
  if (item.bounds.w > 0 && item.bounds.h > 0) record->push_back(std::move(item));
}

void RenderContext::DrawSprite(const Sprite& sprite, const Affine2D& world, Color tint) const {
  DrawSpriteScreen(sprite, worldToScreen * world, tint);
}

// The sprite's local quad spans its world size around the pivot with y up, so a screen
// matrix coming from the world (or a canvas) carries the flip to y down.
void RenderContext::DrawSpriteScreen(const Sprite& sprite, const Affine2D& screen, Color tint) const {
  if (!sdl || !sprite.texture || sprite.texture->Empty() || tint.a <= 0) return;
  if (sprite.texture->Width() <= 0 || sprite.texture->Height() <= 0) return;
  if (record) {
    DrawItem item;
    item.kind = DrawItem::Kind::Sprite;
    item.sprite = sprite;
    item.texture = sprite.texture.get();
    item.screen = screen;
    item.color = tint;
    Record(std::move(item));
    return;
  }
  ExecSprite(sdl, sprite, screen, tint, ClipOrNull(clip));
}

void RenderContext::FillQuadScreen(const Rect& local, const Affine2D& screen, Color color) const {
  if (!sdl || color.a <= 0) return;
  if (record) {
    DrawItem item;
    item.kind = DrawItem::Kind::Quad;
    item.local = local;
    item.screen = screen;
    item.color = color;
    Record(std::move(item));
    return;
  }
  ExecQuad(sdl, local, screen, color, ClipOrNull(clip));
}

void RenderContext::DrawGeometry(const Texture* texture, const std::vector<SDL_Vertex>& vertices) const {
  if (!sdl || vertices.size() < 3) return;
  if (record) {
    DrawItem item;
    item.kind = DrawItem::Kind::Geometry;
    item.texture = texture;
    item.vertices = vertices;
    Record(std::move(item));
    return;
  }
  ExecGeometry(sdl, texture, vertices, ClipOrNull(clip));
}

void RenderContext::Execute(const DrawItem& item, const SDL_Rect& area) const {
  if (!sdl) return;
  SDL_Rect within = area;
  if (item.clip.w >= 0 && !SDL_IntersectRect(&area, &item.clip, &within)) return;
  switch (item.kind) {
    case DrawItem::Kind::Sprite:
      if (item.sprite.texture) ExecSprite(sdl, item.sprite, item.screen, item.color, &within);
      break;
    case DrawItem::Kind::Quad:
      ExecQuad(sdl, item.local, item.screen, item.color, &within);
      break;
    case DrawItem::Kind::Geometry:
      ExecGeometry(sdl, item.texture, item.vertices, &within);
      break;
  }
}

// ---- Renderable registry ----

namespace {
std::vector<Renderable*>& Registry() {
  static std::vector<Renderable*> all;
  return all;
}
uint64_t nextCreation = 0;
uint64_t removals = 0;
}  // namespace

namespace detail {
// Lets the Renderer notice renderables destroyed while it draws.
uint64_t RenderableRemovals() { return removals; }
}  // namespace detail

Renderable::Renderable() : creation_(nextCreation++) { Registry().push_back(this); }

Renderable::~Renderable() {
  ++removals;
  auto& all = Registry();
  // Usually the newest goes first (scene teardown), so search from the back.
  auto it = std::find(all.rbegin(), all.rend(), this);
  if (it != all.rend()) all.erase(std::next(it).base());
}

const std::vector<Renderable*>& Renderable::All() { return Registry(); }

}  // namespace engine
