/*
 * Owns the SDL window or offscreen surface, the SDL renderer on it and a cache of loaded textures,
 * and draws the scene with them. Attach hooks RenderFrame into a World's render phase; each frame
 * then clears the target, sorts the enabled renderables and draws world objects before screen
 * overlays. When SDL draws in software, textures are made as CPU copies and the target surface is
 * registered again before each frame. If setup fails, sdl_ stays null and the drawing, loading and
 * reading methods return early.
 */
#include "engine/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <vector>

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Picture.h"
#include "engine/Resources.h"
#include "engine/World.h"

namespace engine {

namespace detail {
// Render.cpp: which SDL renderer a Texture's handle dies with, and the CPU surface a software
// renderer draws on (primitives then draw there directly, from CPU copies of the textures).
void DisownTextures(SDL_Renderer* renderer);
void ClaimTexture(const Texture* texture, SDL_Renderer* owner, const void* rgba, int pitch,
                  std::shared_ptr<const Picture> share = nullptr);
bool DrawsOnCpu(SDL_Renderer* sdl);
void SetSoftwareTarget(SDL_Renderer* sdl, SDL_Surface* surface);
uint64_t RenderableRemovals();
}

namespace {
// Live renderers, newest last.
std::vector<Renderer*>& Live() {
  static std::vector<Renderer*> live;
  return live;
}

// Sorts by layer, then order, then age. The creation index settles ties because std::sort may
// reorder equal elements, which could make overlapping objects swap places between frames.
bool DrawsBefore(const Renderable* a, const Renderable* b) {
  if (a->SortingLayerId() != b->SortingLayerId()) return a->SortingLayerId() < b->SortingLayerId();
  if (a->SortingOrder() != b->SortingOrder()) return a->SortingOrder() < b->SortingOrder();
  return a->CreationIndex() < b->CreationIndex();
}
}  // namespace

Renderer* Renderer::Current() { return Live().empty() ? nullptr : Live().back(); }

// Each early return leaves a live object with a null sdl_, already listed in Live(), so Current()
// can return a renderer that draws nothing.
Renderer::Renderer(Options options) : options_(std::move(options)) {
  options_.width = std::max(options_.width, 1);
  options_.height = std::max(options_.height, 1);
  Live().push_back(this);

  // SDL counts subsystem users, so each Renderer holds video for as long as it lives, whether
  // or not the app started it first.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    ownsSdlVideo_ = true;
  } else if (!options_.headless) {
    Log::Error(std::string("Could not start SDL video: ") + SDL_GetError());
    return;
  }  // headless drawing needs no video driver: carry on with the software renderer
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

  std::string fallbackReason;
  if (options_.headless) {
    target_ = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32, SDL_PIXELFORMAT_RGBA32);
    // The software renderer draws into target_ but does not own it; the destructor frees the two
    // separately.
    if (target_) sdl_ = SDL_CreateSoftwareRenderer(target_);
    if (!sdl_) {
      Log::Error(std::string("Could not create the offscreen renderer: ") + SDL_GetError());
      return;
    }
  } else {
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, flags);
    if (!window_) {
      Log::Error(std::string("Could not open the window: ") + SDL_GetError());
      return;
    }
    Uint32 accel = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    sdl_ = SDL_CreateRenderer(window_, -1, accel);
    if (!sdl_) {
      // Copied at once, since the next SDL call may replace the error text. It ends up in the log
      // line below if the software renderer takes over.
      fallbackReason = SDL_GetError();
      sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl_) {
      Log::Error(std::string("Could not create a renderer: ") + SDL_GetError());
      return;
    }
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(sdl_, &info) == 0 && info.name) backend_ = info.name;
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  // True offscreen and also for a window that had to fall back to SDL's software renderer.
  software_ = target_ || backend_ == "software";
  UpdateSoftwareTarget();
  Log::Info("Renderer: " + backend_ + (options_.headless ? ", headless " : ", window ") + std::to_string(Width()) +
            "x" + std::to_string(Height()) +
            (fallbackReason.empty() ? "" : " (no accelerated renderer: " + fallbackReason + ")"));
}

