/*
 * Draws through an SDL_Renderer, either into a window or into an RGBA32 surface in memory.
 * Sprites, quads and free geometry all become triangles for SDL_RenderGeometry, with an optional
 * clip set just for that call. A constructor sets window_ or surface_: the first decides whether a
 * frame is presented or merely flushed, the second where the size comes from and whether
 * OffscreenRgba has anything to give. Textures are SDL textures inside an image object, which the
 * draw calls look up through SdlOf and skip when it is gone.
 */
#include "engine/render/SdlBackend.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/core/Picture.h"

namespace engine {

namespace {

// Owns its SDL texture until Abandon, which forgets the handle without destroying it. That is for
// a texture SDL has already freed along with its renderer; destroying it again would be a double
// free.
class SdlImage : public TextureImage {
 public:
  explicit SdlImage(SDL_Texture* texture) : texture_(texture) {}
  ~SdlImage() override {
    if (texture_) SDL_DestroyTexture(texture_);
  }
  SDL_Texture* Sdl() const override { return texture_; }
  // The rgba pointer is the first pixel of area, not of the whole texture, and pitch is the bytes
  // from one row to the next. Does nothing after Abandon.
  void Update(const uint8_t* rgba, int pitch, const SDL_Rect& area) override {
    if (texture_ && SDL_UpdateTexture(texture_, &area, rgba, pitch) != 0)
      Log::Warning(std::string("Could not update a texture: ") + SDL_GetError());
  }
  void Abandon() override { texture_ = nullptr; }

