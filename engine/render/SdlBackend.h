#pragma once
// Drawing through an SDL_Renderer: a window's GPU renderer, or SDL's own software renderer
// on an offscreen surface. Textures are SDL textures with straight alpha; every frame is
// drawn whole, since a GPU's back buffer keeps nothing of the last one.
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace engine {

class SdlBackend : public RenderBackend {
 public:
  // Takes ownership of sdl, made for window.
  SdlBackend(SDL_Renderer* sdl, SDL_Window* window);
  // SDL's software renderer on an offscreen RGBA32 surface; null when SDL cannot make one.
  static std::unique_ptr<SdlBackend> Offscreen(int width, int height);
  ~SdlBackend() override;

  SDL_Renderer* Sdl() const { return sdl_; }

  std::string Name() const override;
  bool DrawsOnCpu() const override { return false; }
  int Width() const override;
  int Height() const override;
  bool KeepsLastFrame() const override { return false; }
  bool HoldsFrame() const override { return surface_ != nullptr; }

  std::shared_ptr<Texture> CreateTexture(const Picture& picture) override;
  using RenderBackend::CreateTexture;
  std::shared_ptr<Texture> CreateStreamingTexture(int width, int height) override;

  void DrawSprite(const Sprite& sprite, const Affine2D& screen, Color tint, const SDL_Rect* clip) override;
  void FillQuad(const Rect& local, const Affine2D& screen, Color color, const SDL_Rect* clip) override;
  void DrawGeometry(const Texture* texture, const std::vector<SDL_Vertex>& vertices, const SDL_Rect* clip) override;
  void Clear(const SDL_Rect& area, SDL_Color color) override;
  void Present(const std::vector<SDL_Rect>& rects) override;
  std::shared_ptr<Picture> ReadPixels() override;
  SDL_Surface* OffscreenRgba() override;

 private:
  SdlBackend(SDL_Renderer* sdl, SDL_Surface* surface);
  SDL_Texture* SdlOf(const Texture* texture) const;

  SDL_Renderer* sdl_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen output, owned
};

}  // namespace engine