// The order matters. Detach keeps a World from calling back into a dying object. Textures let go
// while the SDL renderer still exists, and those held elsewhere are disowned first because
// destroying the renderer frees their handles. The renderer goes before the surface or window it
// draws on, and the video subsystem after them.
Renderer::~Renderer() {
  Detach();
  textures_.clear();
  if (sdl_) {
    detail::SetSoftwareTarget(sdl_, nullptr);
    detail::DisownTextures(sdl_);
    SDL_DestroyRenderer(sdl_);
  }
  if (target_) SDL_FreeSurface(target_);
  if (window_) SDL_DestroyWindow(window_);
  if (ownsSdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // Removed by value, not popped, since renderers need not die in reverse order of creation.
  std::erase(Live(), this);
}

// Asks for the real output size, as a resized or high-density window can differ from the size in
// the options; those serve only when SDL gives no answer.
int Renderer::Width() const {
  if (target_) return target_->w;
  int w = 0, h = 0;
  if (sdl_ && SDL_GetRendererOutputSize(sdl_, &w, &h) == 0) return w;
  return options_.width;
}

int Renderer::Height() const {
  if (target_) return target_->h;
  int w = 0, h = 0;
  if (sdl_ && SDL_GetRendererOutputSize(sdl_, &w, &h) == 0) return h;
  return options_.height;
}

std::shared_ptr<Texture> Renderer::CreateTexture(const Picture& picture) {
  if (!sdl_ || !picture.Surface()) return nullptr;
  // Passes no shared owner, since a plain reference gives no hold on the picture's lifetime. The
  // overload below can pass one.
  if (detail::DrawsOnCpu(sdl_)) return CpuTexture(picture.Width(), picture.Height(), picture.Pixels(), picture.Pitch());
  SDL_Texture* t = SDL_CreateTextureFromSurface(sdl_, picture.Surface());
  if (!t) {
    Log::Warning(std::string("Could not create a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  auto texture = std::make_shared<Texture>(t, picture.Width(), picture.Height());
  // Registers the handle under its SDL renderer, which lets the destructor disown it later.
  detail::ClaimTexture(texture.get(), sdl_, picture.Pixels(), picture.Pitch());
  return texture;
}

std::shared_ptr<Texture> Renderer::CreateTexture(std::shared_ptr<const Picture> picture) {
  if (!picture) return nullptr;
  // Hands the picture itself along with its pixels, so the receiver can hold on to them. With an
  // SDL texture the pixels are uploaded and the plain overload is enough.
  if (sdl_ && picture->Surface() && detail::DrawsOnCpu(sdl_))
    return CpuTexture(picture->Width(), picture->Height(), picture->Pixels(), picture->Pitch(), picture);
  return CreateTexture(*picture);
}

std::shared_ptr<Texture> Renderer::CreateStreamingTexture(int width, int height) {
  if (!sdl_ || width <= 0 || height <= 0) return nullptr;
  // No pixels and a pitch of 0: the texture starts without content.
  if (detail::DrawsOnCpu(sdl_)) return CpuTexture(width, height, nullptr, 0);
  SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!t) {
    Log::Warning(std::string("Could not create a streaming texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  auto texture = std::make_shared<Texture>(t, width, height);
  detail::ClaimTexture(texture.get(), sdl_, nullptr, 0);
  return texture;
}

// The engine draws software targets from its own premultiplied copy: an SDL copy beside it
// would only double the memory.
std::shared_ptr<Texture> Renderer::CpuTexture(int width, int height, const void* rgba, int pitch,
                                              std::shared_ptr<const Picture> share) {
  auto texture = std::make_shared<Texture>(nullptr, width, height);
  detail::ClaimTexture(texture.get(), sdl_, rgba, pitch, std::move(share));
  return texture;
}

std::shared_ptr<Sprite> Renderer::LoadSprite(const std::string& resourcePath, int width, int height, Vec2 pivot) {
  if (!sdl_) return nullptr;
  // Negative sizes count as 0, so they share an entry. The same path at two sizes gives two
  // textures. The pivot is left out because it belongs to the Sprite, and sprites with different
  // pivots can use one texture.
  auto key = std::make_tuple(resourcePath, std::max(width, 0), std::max(height, 0));
  auto it = textures_.find(key);
  if (it == textures_.end()) {
    // Read, uploaded and let go: the texture is the one copy kept.
    auto picture = Resources::ReadPicture(resourcePath, width, height);
    if (!picture) {
      // Resources already warned about a refused path; a missing one is ours to report.
      if (Resources::IsSafePath(resourcePath)) Log::Warning("Missing picture " + resourcePath);
      // Failures are not cached: the next call reads the file again and, for an acceptable path,
      // warns again.
      return nullptr;
    }
    auto texture = CreateTexture(*picture);
    if (!texture) return nullptr;
    it = textures_.emplace(key, std::move(texture)).first;
  }
  return Sprite::FromTexture(it->second, pivot);
}

void Renderer::UnloadUnused() {
  // A count of one means that this map holds the last reference, so no sprite uses the texture any
  // more.
  std::erase_if(textures_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

RenderContext Renderer::Context() const {
  RenderContext context;
  context.sdl = sdl_;
  context.screenWidth = Width();
  context.screenHeight = Height();
  if (Camera* cam = Camera::Main()) {
    context.worldToScreen = cam->WorldToScreenMatrix(context.screenWidth, context.screenHeight);
  } else {
    // Without a camera, an area of 2208 x 1242 units is fitted around the centre of the screen,
    // with y pointing up. At 1104 x 1242 pixels the ratios are 0.5 and 1; the smaller wins, so a
    // unit covers half a pixel and the origin lands on (552, 621).
    float ppu = std::min(context.screenWidth / 2208.0f, context.screenHeight / 1242.0f);
    context.worldToScreen = {ppu, 0, 0, -ppu, context.screenWidth * 0.5f, context.screenHeight * 0.5f, 0};
  }
  return context;
}

// A window's surface is replaced when the window is resized.
void Renderer::UpdateSoftwareTarget() {
  if (!software_) return;
  detail::SetSoftwareTarget(sdl_, target_ ? target_ : SDL_GetWindowSurface(window_));
}

// Needs a valid sdl_, which both callers check. It does not present, so ReadPixels can use it to
// fill the back buffer and read that.
void Renderer::DrawScene() {
  UpdateSoftwareTarget();
  Camera* cam = Camera::Main();
  // Adding 0.5 before the cast rounds to nearest: 0.5 * 255 = 127.5 becomes 128. The camera's
  // alpha is ignored, so the background is opaque.
  SDL_Color bg = cam ? SDL_Color{Uint8(Clamp01(cam->backgroundColor.r) * 255 + 0.5f),
                                 Uint8(Clamp01(cam->backgroundColor.g) * 255 + 0.5f),
                                 Uint8(Clamp01(cam->backgroundColor.b) * 255 + 0.5f), 255}
                     : SDL_Color{0, 0, 0, 255};
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, bg.a);
  SDL_RenderClear(sdl_);

  // Two lists keep overlays on top whatever their sorting layers say.
  std::vector<Renderable*> world, overlay;
  for (Renderable* r : Renderable::All())
    if (r->IsActiveAndEnabled()) (r->IsScreenOverlay() ? overlay : world).push_back(r);
  std::sort(world.begin(), world.end(), DrawsBefore);
  std::sort(overlay.begin(), overlay.end(), DrawsBefore);

  RenderContext context = Context();
  // Drawing may destroy renderables (rarely): then skip any that went away meanwhile.
  uint64_t removals = detail::RenderableRemovals();
  auto drawAll = [&](const std::vector<Renderable*>& list) {
    for (Renderable* r : list) {
      // The counter spares a search per object in the usual frame. Once it has moved, the pointer
      // is looked up among the live ones before use, since it may dangle.
      if (detail::RenderableRemovals() != removals) {
        const auto& live = Renderable::All();
        if (std::find(live.begin(), live.end(), r) == live.end()) continue;
      }
      r->Draw(context);
    }
  };
  drawAll(world);
  drawAll(overlay);
}

void Renderer::RenderFrame() {
  if (!sdl_) return;
  DrawScene();
  // Offscreen there is nothing to present, but SDL batches its draw calls; the flush gets them
  // onto the surface.
  if (window_) SDL_RenderPresent(sdl_);
  else SDL_RenderFlush(sdl_);
}

void Renderer::Attach(World& world) {
  // Drops an earlier attachment first, so attaching twice to the same World does not draw each
  // frame twice.
  Detach();
  attachedWorld_ = &world;
  // The hooks share this small box instead of capturing "this". Detach sets the pointer in it to
  // null, so a hook that outlives the renderer finds nothing to call.
  hookSelf_ = std::make_shared<Renderer*>(this);
  hookId_ = world.AddHook(FramePhase::Render, [self = hookSelf_] {
    if (*self) (*self)->RenderFrame();
  });
  // The scene that went takes its pictures along; those the new one shares stay loaded.
  sceneHookId_ = world.AddHook(FramePhase::SceneLoaded, [self = hookSelf_] {
    Resources::UnloadUnused();
    if (*self) (*self)->UnloadUnused();
  });
}

void Renderer::Detach() {
  // The World may be gone already and cannot tell us: only the current one, which is surely
  // alive, gets its hook removed; any other keeps a hook that does nothing.
  if (hookSelf_) *hookSelf_ = nullptr;
  if (attachedWorld_ && hookId_ && World::Current() == attachedWorld_) {
    attachedWorld_->RemoveHook(hookId_);
    attachedWorld_->RemoveHook(sceneHookId_);
  }
  hookSelf_.reset();
  attachedWorld_ = nullptr;
  hookId_ = sceneHookId_ = 0;
}

std::shared_ptr<Picture> Renderer::ReadPixels() {
  if (!sdl_) return nullptr;
  if (target_) {
    SDL_RenderFlush(sdl_);
    // Offscreen, the last drawn frame is still on the surface and is returned without drawing
    // anew. The duplicate keeps later frames from changing the picture.
    return Picture::Adopt(SDL_DuplicateSurface(target_));
  }
  // After a present the back buffer's content is undefined, so the scene is drawn once more and
  // read before anything is presented.
  DrawScene();
  int w = Width(), h = Height();
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch) != 0) {
    Log::Warning(std::string("Could not read the frame back: ") + SDL_GetError());
    SDL_FreeSurface(out);
    return nullptr;
  }
  // The picture takes over the surface here, so only the failure path above frees it.
  return Picture::Adopt(out);
}

bool Renderer::SaveScreenshot(const std::string& pngPath) {
  auto picture = ReadPixels();
  if (!picture) {
    Log::Warning("No frame to save as " + pngPath);
    return false;
  }
  if (IMG_SavePNG(picture->Surface(), pngPath.c_str()) != 0) {
    Log::Warning("Could not save the screenshot " + pngPath + ": " + IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
