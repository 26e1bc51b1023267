#include "engine/render/Render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Picture.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameBands.h"
#include "engine/render/Premultiply.h"
#include "engine/render/Raster.h"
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

using Raster::kAlphaShift;
using Raster::Lanes;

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
  // Small textures (sprites, the particle dot, icons) also keep their texels with the edges
  // repeated one texel outwards, (w + 2) x (h + 2): filtered rows then read past an edge
  // the quick way instead of holding each tap to it.
  std::vector<uint32_t> padded;
  // A second copy of bigger ones would weigh on memory: UI pictures are drawn 1:1 anyway.
  static constexpr int64_t kMaxPadded = int64_t{64} * 64;

  // Brings the padded copy up to date where area (texels) changed.
  void Pad(SDL_Rect area) {
    if (int64_t(w) * h > kMaxPadded || !px) return;
    const int pw = w + 2;
    if (padded.empty()) padded.resize(size_t(pw) * (h + 2)), area = {0, 0, w, h};
    const int x0 = std::max(area.x - 1, -1), x1 = std::min(area.x + area.w, w);
    const int y0 = std::max(area.y - 1, -1), y1 = std::min(area.y + area.h, h);
    for (int y = y0; y <= y1; ++y) {
      const uint32_t* src = px + size_t(std::clamp(y, 0, h - 1)) * w;
      uint32_t* dst = padded.data() + size_t(y + 1) * pw + 1;
      for (int x = x0; x <= x1; ++x) dst[x] = src[std::clamp(x, 0, w - 1)];
    }
  }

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

void CopyPixels(CpuImage& image, const uint8_t* rgba, int pitch, SDL_Rect area) {
  for (int y = 0; y < area.h; ++y)
    Raster::PremultiplyRow(rgba + size_t(y) * pitch, image.Writable() + size_t(area.y + y) * image.w + area.x,
                           size_t(area.w), image.lanes);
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
  if (share && share->Width() == image->w && share->Height() == image->h &&
      ReadsAsPremultiplied(*share, image->lanes)) {
    image->px = reinterpret_cast<const uint32_t*>(share->Pixels());
    image->shared = std::move(share);
  } else {
    image->own.resize(size_t(image->w) * image->h);
    image->px = image->own.data();
    if (rgba)
      CopyPixels(*image, static_cast<const uint8_t*>(rgba), pitch, {0, 0, image->w, image->h});
    else
      std::fill(image->own.begin(), image->own.end(), 0u);
  }
  if (!image->shared) image->Pad({0, 0, image->w, image->h});  // a shared picture may change behind our back
  entry.cpu = std::move(image);
}

// A picture nobody else holds becomes the texture's pixels: premultiplied where it lies, the
// same values CopyPixels would give, so a big one never exists twice while it is uploaded.
bool AdoptTexturePixels(const Texture* texture, SDL_Renderer* owner, std::shared_ptr<Picture> picture) {
  auto it = LiveTextures().find(texture);
  const SoftTarget* target = FindSoftTarget(owner);
  if (it == LiveTextures().end() || !target || !picture || !(target->lanes == Lanes{}) ||
      SDL_BYTEORDER != SDL_LIL_ENDIAN || picture->Width() != texture->Width() ||
      picture->Height() != texture->Height() || picture->Pitch() != picture->Width() * 4)
    return false;
  uint8_t* bytes = picture->Pixels();
  Raster::PremultiplyRow(bytes, reinterpret_cast<uint32_t*>(bytes), size_t(picture->Width()) * picture->Height(),
                         target->lanes);
  auto image = std::make_unique<CpuImage>();
  image->w = texture->Width();
  image->h = texture->Height();
  image->lanes = target->lanes;
  image->px = reinterpret_cast<const uint32_t*>(bytes);
  image->shared = std::move(picture);
  image->Pad({0, 0, image->w, image->h});  // nobody else holds the picture to change it
  it->second.owner = owner;
  it->second.cpu = std::move(image);
  return true;
}

}  // namespace detail

namespace {

Raster::Target WholeSurface(const SoftTarget& t) {
  return {static_cast<uint8_t*>(t.surface->pixels), t.surface->pitch, {0, 0, t.surface->w, t.surface->h}, t.lanes};
}

Raster::Image ImageOf(const CpuImage& image) {
  return {image.w, image.h, image.px, image.padded.empty() ? nullptr : image.padded.data()};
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
    CopyPixels(*it->second.cpu, static_cast<const uint8_t*>(rgba) + size_t(oy) * pitch + size_t(ox) * 4, pitch, part);
    if (!it->second.cpu->padded.empty()) it->second.cpu->Pad(part);
  }
  MarkChanged(part);
}