 private:
  SDL_Texture* texture_;
};

// Two triangles over four corners given in order from the top-left on screen: in that order
// SDL's own software renderer recognises an unturned quad and blits it.
const int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Our clip on SDL's renderer for one call.
struct SdlClip {
  // Null when no clip was asked for, and then the destructor leaves SDL's clip alone.
  SDL_Renderer* sdl;
  SdlClip(SDL_Renderer* r, const SDL_Rect* clip) : sdl(clip ? r : nullptr) {
    if (sdl) SDL_RenderSetClipRect(sdl, clip);
  }
  // Switches clipping off instead of restoring an earlier clip, so these scopes must not be
  // nested.
  ~SdlClip() {
    if (sdl) SDL_RenderSetClipRect(sdl, nullptr);
  }
};

}  // namespace

SdlBackend::SdlBackend(SDL_Renderer* sdl, SDL_Window* window) : sdl_(sdl), window_(window) {
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

// Takes over the surface as well as the renderer; the destructor frees both.
SdlBackend::SdlBackend(SDL_Renderer* sdl, SDL_Surface* surface) : sdl_(sdl), surface_(surface) {
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

// SDL's software renderer draws straight into the surface, so the two stay together. If the
// renderer cannot be made, the surface is freed here and null returned.
std::unique_ptr<SdlBackend> SdlBackend::Offscreen(int width, int height) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!sdl) {
    if (surface) SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::unique_ptr<SdlBackend>(new SdlBackend(sdl, surface));
}

SdlBackend::~SdlBackend() {
  // Frees every SDL texture: textures still held read as empty from here.
  SDL_DestroyRenderer(sdl_);
  // Freed after the renderer, which draws into it.
  if (surface_) SDL_FreeSurface(surface_);
}

std::string SdlBackend::Name() const {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(sdl_, &info) == 0 && info.name ? info.name : "";
}

// The output size is in pixels, which on a high-density display can exceed the window's size in
// screen units. 0 if SDL cannot tell.
int SdlBackend::Width() const {
  if (surface_) return surface_->w;
  int w = 0, h = 0;
  return SDL_GetRendererOutputSize(sdl_, &w, &h) == 0 ? w : 0;
}

int SdlBackend::Height() const {
  if (surface_) return surface_->h;
  int w = 0, h = 0;
  return SDL_GetRendererOutputSize(sdl_, &w, &h) == 0 ? h : 0;
}

std::shared_ptr<Texture> SdlBackend::CreateTexture(const Picture& picture) {
  SDL_Texture* t = picture.Surface() ? SDL_CreateTextureFromSurface(sdl_, picture.Surface()) : nullptr;
  if (!t) {
    Log::Warning(std::string("Could not create a texture: ") + SDL_GetError());
    return nullptr;
  }
  // Textured geometry blends by the texture's own mode, not by the renderer's draw mode.
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return Wrap(picture.Width(), picture.Height(), std::make_unique<SdlImage>(t));
}

std::shared_ptr<Texture> SdlBackend::CreateStreamingTexture(int width, int height) {
  SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!t) {
    Log::Warning(std::string("Could not create a streaming texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // A new streaming texture holds whatever the driver left there: start it transparent.
  void* pixels = nullptr;
  int pitch = 0;
  // Cleared row by row because the pitch may be wider than the pixels: a width of 100 uses 400
  // bytes of each row, whatever padding follows.
  if (SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < height; ++y)
      std::memset(static_cast<uint8_t*>(pixels) + size_t(y) * pitch, 0, size_t(width) * 4);
    SDL_UnlockTexture(t);
  }
  return Wrap(width, height, std::make_unique<SdlImage>(t));
}

SDL_Texture* SdlBackend::SdlOf(const Texture* texture) const {
  TextureImage* image = ImageOf(texture);
  return image ? image->Sdl() : nullptr;
}

void SdlBackend::DrawSprite(const Sprite& sprite, const Affine2D& screen, Color tint, const SDL_Rect* clip) {
  SDL_Texture* t = SdlOf(sprite.texture.get());
  if (!t) return;
  const Rect& r = sprite.rect;
  SDL_Color c = Shapes::ToSdl(tint);
  // The corners arrive from the bottom-left round to the top-left; the vertices below are put in
  // the order kQuadIndices expects, starting top-left.
  auto [bl, br, tr, tl] = Shapes::CornersOf(sprite, screen);
  const float texW = float(sprite.texture->Width()), texH = float(sprite.texture->Height());
  // The sprite's rect is in texture pixels, with y counted from the top. In a 128-wide texture, x
  // 32 and width 64 give u from 0.25 to 0.75.
  float u0 = r.x / texW, u1 = (r.x + r.width) / texW;
  float vTop = r.y / texH, vBottom = (r.y + r.height) / texH;
  SDL_Vertex v[4] = {{{tl.x, tl.y}, c, {u0, vTop}},
                     {{tr.x, tr.y}, c, {u1, vTop}},
                     {{br.x, br.y}, c, {u1, vBottom}},
                     {{bl.x, bl.y}, c, {u0, vBottom}}};
  SdlClip scope(sdl_, clip);
  SDL_RenderGeometry(sdl_, t, v, 4, kQuadIndices, 6);
}

void SdlBackend::FillQuad(const Rect& local, const Affine2D& screen, Color color, const SDL_Rect* clip) {
  SDL_Vertex v[4];
  Shapes::QuadCorners(local, screen, Shapes::ToSdl(color), v);
  // Untextured geometry blends by the renderer's draw mode.
  SdlClip scope(sdl_, clip);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(sdl_, nullptr, v, 4, kQuadIndices, 6);
}

void SdlBackend::DrawGeometry(const Texture* texture, const std::vector<SDL_Vertex>& vertices, const SDL_Rect* clip) {
  SDL_Texture* t = texture ? SdlOf(texture) : nullptr;
  // A texture that was given but is gone means no drawing; going on would paint the shape in plain
  // vertex colours.
  if (texture && !t) return;
  // Drops an incomplete last triangle: 8 vertices draw 6.
  size_t count = vertices.size() - vertices.size() % 3;
  if (count == 0) return;
  SdlClip scope(sdl_, clip);
  if (!t) SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(sdl_, t, vertices.data(), int(count), nullptr, 0);
}

// Blending is off so that the colour replaces what was there, alpha included. It is switched back
// on for the draws that follow.
void SdlBackend::Clear(const SDL_Rect& area, SDL_Color color) {
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
  SDL_RenderFillRect(sdl_, &area);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

// The rectangles are ignored, since SDL presents the whole buffer. Offscreen, the flush carries
// out the queued commands so that the surface holds the finished frame.
void SdlBackend::Present(const std::vector<SDL_Rect>&) {
  if (window_)
    SDL_RenderPresent(sdl_);
  else
    SDL_RenderFlush(sdl_);
}

std::shared_ptr<Picture> SdlBackend::ReadPixels() {
  const int w = Width(), h = Height();
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch) != 0) {
    Log::Warning(std::string("Could not read the frame back: ") + SDL_GetError());
    SDL_FreeSurface(out);
    return nullptr;
  }
  // The picture takes over the surface, so it is not freed on this path.
  return Picture::Adopt(out);
}

// Null for a window. The surface still belongs to the back-end: callers must not free it, and
// later frames draw over it.
SDL_Surface* SdlBackend::OffscreenRgba() {
  if (!surface_) return nullptr;
  SDL_RenderFlush(sdl_);
  return surface_;
}

}  // namespace engine
