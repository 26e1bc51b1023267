#include "engine/render/RasterBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Picture.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameBands.h"
#include "engine/render/Premultiply.h"

// SDL's software renderer blends tinted or turned quads pixel by pixel through its generic
// blitter, tens of nanoseconds a pixel. On a CPU surface (headless, or a window presented
// through shared memory) the primitives below draw straight into that surface instead, from
// premultiplied CPU copies of the textures. Both outputs use this one path, so a headless
// frame shows what such a window shows.

namespace engine {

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
struct CpuImage : TextureImage {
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

  void Update(const uint8_t* rgba, int pitch, const SDL_Rect& area) override;
};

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

void CpuImage::Update(const uint8_t* rgba, int pitch, const SDL_Rect& area) {
  CopyPixels(*this, rgba, pitch, area);
  if (!padded.empty()) Pad(area);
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
Raster::Image PixelsOf(const CpuImage& image) {
  return {image.w, image.h, image.px, image.padded.empty() ? nullptr : image.padded.data()};
}

void CpuSprite(const Raster::Target& target, const SDL_Rect& clip, const CpuImage& image, const Sprite& sprite,
               const Affine2D& screen, Color tint) {
  const Rect& r = sprite.rect;
  SDL_Color c = Shapes::ToSdl(tint);
  auto [bl, br, tr, tl] = Shapes::CornersOf(sprite, screen);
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
  Raster::TexelBox box{std::clamp(int(std::floor(r.x)), 0, image.w - 1),
                       std::clamp(int(std::floor(r.y)), 0, image.h - 1),
                       std::clamp(int(std::ceil(r.x + r.width)) - 1, 0, image.w - 1),
                       std::clamp(int(std::ceil(r.y + r.height)) - 1, 0, image.h - 1)};
  Raster::Image pixels = PixelsOf(image);
  Raster::FillPolygon(target, clip, v, 4, &pixels, box);
}
void CpuQuad(const Raster::Target& target, const SDL_Rect& clip, const Rect& local, const Affine2D& screen,
             Color color) {
  SDL_Vertex v[4];
  Shapes::QuadCorners(local, screen, Shapes::ToSdl(color), v);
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

// Untextured when image is null.
void CpuGeometry(const Raster::Target& target, const SDL_Rect& clip, const CpuImage* image,
                 const std::vector<SDL_Vertex>& vertices) {
  size_t count = vertices.size() - vertices.size() % 3;
  float tw = image ? float(image->w) : 1, th = image ? float(image->h) : 1;
  Raster::TexelBox box = image ? Raster::TexelBox{0, 0, image->w - 1, image->h - 1} : Raster::TexelBox{};
  Raster::Image pixels = image ? PixelsOf(*image) : Raster::Image{};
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
}

CpuImage* CpuOf(const RasterBackend& backend, const Texture* texture) {
  return static_cast<CpuImage*>(backend.ImageOf(texture));
}

}  // namespace

RasterBackend::RasterBackend(SDL_Window* window, SDL_Surface* surface, Raster::Lanes lanes)
    : window_(window), offscreen_(window ? nullptr : surface), surface_(surface), seen_(surface), lanes_(lanes) {}

std::unique_ptr<RasterBackend> RasterBackend::Offscreen(int width, int height) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  Lanes lanes;
  if (!surface || !LanesOf(surface->format, lanes)) {
    if (surface) SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::unique_ptr<RasterBackend>(new RasterBackend(nullptr, surface, lanes));
}

std::unique_ptr<RasterBackend> RasterBackend::ForWindow(SDL_Window* window) {
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  Lanes lanes;
  if (!surface || !LanesOf(surface->format, lanes)) return nullptr;
  return std::unique_ptr<RasterBackend>(new RasterBackend(window, surface, lanes));
}

RasterBackend::~RasterBackend() {
  if (offscreen_) SDL_FreeSurface(offscreen_);
}

SDL_Surface* RasterBackend::Surface() const { return window_ ? SDL_GetWindowSurface(window_) : surface_; }

int RasterBackend::Width() const {
  SDL_Surface* s = Surface();
  return s ? s->w : 0;
}

int RasterBackend::Height() const {
  SDL_Surface* s = Surface();
  return s ? s->h : 0;
}

// A window's surface is replaced when the window is resized, and the old one freed once
// anyone asks for the new one (Width() may have).
bool RasterBackend::BeginFrame() {
  if (!window_) return false;
  SDL_Surface* now = SDL_GetWindowSurface(window_);
  if (now == seen_) return false;
  seen_ = now;
  Lanes lanes;
  if (now && (!LanesOf(now->format, lanes) || !(lanes == lanes_))) {
    Log::Error("The window's new surface has pixels our textures are not made for; nothing is drawn");
    now = nullptr;
  }
  surface_ = now;
  return true;
}

bool RasterBackend::TargetFor(const SDL_Rect* clip, Raster::Target& target, SDL_Rect& within) const {
  if (!surface_ || !surface_->pixels || SDL_MUSTLOCK(surface_)) return false;
  target = {static_cast<uint8_t*>(surface_->pixels), surface_->pitch, {0, 0, surface_->w, surface_->h}, lanes_};
  within = target.area;
  return !clip || SDL_IntersectRect(&target.area, clip, &within);
}

// Textures drawn from the engine's own premultiplied copy (rgba may be null: transparent),
// shared with the picture they came from where its pixels read as premultiplied already.
std::shared_ptr<Texture> RasterBackend::CpuTexture(int width, int height, const void* rgba, int pitch,
                                                   std::shared_ptr<const Picture> share) {
  if (width <= 0 || height <= 0) return Wrap(width, height, nullptr);
  auto image = std::make_unique<CpuImage>();
  image->w = width;
  image->h = height;
  image->lanes = lanes_;
  if (share && share->Width() == width && share->Height() == height && ReadsAsPremultiplied(*share, lanes_)) {
    image->px = reinterpret_cast<const uint32_t*>(share->Pixels());
    image->shared = std::move(share);
  } else {
    image->own.resize(size_t(width) * size_t(height));
    image->px = image->own.data();
    if (rgba)
      CopyPixels(*image, static_cast<const uint8_t*>(rgba), pitch, {0, 0, width, height});
    else
      std::fill(image->own.begin(), image->own.end(), 0u);
  }
  if (!image->shared) image->Pad({0, 0, width, height});  // a shared picture may change behind our back
  return Wrap(width, height, std::move(image));
}

std::shared_ptr<Texture> RasterBackend::CreateTexture(const Picture& picture) {
  if (!picture.Surface()) return nullptr;
  return CpuTexture(picture.Width(), picture.Height(), picture.Pixels(), picture.Pitch(), nullptr);
}

std::shared_ptr<Texture> RasterBackend::CreateTexture(std::shared_ptr<const Picture> picture) {
  if (!picture || !picture->Surface()) return nullptr;
  const int w = picture->Width(), h = picture->Height(), pitch = picture->Pitch();
  const uint8_t* pixels = picture->Pixels();
  return CpuTexture(w, h, pixels, pitch, std::move(picture));
}

// A picture nobody else holds becomes the texture's pixels: premultiplied where it lies, the
// same values CopyPixels would give, so a big one never exists twice while it is uploaded.
std::shared_ptr<Texture> RasterBackend::AdoptTexture(std::shared_ptr<Picture> picture) {
  if (!picture || !picture->Surface()) return nullptr;
  if (picture.use_count() != 1 || !(lanes_ == Lanes{}) || SDL_BYTEORDER != SDL_LIL_ENDIAN ||
      picture->Pitch() != picture->Width() * 4 || picture->Width() <= 0 || picture->Height() <= 0)
    return CreateTexture(*picture);
  uint8_t* bytes = picture->Pixels();
  Raster::PremultiplyRow(bytes, reinterpret_cast<uint32_t*>(bytes), size_t(picture->Width()) * picture->Height(),
                         lanes_);
  auto image = std::make_unique<CpuImage>();
  image->w = picture->Width();
  image->h = picture->Height();
  image->lanes = lanes_;
  image->px = reinterpret_cast<const uint32_t*>(bytes);
  image->shared = std::move(picture);
  image->Pad({0, 0, image->w, image->h});  // nobody else holds the picture to change it
  const int w = image->w, h = image->h;
  return Wrap(w, h, std::move(image));
}

std::shared_ptr<Texture> RasterBackend::CreateStreamingTexture(int width, int height) {
  return CpuTexture(width, height, nullptr, 0, nullptr);
}

void RasterBackend::DrawSprite(const Sprite& sprite, const Affine2D& screen, Color tint, const SDL_Rect* clip) {
  const CpuImage* image = CpuOf(*this, sprite.texture.get());
  Raster::Target target;
  SDL_Rect within;
  if (image && TargetFor(clip, target, within)) CpuSprite(target, within, *image, sprite, screen, tint);
}

void RasterBackend::FillQuad(const Rect& local, const Affine2D& screen, Color color, const SDL_Rect* clip) {
  Raster::Target target;
  SDL_Rect within;
  if (TargetFor(clip, target, within)) CpuQuad(target, within, local, screen, color);
}

void RasterBackend::DrawGeometry(const Texture* texture, const std::vector<SDL_Vertex>& vertices,
                                 const SDL_Rect* clip) {
  const CpuImage* image = texture ? CpuOf(*this, texture) : nullptr;
  if (texture && !image) return;
  Raster::Target target;
  SDL_Rect within;
  if (TargetFor(clip, target, within)) CpuGeometry(target, within, image, vertices);
}

void RasterBackend::Clear(const SDL_Rect& area, SDL_Color color) {
  BeginFrame();
  if (surface_) SDL_FillRect(surface_, &area, SDL_MapRGBA(surface_->format, color.r, color.g, color.b, color.a));
}

void RasterBackend::DrawArea(const std::vector<DrawItem>& items, const SDL_Rect& area, SDL_Color background) {
  BeginFrame();  // before the bands: they may not ask SDL
  Raster::Target surface;
  SDL_Rect clip;
  if (!TargetFor(&area, surface, clip) || clip.w <= 0 || clip.h <= 0) return;
  const uint32_t fill = SDL_MapRGBA(surface_->format, background.r, background.g, background.b, background.a);
  // Enough bands for the two threads to even out, few enough that polygons crossing a band's
  // edge are rarely set up twice.
  const int bandRows = std::max(32, (clip.h + 15) / 16);
  const int bands = (clip.h + bandRows - 1) / bandRows;
  FrameBands::Run(bands, [&](int band) {
    const int y0 = clip.y + band * bandRows;
    const SDL_Rect rows{clip.x, y0, clip.w, std::min(bandRows, clip.y + clip.h - y0)};
    for (int y = rows.y; y < rows.y + rows.h; ++y) std::fill_n(surface.Row(y) + rows.x, rows.w, fill);
    for (const DrawItem& item : items)
      if (SDL_HasIntersection(&item.bounds, &rows)) DrawOn(surface, item, rows);
  });
}

// Execute's work for a band, on a target already set up: this runs for every item and band.
void RasterBackend::DrawOn(const Raster::Target& target, const DrawItem& item, const SDL_Rect& rows) const {
  SDL_Rect within = rows;
  if (item.clip.w >= 0 && !SDL_IntersectRect(&rows, &item.clip, &within)) return;
  switch (item.kind) {
    case DrawItem::Kind::Sprite:
      if (const CpuImage* image = CpuOf(*this, item.sprite.texture.get()))
        CpuSprite(target, within, *image, item.sprite, item.screen, item.color);
      break;
    case DrawItem::Kind::Quad:
      CpuQuad(target, within, item.local, item.screen, item.color);
      break;
    case DrawItem::Kind::Geometry: {
      const CpuImage* image = item.texture ? CpuOf(*this, item.texture) : nullptr;
      if (!item.texture || image) CpuGeometry(target, within, image, item.vertices);
      break;
    }
  }
}

void RasterBackend::Present(const std::vector<SDL_Rect>& rects) {
  if (window_ && surface_) SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
}

std::shared_ptr<Picture> RasterBackend::ReadPixels() {
  if (offscreen_) return Picture::Adopt(SDL_DuplicateSurface(offscreen_));
  BeginFrame();
  // The window's surface holds the last frame as presented.
  return surface_ ? Picture::Adopt(SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0)) : nullptr;
}

bool RasterBackend::DrawLayer(Texture& layer, const SDL_Rect& layerArea, const SDL_Rect& part,
                              const std::vector<LayerPart>& parts, const SDL_Rect* clip) {
  CpuImage* image = CpuOf(*this, &layer);
  if (!image || image->w != layerArea.w || image->h != layerArea.h) return false;
  SDL_Rect area = part;
  if (clip && !SDL_IntersectRect(&part, clip, &area)) return true;
  SDL_Rect within;
  if (!SDL_IntersectRect(&area, &layerArea, &within)) return true;
  const Raster::Target target{reinterpret_cast<uint8_t*>(image->Writable()), image->w * 4, layerArea, image->lanes};
  for (int y = within.y; y < within.y + within.h; ++y) std::fill_n(target.Row(y) + within.x, within.w, 0u);
  for (const LayerPart& p : parts) {
    const CpuImage* from = p.sprite ? CpuOf(*this, p.sprite->texture.get()) : nullptr;
    if (!from) return false;
    CpuSprite(target, within, *from, *p.sprite, p.screen, p.tint);
  }
  for (int y = within.y; y < within.y + within.h; ++y) {
    const uint32_t* row = target.Row(y);
    uint32_t seeThrough = 0;
    for (int x = within.x; x < within.x + within.w; ++x)
      seeThrough |= uint32_t(row[x] != 0 && (row[x] >> kAlphaShift) != 255);
    if (seeThrough) return false;
  }
  const SDL_Rect drawn{within.x - layerArea.x, within.y - layerArea.y, within.w, within.h};
  if (!image->padded.empty()) image->Pad(drawn);
  layer.MarkChanged(drawn);
  return true;
}

}  // namespace engine