void Texture::MarkChanged(const SDL_Rect& part) {
  if (changed_.w <= 0 || changed_.h <= 0)
    changed_ = part;
  else
    SDL_UnionRect(&changed_, &part, &changed_);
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

// The quad's corners on screen, bottom-left first, counter-clockwise in the sprite.
struct SpriteCorners {
  Vec3 bl, br, tr, tl;
};

SpriteCorners CornersOf(const Sprite& sprite, const Affine2D& screen) {
  Vec2 size = sprite.WorldSize();
  float x0 = -sprite.pivot.x * size.x, x1 = x0 + size.x;
  float y0 = -sprite.pivot.y * size.y, y1 = y0 + size.y;
  auto screenOf = [&](float x, float y) { return screen.Apply({x, y, 0}); };
  return {screenOf(x0, y0), screenOf(x1, y0), screenOf(x1, y1), screenOf(x0, y1)};
}

// The sprite drawn by the engine's rasteriser; false when its texture has no CPU copy in
// the target's lanes (SDL draws it then).
bool CpuSprite(const Raster::Target& target, const SDL_Rect& clip, const Sprite& sprite, const Affine2D& screen,
               Color tint) {
  const CpuImage* cpu = CpuOf(sprite.texture.get());
  if (!cpu || !(target.lanes == cpu->lanes)) return false;
  const Rect& r = sprite.rect;
  SDL_Color c = ToSdl(tint);
  auto [bl, br, tr, tl] = CornersOf(sprite, screen);
  // Unturned and one texel per pixel: snap to whole pixels, which copies texels as they
  // are instead of blurring them by a fraction of a pixel.
  if (r.width > 0 && r.height > 0 && std::fabs(bl.y - br.y) < 1e-3f && std::fabs(bl.x - tl.x) < 1e-3f &&
      std::fabs((br.x - bl.x) / r.width - 1) < 1e-4f && std::fabs((bl.y - tl.y) / r.height - 1) < 1e-4f) {
    float dx = std::round(tl.x - r.x) - (tl.x - r.x), dy = std::round(tl.y - r.y) - (tl.y - r.y);
    for (Vec3* p : {&bl, &br, &tr, &tl}) p->x += dx, p->y += dy;
  }
  Raster::Vertex v[4] = {{bl.x, bl.y, r.x, r.y + r.height, c},
                         {br.x, br.y, r.x + r.width, r.y + r.height, c},
                         {tr.x, tr.y, r.x + r.width, r.y, c},
                         {tl.x, tl.y, r.x, r.y, c}};
  const CpuImage& image = *cpu;
  Raster::TexelBox box{std::clamp(int(std::floor(r.x)), 0, image.w - 1),
                       std::clamp(int(std::floor(r.y)), 0, image.h - 1),
                       std::clamp(int(std::ceil(r.x + r.width)) - 1, 0, image.w - 1),
                       std::clamp(int(std::ceil(r.y + r.height)) - 1, 0, image.h - 1)};
  Raster::Image pixels = ImageOf(image);
  Raster::FillPolygon(target, clip, v, 4, &pixels, box);
  return true;
}

void QuadCorners(const Rect& local, const Affine2D& screen, SDL_Color c, SDL_Vertex v[4]) {
  auto corner = [&](float x, float y) {
    Vec3 p = screen.Apply({x, y, 0});
    return SDL_Vertex{{p.x, p.y}, c, {0, 0}};
  };
  v[0] = corner(local.x, local.YMax()), v[1] = corner(local.XMax(), local.YMax());
  v[2] = corner(local.XMax(), local.y), v[3] = corner(local.x, local.y);
}

void CpuQuad(const Raster::Target& target, const SDL_Rect& clip, const Rect& local, const Affine2D& screen,
             Color color) {
  SDL_Vertex v[4];
  QuadCorners(local, screen, ToSdl(color), v);
  Raster::Vertex rv[4];
  for (int i = 0; i < 4; ++i) rv[i] = {v[i].position.x, v[i].position.y, 0, 0, v[i].color};
  Raster::FillPolygon(target, clip, rv, 4, nullptr, {});
}

bool SameVertex(const SDL_Vertex& a, const SDL_Vertex& b) { return std::memcmp(&a, &b, sizeof(SDL_Vertex)) == 0; }

// Whether triangles (a, b, c) and (a, c, d) make one convex quad a, b, c, d of one color
// whose texture coordinates are affine over it (a particle, a sprite as geometry): drawn as
// one polygon it is set up once and has no inner edge, and covers the same pixels.
bool OneQuad(const SDL_Vertex* t) {
  const SDL_Vertex &a = t[0], &b = t[1], &c = t[2], &d = t[5];
  if (!SameVertex(t[3], a) || !SameVertex(t[4], c)) return false;
  for (const SDL_Vertex* v : {&b, &c, &d})
    if (std::memcmp(&v->color, &a.color, sizeof(SDL_Color)) != 0) return false;
  const SDL_FPoint* p[4] = {&a.position, &b.position, &c.position, &d.position};
  double turn[4];
  for (int i = 0; i < 4; ++i) {
    const SDL_FPoint &o = *p[i], &q = *p[(i + 1) % 4], &r = *p[(i + 2) % 4];
    turn[i] = (double(q.x) - o.x) * (double(r.y) - q.y) - (double(q.y) - o.y) * (double(r.x) - q.x);
  }
  const bool ccw = turn[0] > 0;
  for (double k : turn)
    if (k == 0 || (k > 0) != ccw) return false;
  // d in the frame of a, b, c: d = a + s (b - a) + r (c - a); its texture coordinates must
  // be where the plane through the other three puts them (to a thousandth of the texture).
  const double bx = double(b.position.x) - a.position.x, by = double(b.position.y) - a.position.y;
  const double cx = double(c.position.x) - a.position.x, cy = double(c.position.y) - a.position.y;
  const double dx = double(d.position.x) - a.position.x, dy = double(d.position.y) - a.position.y;
  const double det = bx * cy - cx * by;
  if (det == 0) return false;
  const double s = (dx * cy - cx * dy) / det, r = (bx * dy - dx * by) / det;
  auto off = [&](float SDL_FPoint::*axis) {
    double want = (a.tex_coord.*axis) + s * (double(b.tex_coord.*axis) - a.tex_coord.*axis) +
                  r * (double(c.tex_coord.*axis) - a.tex_coord.*axis);
    return std::fabs(want - d.tex_coord.*axis);
  };
  return off(&SDL_FPoint::x) < 1e-3 && off(&SDL_FPoint::y) < 1e-3;
}

// False when the texture has no CPU copy in the target's lanes.
bool CpuGeometry(const Raster::Target& target, const SDL_Rect& clip, const Texture* texture,
                 const std::vector<SDL_Vertex>& vertices) {
  const CpuImage* image = texture ? CpuOf(texture) : nullptr;
  if (texture && (!image || !(image->lanes == target.lanes))) return false;
  size_t count = vertices.size() - vertices.size() % 3;
  float tw = image ? float(image->w) : 1, th = image ? float(image->h) : 1;
  Raster::TexelBox box = image ? Raster::TexelBox{0, 0, image->w - 1, image->h - 1} : Raster::TexelBox{};
  Raster::Image pixels = image ? ImageOf(*image) : Raster::Image{};
  // Many small triangles (particles) against a band or a dirty rectangle: most lie outside.
  const float top = float(clip.y) - 1, bottom = float(clip.y + clip.h) + 1;
  const float left = float(clip.x) - 1, right = float(clip.x + clip.w) + 1;
  auto outside = [&](const SDL_Vertex* v, int n) {
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (int k = 1; k < n; ++k) {
      x0 = std::min(x0, v[k].position.x), x1 = std::max(x1, v[k].position.x);
      y0 = std::min(y0, v[k].position.y), y1 = std::max(y1, v[k].position.y);
    }
    return y1 < top || y0 > bottom || x1 < left || x0 > right;
  };
  auto fill = [&](const SDL_Vertex* const* corner, int n) {
    Raster::Vertex rv[4];
    for (int k = 0; k < n; ++k) {
      const SDL_Vertex& s = *corner[k];
      rv[k] = {s.position.x, s.position.y, s.tex_coord.x * tw, s.tex_coord.y * th, s.color};
    }
    Raster::FillPolygon(target, clip, rv, n, image ? &pixels : nullptr, box);
  };
  auto triangle = [&](const SDL_Vertex* t) {
    const SDL_Vertex* corner[3] = {&t[0], &t[1], &t[2]};
    if (!outside(t, 3)) fill(corner, 3);
  };
  // Triangles go in pairs from the first, whatever is culled, so that every band and dirty
  // rectangle draws a pair the same way.
  for (size_t i = 0; i < count; i += 6) {
    const SDL_Vertex* t = vertices.data() + i;
    if (i + 6 > count) {
      triangle(t);
      break;
    }
    if (outside(t, 6)) continue;  // before the quad test: a band sees few of a system's particles
    if (OneQuad(t)) {
      const SDL_Vertex* corner[4] = {&t[0], &t[1], &t[2], &t[5]};
      fill(corner, 4);
    } else {
      triangle(t);
      triangle(t + 3);
    }
  }
  return true;
}

void ExecSprite(SDL_Renderer* sdl, const Sprite& sprite, const Affine2D& screen, Color tint, const SDL_Rect* want) {
  const Texture& tex = *sprite.texture;
  SDL_Rect clip;
  if (CpuOf(&tex))
    if (const SoftTarget* target = ReadySoftTarget(sdl, want, clip))
      if (CpuSprite(WholeSurface(*target), clip, sprite, screen, tint)) return;
  if (!tex.Sdl()) return;  // its only copy is for a software target that cannot take it now

  const Rect& r = sprite.rect;
  SDL_Color c = ToSdl(tint);
  auto [bl, br, tr, tl] = CornersOf(sprite, screen);
  const float texW = float(tex.Width()), texH = float(tex.Height());
  float u0 = r.x / texW, u1 = (r.x + r.width) / texW;
  float vTop = r.y / texH, vBottom = (r.y + r.height) / texH;
  SDL_Vertex v[4] = {{{tl.x, tl.y}, c, {u0, vTop}},
                     {{tr.x, tr.y}, c, {u1, vTop}},
                     {{br.x, br.y}, c, {u1, vBottom}},
                     {{bl.x, bl.y}, c, {u0, vBottom}}};
  SdlClip scope(sdl, want);
  SDL_RenderGeometry(sdl, tex.Sdl(), v, 4, kQuadIndices, 6);
}

void ExecQuad(SDL_Renderer* sdl, const Rect& local, const Affine2D& screen, Color color, const SDL_Rect* want) {
  SDL_Rect clip;
  if (const SoftTarget* target = ReadySoftTarget(sdl, want, clip)) {
    CpuQuad(WholeSurface(*target), clip, local, screen, color);
    return;
  }
  SDL_Vertex v[4];
  QuadCorners(local, screen, ToSdl(color), v);
  // Untextured geometry blends by the renderer's draw mode.
  SdlClip scope(sdl, want);
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(sdl, nullptr, v, 4, kQuadIndices, 6);
}

void ExecGeometry(SDL_Renderer* sdl, const Texture* texture, const std::vector<SDL_Vertex>& vertices,
                  const SDL_Rect* want) {
  SDL_Rect clip;
  if (!texture || CpuOf(texture))
    if (const SoftTarget* target = ReadySoftTarget(sdl, want, clip))
      if (CpuGeometry(WholeSurface(*target), clip, texture, vertices)) return;
  if (texture && !texture->Sdl()) return;  // its only copy is for a software target that cannot take it now
  size_t count = vertices.size() - vertices.size() % 3;
  SdlClip scope(sdl, want);
  if (!texture) SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(sdl, texture ? texture->Sdl() : nullptr, vertices.data(), int(count), nullptr, 0);
}

// Draws an item on a CPU target without SDL; false when SDL would have to draw it.
bool CpuExecute(const Raster::Target& target, const DrawItem& item, const SDL_Rect& clip) {
  switch (item.kind) {
    case DrawItem::Kind::Sprite:
      return !item.sprite.texture || CpuSprite(target, clip, item.sprite, item.screen, item.color);
    case DrawItem::Kind::Quad:
      CpuQuad(target, clip, item.local, item.screen, item.color);
      return true;
    case DrawItem::Kind::Geometry:
      return CpuGeometry(target, clip, item.texture, item.vertices);
  }
  return false;
}

// Whether CpuExecute can draw the item on a target in these lanes.
bool CpuDrawable(const DrawItem& item, const Lanes& lanes) {
  const Texture* texture = item.kind == DrawItem::Kind::Sprite ? item.sprite.texture.get() : item.texture;
  if (item.kind == DrawItem::Kind::Quad || !texture) return true;
  const CpuImage* image = CpuOf(texture);
  return image && image->lanes == lanes;
}

const SDL_Rect* ClipOrNull(const SDL_Rect& clip) { return clip.w >= 0 ? &clip : nullptr; }
}  // namespace

