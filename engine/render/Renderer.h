#pragma once
// The app's one Renderer: owns the SDL window (or, headless, nothing but an offscreen surface),
// the back-end that draws there, chosen when the window or surface is made (RenderBackend.h),
// and a texture cache by resource path. Once a frame it draws every enabled Renderable
// through the main Camera's view. It points at no object.
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/DrawList.h"
#include "engine/render/Render.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class GameObject;
class Picture;
class World;

class Renderer {
 public:
  struct Options {
    bool headless = false;
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::string title = "Wimbly";
    bool vsync = true;  // window mode: present waits for the display
    // Window mode: "gpu", "software" (our rasteriser, presented through shared memory), or
    // "auto": software where the GPU driver turns out to be a CPU rasteriser. Headless draws
    // with our rasteriser, or with "gpu" through SDL's renderer (its software one, offscreen).
    std::string renderer = "auto";
  };

  // How frames went since the Renderer was made.
  struct Stats {
    uint64_t framesDrawn = 0;         // frames where something changed and was drawn
    uint64_t framesSkipped = 0;       // nothing changed: neither drawn nor presented
    uint64_t framesPresented = 0;     // window frames shown
    int64_t pixelsRedrawn = 0;        // area of the rectangles drawn, summed
    std::vector<SDL_Rect> lastRects;  // what the last drawn frame redrew
  };

  // The newest live Renderer, or null.
  static Renderer* Current();

  explicit Renderer(Options options);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // True when the GL renderer's name (GL_RENDERER) is one of Mesa's CPU rasterisers.
  static bool IsCpuRasteriser(const std::string& glRendererName);
  // "gpu" or "software" for a requested "auto" / "gpu" / "software" (anything else is
  // "auto", logged) and the GL renderer's name ("" when there is no GL); why says which rule.
  static std::string ChooseBackend(const std::string& requested, const std::string& glRendererName, std::string& why);

  // False when SDL could not give us anything to draw on; drawing then does nothing.
  bool Ok() const { return backend_ != nullptr; }
  SDL_Window* Window() { return window_; }
  // What draws; null when nothing could be made.
  RenderBackend* Backend() const { return backend_.get(); }
  // Current output size in pixels (follows window resizes).
  int Width() const;
  int Height() const;
  bool Headless() const { return options_.headless; }
  // "software", "opengl", ... (SDL's name for the renderer in use), "" when none.
  const std::string& BackendName() const { return backendName_; }

  // Null on failure (logged).
  std::shared_ptr<Texture> CreateTexture(const Picture& picture);
  // The same for a picture that stays unchanged while the texture lives: a software target
  // may then draw from the picture's own pixels instead of a copy.
  std::shared_ptr<Texture> CreateTexture(std::shared_ptr<const Picture> picture);
  // The same for a picture handed over: when nothing else holds it, a software target takes
  // its pixels (premultiplied where they lie) instead of copying them.
  std::shared_ptr<Texture> AdoptTexture(std::shared_ptr<Picture> picture);
  // RGBA32, alpha-blended, filled by Texture::Update.
  std::shared_ptr<Texture> CreateStreamingTexture(int width, int height);
  // A picture resource as a sprite (pixelsPerUnit 1); textures are cached by path and size.
  // Null when the picture is missing (logged once per call).
  std::shared_ptr<Sprite> LoadSprite(const std::string& resourcePath, int width = 0, int height = 0,
                                     Vec2 pivot = {0.5f, 0.5f});
  // Lets go of a texture, and of its cache entry when nothing else holds it.
  void Unload(std::shared_ptr<Texture> texture);
  // Drops cached textures nothing else holds.
  void UnloadUnused();
  size_t CachedTextureCount() const { return textures_.size(); }

  // The view of the main camera at the current output size (identity-like when no camera:
  // world origin at the screen centre, 1 unit per reference pixel scaled by the expand match).
  RenderContext Context() const;
  // Records every enabled Renderable on an active object (world ones, then screen overlays,
  // each sorted by layer, order, creation), compares with the last frame and draws only where
  // the picture changed over the main camera's background (black without one): on a CPU
  // surface just the changed rectangles, on a GPU the whole frame. Nothing changed: nothing is
  // drawn or presented. With a window, presents what was drawn.
  void RenderFrame();
  // The next frame is drawn in full (a new scene, a benchmark of whole frames).
  void Invalidate() { forceFull_ = true; }
  // Whether the last RenderFrame drew (and, in a window, presented) anything.
  bool LastFrameDrawn() const { return lastDrawn_; }
  const Stats& FrameStats() const { return stats_; }
  // Where what an object draws is clipped on screen (w < 0: not clipped). The UI's masks install
  // this when the first one is made (the UI builds on the renderer); newFrame runs before a
  // frame is recorded. Without it nothing is clipped.
  struct ClipSource {
    void (*newFrame)() = nullptr;
    SDL_Rect (*clipFor)(const GameObject& object) = nullptr;
  };
  static void SetClipSource(ClipSource source);
  // Adds a Render-phase hook to the world that calls RenderFrame, and one that unloads unused
  // pictures once a new scene is built; removed with the Renderer.
  void Attach(World& world);
  void Detach();

  // The frame as a picture (RGBA32, Width() x Height()); null when there is no renderer.
  // Headless reads the surface the last frame drew on. A window's back buffer is undefined
  // after present, so there the scene is drawn once more, unpresented, and read back.
  std::shared_ptr<Picture> ReadPixels();
  // Writes ReadPixels() as a PNG. False (logged) on failure.
  bool SaveScreenshot(const std::string& pngPath);

 private:
  std::vector<DrawItem> RecordScene(const RenderContext& context);
  SDL_Color Background() const;
  bool CreateWindowBackend(std::string& note);
  // A window shown again, uncovered or resized has lost what it showed: draw it all anew.
  static int OnWindowEvent(void* self, SDL_Event* event);

  Options options_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<RenderBackend> backend_;  // after the window: goes before it
  std::string backendName_;
  bool ownsSdlVideo_ = false;
  World* attachedWorld_ = nullptr;
  int hookId_ = 0, sceneHookId_ = 0;
  std::shared_ptr<Renderer*> hookSelf_;  // emptied on Detach, for a hook left behind
  std::map<std::tuple<std::string, int, int>, std::shared_ptr<Texture>> textures_;
  // The last frame as drawn, for the next one to compare with.
  std::vector<DrawTrace> trace_;
  bool forceFull_ = true, lastDrawn_ = false;
  int lastW_ = 0, lastH_ = 0;
  SDL_Color lastBg_{0, 0, 0, 0};
  Stats stats_;
};

}  // namespace engine
