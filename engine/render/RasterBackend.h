#pragma once
// Drawing with the engine's own rasteriser (Raster.h) on a CPU surface: a window's surface,
// which SDL shares with the display server, or an offscreen RGBA32 one. Textures are
// premultiplied CPU copies in the surface's lanes; only the changed rectangles of a frame are
// drawn, in horizontal bands shared between two threads (FrameBands.h).
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/render/Raster.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class RasterBackend : public RenderBackend {
 public:
  // An offscreen RGBA32 surface of this size; null when SDL cannot make one.
  static std::unique_ptr<RasterBackend> Offscreen(int width, int height);
  // The window's surface; null when it has none or its pixels are not 32-bit with one byte
  // a channel and alpha (or the spare byte) on top.
  static std::unique_ptr<RasterBackend> ForWindow(SDL_Window* window);
  ~RasterBackend() override;

  std::string Name() const override { return "software"; }
  bool DrawsOnCpu() const override { return true; }
  int Width() const override;
  int Height() const override;
  bool BeginFrame() override;
  bool KeepsLastFrame() const override { return true; }
  bool HoldsFrame() const override { return true; }

  std::shared_ptr<Texture> CreateTexture(const Picture& picture) override;
  std::shared_ptr<Texture> CreateTexture(std::shared_ptr<const Picture> picture) override;
  std::shared_ptr<Texture> AdoptTexture(std::shared_ptr<Picture> picture) override;
  std::shared_ptr<Texture> CreateStreamingTexture(int width, int height) override;

  void DrawSprite(const Sprite& sprite, const Affine2D& screen, Color tint, const SDL_Rect* clip) override;
  void FillQuad(const Rect& local, const Affine2D& screen, Color color, const SDL_Rect* clip) override;
  void DrawGeometry(const Texture* texture, const std::vector<SDL_Vertex>& vertices, const SDL_Rect* clip) override;
  void Clear(const SDL_Rect& area, SDL_Color color) override;
  void DrawArea(const std::vector<DrawItem>& items, const SDL_Rect& area, SDL_Color background) override;
  bool DrawLayer(Texture& layer, const SDL_Rect& layerArea, const SDL_Rect& part, const std::vector<LayerPart>& parts,
                 const SDL_Rect* clip) override;
  void Present(const std::vector<SDL_Rect>& rects) override;
  std::shared_ptr<Picture> ReadPixels() override;
  SDL_Surface* OffscreenRgba() override { return offscreen_; }

 private:
  RasterBackend(SDL_Window* window, SDL_Surface* surface, Raster::Lanes lanes);
  // The window's surface now, which may be a new one.
  SDL_Surface* Surface() const;
  // The whole surface as a target, and clip limited to it; false when there is nothing to draw on.
  bool TargetFor(const SDL_Rect* clip, Raster::Target& target, SDL_Rect& within) const;
  void DrawOn(const Raster::Target& target, const DrawItem& item, const SDL_Rect& rows) const;
  std::shared_ptr<Texture> CpuTexture(int width, int height, const void* rgba, int pitch,
                                      std::shared_ptr<const Picture> share);

  SDL_Window* window_ = nullptr;
  SDL_Surface* offscreen_ = nullptr;  // owned
  SDL_Surface* surface_ = nullptr;    // drawn on: offscreen_ or the window's
  SDL_Surface* seen_ = nullptr;       // the window's surface when last asked
  Raster::Lanes lanes_;
};

}  // namespace engine