void RenderContext::Record(DrawItem&& item) const {
  item.drawer = drawer;
  item.clip = clip;
  if (SDL_RenderIsClipEnabled(sdl)) {  // a drawer's own clip on the SDL renderer holds too
    SDL_Rect own;
    SDL_RenderGetClipRect(sdl, &own);
    if (item.clip.w < 0)
      item.clip = own;
    else if (!SDL_IntersectRect(&item.clip, &own, &item.clip))
      item.clip = {0, 0, 0, 0};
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

bool RenderContext::DrawBands(const std::vector<DrawItem>& items, const SDL_Rect& area, SDL_Color background) const {
  if (!sdl || SDL_RenderIsClipEnabled(sdl)) return false;
  SDL_Rect clip;
  const SoftTarget* target = ReadySoftTarget(sdl, &area, clip);
  if (!target || clip.w <= 0 || clip.h <= 0) return false;
  for (const DrawItem& item : items)
    if (!CpuDrawable(item, target->lanes)) return false;
  const Raster::Target surface = WholeSurface(*target);
  const uint32_t fill = SDL_MapRGBA(target->surface->format, background.r, background.g, background.b, background.a);
  // Enough bands for the two threads to even out, few enough that polygons crossing a band's
  // edge are rarely set up twice.
  const int bandRows = std::max(32, (clip.h + 15) / 16);
  const int bands = (clip.h + bandRows - 1) / bandRows;
  FrameBands::Run(bands, [&](int band) {
    const int y0 = clip.y + band * bandRows;
    const SDL_Rect rows{clip.x, y0, clip.w, std::min(bandRows, clip.y + clip.h - y0)};
    for (int y = rows.y; y < rows.y + rows.h; ++y) std::fill_n(surface.Row(y) + rows.x, rows.w, fill);
    for (const DrawItem& item : items) {
      if (!SDL_HasIntersection(&item.bounds, &rows)) continue;
      SDL_Rect within = rows;
      if (item.clip.w >= 0 && !SDL_IntersectRect(&rows, &item.clip, &within)) continue;
      CpuExecute(surface, item, within);
    }
  });
  return true;
}

bool RenderContext::DrawsOnCpu() const { return sdl && FindSoftTarget(sdl); }

namespace {
DrawItem SpriteItem(const RenderContext& context, const Sprite& sprite, const Affine2D& screen) {
  DrawItem item;
  item.kind = DrawItem::Kind::Sprite;
  item.sprite = sprite;
  item.texture = sprite.texture.get();
  item.screen = screen;
  item.clip = context.clip;
  DrawList::Finish(item, context.screenWidth, context.screenHeight);
  return item;
}
}  // namespace

SDL_Rect RenderContext::SpriteBounds(const Sprite& sprite, const Affine2D& screen) const {
  return SpriteItem(*this, sprite, screen).bounds;
}

SDL_Rect RenderContext::SpriteTexelsOnScreen(const Sprite& sprite, const Affine2D& screen,
                                             const SDL_Rect& texels) const {
  return DrawList::TexelsOnScreen(SpriteItem(*this, sprite, screen), texels);
}

bool RenderContext::DrawLayer(Texture& layer, const SDL_Rect& layerArea, const SDL_Rect& part,
                              const std::vector<LayerPart>& parts) const {
  const SoftTarget* screen = sdl ? FindSoftTarget(sdl) : nullptr;
  auto it = LiveTextures().find(&layer);
  if (!screen || it == LiveTextures().end() || !it->second.cpu) return false;
  CpuImage& image = *it->second.cpu;
  if (!(image.lanes == screen->lanes) || image.w != layerArea.w || image.h != layerArea.h) return false;
  SDL_Rect area = part;
  if (clip.w >= 0 && !SDL_IntersectRect(&part, &clip, &area)) return true;
  SDL_Rect within;
  if (!SDL_IntersectRect(&area, &layerArea, &within)) return true;
  const Raster::Target target{reinterpret_cast<uint8_t*>(image.Writable()), image.w * 4, layerArea, image.lanes};
  for (int y = within.y; y < within.y + within.h; ++y) std::fill_n(target.Row(y) + within.x, within.w, 0u);
  for (const LayerPart& p : parts)
    if (!p.sprite || !p.sprite->texture || !CpuSprite(target, within, *p.sprite, p.screen, p.tint)) return false;
  for (int y = within.y; y < within.y + within.h; ++y) {
    const uint32_t* row = target.Row(y);
    uint32_t seeThrough = 0;
    for (int x = within.x; x < within.x + within.w; ++x)
      seeThrough |= uint32_t(row[x] != 0 && (row[x] >> kAlphaShift) != 255);
    if (seeThrough) return false;
  }
  const SDL_Rect drawn{within.x - layerArea.x, within.y - layerArea.y, within.w, within.h};
  if (!image.padded.empty()) image.Pad(drawn);
  layer.MarkChanged(drawn);
  return true;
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
