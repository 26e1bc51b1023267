#pragma once
// What the Renderer draws with: one back-end, chosen when its window or offscreen target is
// made, never per draw call. SdlBackend draws through an SDL_Renderer (a GPU, or SDL's own
// software renderer); RasterBackend through the engine's rasteriser into a window's
// shared-memory surface or an offscreen one. Each texture holds an image made by its back-end
// and read only by it.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/Render.h"

namespace engine {

class Picture;
struct DrawItem;

// A texture's pixels as its back-end keeps them: an SDL texture or premultiplied CPU texels.
class TextureImage {
 public:
  virtual ~TextureImage() = default;
  virtual SDL_Texture* Sdl() const { return nullptr; }
  // Straight RGBA32 for `area` (inside the texture), starting at the area's corner.
  virtual void Update(const uint8_t* rgba, int pitch, const SDL_Rect& area) = 0;
  // The back-end went first and took along what it held for this image (SDL frees textures
  // with their renderer): let go of it without freeing it again.
  virtual void Abandon() {}
};

class RenderBackend {
 public:
  RenderBackend();
  virtual ~RenderBackend();
  RenderBackend(const RenderBackend&) = delete;
  RenderBackend& operator=(const RenderBackend&) = delete;

  // SDL's name for its renderer ("opengl", "software", ...); "software" for our rasteriser.
  virtual std::string Name() const = 0;
  // Whether our rasteriser fills CPU pixels (then cached layers can be drawn).
  virtual bool DrawsOnCpu() const = 0;
  // Output size in pixels; follows a window's resizes.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Before a frame: true when what was shown is gone (a new window surface) and the frame
  // must be drawn whole.
  virtual bool BeginFrame() { return false; }
  // Whether pixels a frame does not redraw still show the last frame, so only the changed
  // rectangles need drawing (a CPU surface; not a GPU's back buffer).
  virtual bool KeepsLastFrame() const = 0;
  // Whether ReadPixels gives the frame last drawn; false where it must be drawn again first.
  virtual bool HoldsFrame() const = 0;

  // Textures holding an image of this back-end; null on failure (logged). A picture handed
  // as shared_ptr<const> stays unchanged while the texture lives; one handed over may be
  // taken as the texture's pixels when nothing else holds it.
  virtual std::shared_ptr<Texture> CreateTexture(const Picture& picture) = 0;
  virtual std::shared_ptr<Texture> CreateTexture(std::shared_ptr<const Picture> picture);
  virtual std::shared_ptr<Texture> AdoptTexture(std::shared_ptr<Picture> picture);
  // RGBA32, alpha-blended, transparent until Texture::Update.
  virtual std::shared_ptr<Texture> CreateStreamingTexture(int width, int height) = 0;

  // Primitives in screen pixels, limited to clip (null: the whole output). A texture made
  // by another back-end draws nothing.
  virtual void DrawSprite(const Sprite& sprite, const Affine2D& screen, Color tint, const SDL_Rect* clip) = 0;
  virtual void FillQuad(const Rect& local, const Affine2D& screen, Color color, const SDL_Rect* clip) = 0;
  virtual void DrawGeometry(const Texture* texture, const std::vector<SDL_Vertex>& vertices, const SDL_Rect* clip) = 0;
  // Sets area to color, blending nothing.
  virtual void Clear(const SDL_Rect& area, SDL_Color color) = 0;
  // Clears area to the background and draws the items touching it, each within its clip.
  virtual void DrawArea(const std::vector<DrawItem>& items, const SDL_Rect& area, SDL_Color background);
  // Draws one recorded item, limited to its clip and area.
  void Execute(const DrawItem& item, const SDL_Rect& area);
  // The image of a texture this back-end made; null for any other.
  TextureImage* ImageOf(const Texture* texture) const;
  // See RenderContext::DrawLayer; false where the back-end keeps no CPU pixels.
  virtual bool DrawLayer(Texture& layer, const SDL_Rect& layerArea, const SDL_Rect& part,
                         const std::vector<LayerPart>& parts, const SDL_Rect* clip);
  // Shows the frame: the rectangles drawn (the whole output where KeepsLastFrame is false).
  virtual void Present(const std::vector<SDL_Rect>& rects) = 0;
  // The frame as RGBA32; null on failure.
  virtual std::shared_ptr<Picture> ReadPixels() = 0;
  // An RGBA32 offscreen surface holding the frame, written out without a copy; else null.
  virtual SDL_Surface* OffscreenRgba() { return nullptr; }

 protected:
  // A texture holding image; it reads as empty once this back-end is gone.
  std::shared_ptr<Texture> Wrap(int width, int height, std::unique_ptr<TextureImage> image) const;

 private:
  std::shared_ptr<const RenderBackend*> life_;
};

}  // namespace engine

namespace engine::Shapes {

// What both back-ends lay out the same way.
SDL_Color ToSdl(Color c);
// A sprite's quad on screen, bottom-left first, counter-clockwise in the sprite.
struct SpriteCorners {
  Vec3 bl, br, tr, tl;
};
SpriteCorners CornersOf(const Sprite& sprite, const Affine2D& screen);
// A local rectangle's corners on screen, from the top-left on screen when the matrix flips y.
void QuadCorners(const Rect& local, const Affine2D& screen, SDL_Color c, SDL_Vertex v[4]);

}  // namespace engine::Shapes
