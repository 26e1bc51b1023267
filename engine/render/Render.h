#pragma once
// What every drawn thing shares: textures, sprites, sorting layers, the per-frame render
// context (world-to-screen mapping and drawing primitives on the Renderer's back-end), and the
// Renderable base that sprite renderers, particle systems and canvases derive from.
// The Renderer (Renderer.h) owns the back-end and draws every enabled Renderable once a
// frame, sorted by sorting layer, then order in layer, then creation.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/Component.h"

namespace engine {

class Picture;

// Bottom to top: "Default", "Effects", "modal1", "modal2". Unknown names sort as "Default".
namespace SortingLayers {
int IdOf(const std::string& name);
const std::string& NameOf(int id);
}  // namespace SortingLayers

class RenderBackend;
class TextureImage;

// A texture made by the Renderer's back-end from a Picture: it owns the back-end's image of
// it (an SDL texture, or the engine's premultiplied CPU copy). Owned through shared_ptr by
// sprites and the resource cache; freed when the last holder lets go.
class Texture {
 public:
  // Made by a back-end, whose life the texture follows: once the back-end is gone the
  // texture reads as empty.
  Texture(int width, int height, std::unique_ptr<TextureImage> image, const RenderBackend* owner,
          std::weak_ptr<const RenderBackend*> life);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  // Its SDL texture; null when its image is a CPU copy or its back-end is gone.
  SDL_Texture* Sdl() const;
  // No pixels anywhere: its back-end went away (or never gave it any).
  bool Empty() const { return !image_ || life_.expired(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Replaces the pixels (RGBA32, same size); for canvases painted on the CPU.
  void Update(const void* rgba, int pitch, const SDL_Rect* area = nullptr);
  // Its CPU pixels were drawn on in place (a layer): the frames after redraw that area.
  void MarkChanged(const SDL_Rect& area);
  // Its image, for the back-end that made it while that lives; null for anyone else.
  TextureImage* ImageFor(const RenderBackend* backend) const {
    return backend == owner_ && !life_.expired() ? image_.get() : nullptr;
  }

  // Content versions, unique across textures, so the Renderer redraws only what changed.
  uint64_t Version() const { return version_; }
  // The texels changed since version `seen`; false when unknown (redraw the whole use).
  bool ChangedSince(uint64_t seen, SDL_Rect& area) const;
  // The Renderer has drawn the current version; changes are collected afresh from here.
  void SettleChanges();

 private:
  std::unique_ptr<TextureImage> image_;
  const RenderBackend* owner_;
  std::weak_ptr<const RenderBackend*> life_;
  int width_, height_;
  uint64_t version_, changeBase_;
  SDL_Rect changed_{0, 0, 0, 0};
};

// A rectangle of a texture with a pivot (0..1 from its lower-left) and pixels per world unit.
struct Sprite {
  std::shared_ptr<Texture> texture;
  Rect rect;  // in texture pixels; y measured from the top like SDL
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 1;
  Vec2 WorldSize() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture, Vec2 pivot = {0.5f, 0.5f},
                                             float pixelsPerUnit = 1);
};

struct DrawItem;

// One sprite of a layer, placed by a screen matrix.
struct LayerPart {
  const Sprite* sprite = nullptr;
  Affine2D screen;
  Color tint = Color::White();
};

// Handed to every Renderable when it draws. Screen space is window pixels, origin top-left.
class RenderContext {
 public:
  RenderBackend* backend = nullptr;  // what draws; null: nothing does
  int screenWidth = 0, screenHeight = 0;
  Affine2D worldToScreen;  // the main camera's view
  // When set (the Renderer's frames), primitives are recorded here and drawn later, only
  // where the picture changed; otherwise they draw at once.
  std::vector<DrawItem>* record = nullptr;
  // Who draws (a renderable, a UI graphic): matches this frame's items to the last frame's.
  uint64_t drawer = 0;
  // Screen pixels the drawer may touch (a RectMask above it); w < 0: anywhere.
  SDL_Rect clip{0, 0, -1, -1};

  Vec2 WorldToScreen(Vec3 p) const { return worldToScreen.Apply(p).XY(); }
  // A sprite placed by a world matrix (its local units are world units), tinted.
  void DrawSprite(const Sprite& sprite, const Affine2D& world, Color tint) const;
  // The same, with the matrix already in screen pixels (UI on a screen-overlay canvas).
  void DrawSpriteScreen(const Sprite& sprite, const Affine2D& screen, Color tint) const;
  // A filled quad: the corners of a local rectangle mapped by a screen-space matrix.
  void FillQuadScreen(const Rect& local, const Affine2D& screen, Color color) const;
  // Many textured, colored triangles in one call (particles, text runs).
  void DrawGeometry(const Texture* texture, const std::vector<SDL_Vertex>& vertices) const;

  // Whether our rasteriser draws on CPU pixels (then DrawLayer can keep a layer).
  bool DrawsOnCpu() const;
  // The screen pixels a sprite may touch, this drawer's clip applied.
  SDL_Rect SpriteBounds(const Sprite& sprite, const Affine2D& screen) const;
  // The screen pixels a sprite's texels (a rectangle of its texture) may reach when drawn.
  SDL_Rect SpriteTexelsOnScreen(const Sprite& sprite, const Affine2D& screen, const SDL_Rect& texels) const;
  // A still part of the screen kept in a layer: a streaming texture holding the screen
  // rectangle layerArea, shown 1:1. Clears `part` of it (screen pixels) and draws the parts
  // there, each over the ones before, sampled exactly as on screen. False when the layer or
  // a part has no CPU pixels in this target's lanes, or when the result is not opaque
  // wherever it is not clear: only then does showing it over the screen equal drawing the
  // parts there.
  bool DrawLayer(Texture& layer, const SDL_Rect& layerArea, const SDL_Rect& part,
                 const std::vector<LayerPart>& parts) const;

 private:
  void Record(DrawItem&& item) const;
};

class Renderable : public Behaviour {
 public:
  Renderable();
  ~Renderable() override;
  int SortingLayerId() const { return sortingLayer_; }
  const std::string& SortingLayerName() const { return SortingLayers::NameOf(sortingLayer_); }
  void SetSortingLayerName(const std::string& name) { sortingLayer_ = SortingLayers::IdOf(name); }
  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  uint64_t CreationIndex() const { return creation_; }

  // Drawn when enabled on an active object; Draw is called by the Renderer only then.
  virtual void Draw(const RenderContext& context) = 0;
  // Screen-overlay canvases draw after everything else, in their own order.
  virtual bool IsScreenOverlay() const { return false; }

  // Every live Renderable, in creation order (the Renderer sorts a copy).
  static const std::vector<Renderable*>& All();

 protected:
  int sortingLayer_ = 0;
  int sortingOrder_ = 0;

 private:
  uint64_t creation_;
};

}  // namespace engine
