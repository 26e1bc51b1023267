#include "engine/render/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/Display.h"
#include "engine/base/Log.h"
#include "engine/core/Picture.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GlProbe.h"

namespace engine {

namespace detail {
// Render.cpp: which SDL renderer a Texture's handle dies with, and the CPU surface a software
// renderer draws on (primitives then draw there directly, from CPU copies of the textures).
void DisownTextures(SDL_Renderer* renderer);
void ClaimTexture(const Texture* texture, SDL_Renderer* owner, const void* rgba, int pitch,
                  std::shared_ptr<const Picture> share = nullptr);
bool AdoptTexturePixels(const Texture* texture, SDL_Renderer* owner, std::shared_ptr<Picture> picture);
bool DrawsOnCpu(SDL_Renderer* sdl);
void SetSoftwareTarget(SDL_Renderer* sdl, SDL_Surface* surface);
uint64_t RenderableRemovals();
}  // namespace detail

namespace {
// Live renderers, newest last.
std::vector<Renderer*>& Live() {
  static std::vector<Renderer*> live;
  return live;
}

bool DrawsBefore(const Renderable* a, const Renderable* b) {
  if (a->SortingLayerId() != b->SortingLayerId()) return a->SortingLayerId() < b->SortingLayerId();
  if (a->SortingOrder() != b->SortingOrder()) return a->SortingOrder() < b->SortingOrder();
  return a->CreationIndex() < b->CreationIndex();
}
}  // namespace

Renderer* Renderer::Current() { return Live().empty() ? nullptr : Live().back(); }

bool Renderer::IsCpuRasteriser(const std::string& glRendererName) {
  std::string name = glRendererName;
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast"})
    if (name.find(cpu) != std::string::npos) return true;
  return false;
}

std::string Renderer::ChooseBackend(const std::string& requested, const std::string& glRendererName, std::string& why) {
  if (requested == "gpu" || requested == "software") {
    why = "asked for";
    return requested;
  }
  if (requested != "auto" && !requested.empty()) Log::Warning("Unknown renderer '" + requested + "'; choosing one");
  if (IsCpuRasteriser(glRendererName)) {
    why = "the GPU driver " + glRendererName + " is a CPU rasteriser";
    return "software";
  }
  why = glRendererName.empty() ? "no GL renderer name" : "GPU " + glRendererName;
  return "gpu";
}

bool Renderer::CreateWindowRenderer(std::string& note) {
  bool remembered = false;
  std::string gl =
      options_.renderer == "gpu" || options_.renderer == "software" ? "" : GlProbe::RendererName(remembered);
  std::string why;
  std::string choice = ChooseBackend(options_.renderer, gl, why);
  if (remembered) why += ", as found at an earlier start";
  // Our own rasteriser presents through shared memory, not through a GL texture.
  if (choice == "software") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Uint32 flags =
      SDL_WINDOW_RESIZABLE | (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) | Display::WindowFlags();
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                             options_.height, flags);
  if (!window_) {
    Log::Error(std::string("Could not open the window: ") + SDL_GetError());
    return false;
  }
  if (choice == "gpu") {
    Uint32 accel = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    sdl_ = SDL_CreateRenderer(window_, -1, accel);
    if (!sdl_) why += std::string("; no accelerated renderer: ") + SDL_GetError();
  }
  if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  note = " (" + why + ")";
  return sdl_ != nullptr;
}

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
    if (target_) sdl_ = SDL_CreateSoftwareRenderer(target_);
    if (!sdl_) {
      Log::Error(std::string("Could not create the offscreen renderer: ") + SDL_GetError());
      return;
    }
  } else {
    if (!CreateWindowRenderer(fallbackReason)) {
      if (window_) Log::Error(std::string("Could not create a renderer: ") + SDL_GetError());
      return;
    }
  }
  SDL_AddEventWatch(&Renderer::OnWindowEvent, this);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(sdl_, &info) == 0 && info.name) backend_ = info.name;
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  software_ = target_ || backend_ == "software";
  UpdateSoftwareTarget();
  Log::Info("Renderer: " + backend_ + (options_.headless ? ", headless " : ", window ") + std::to_string(Width()) +
            "x" + std::to_string(Height()) + fallbackReason);
}

int Renderer::OnWindowEvent(void* self, SDL_Event* event) {
  if (event->type != SDL_WINDOWEVENT) return 0;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      static_cast<Renderer*>(self)->Invalidate();
      break;
    default:
      break;
  }
  return 0;
}

Renderer::~Renderer() {
  SDL_DelEventWatch(&Renderer::OnWindowEvent, this);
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
  std::erase(Live(), this);
}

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
  if (detail::DrawsOnCpu(sdl_)) return CpuTexture(picture.Width(), picture.Height(), picture.Pixels(), picture.Pitch());
  SDL_Texture* t = SDL_CreateTextureFromSurface(sdl_, picture.Surface());
  if (!t) {
    Log::Warning(std::string("Could not create a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  auto texture = std::make_shared<Texture>(t, picture.Width(), picture.Height());
  detail::ClaimTexture(texture.get(), sdl_, picture.Pixels(), picture.Pitch());
  return texture;
}

std::shared_ptr<Texture> Renderer::CreateTexture(std::shared_ptr<const Picture> picture) {
  if (!picture) return nullptr;
  if (sdl_ && picture->Surface() && detail::DrawsOnCpu(sdl_))
    return CpuTexture(picture->Width(), picture->Height(), picture->Pixels(), picture->Pitch(), picture);
  return CreateTexture(*picture);
}

std::shared_ptr<Texture> Renderer::AdoptTexture(std::shared_ptr<Picture> picture) {
  if (!picture) return nullptr;
  if (sdl_ && picture.use_count() == 1 && picture->Surface() && detail::DrawsOnCpu(sdl_)) {
    auto texture = std::make_shared<Texture>(nullptr, picture->Width(), picture->Height());
    if (detail::AdoptTexturePixels(texture.get(), sdl_, picture)) return texture;
  }
  return CreateTexture(*picture);
}

std::shared_ptr<Texture> Renderer::CreateStreamingTexture(int width, int height) {
  if (!sdl_ || width <= 0 || height <= 0) return nullptr;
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
  auto key = std::make_tuple(resourcePath, std::max(width, 0), std::max(height, 0));
  auto it = textures_.find(key);
  if (it == textures_.end()) {
    // Read, uploaded and let go: the texture is the one copy kept.
    auto picture = Resources::ReadPicture(resourcePath, width, height);
    if (!picture) {
      // Resources already warned about a refused path and a file it could not use; a missing
      // one is ours to report.
      if (Resources::IsSafePath(resourcePath) &&
          Resources::FindFile(resourcePath, Resources::PictureExtensions()).empty())
        Log::Warning("Missing picture " + resourcePath);
      return nullptr;
    }
    auto texture = AdoptTexture(std::move(picture));
    if (!texture) return nullptr;
    it = textures_.emplace(key, std::move(texture)).first;
  }
  return Sprite::FromTexture(it->second, pivot);
}

void Renderer::Unload(std::shared_ptr<Texture> texture) {
  const Texture* gone = texture.get();
  texture.reset();
  std::erase_if(textures_,
                [gone](const auto& entry) { return entry.second.get() == gone && entry.second.use_count() == 1; });
}

void Renderer::UnloadUnused() {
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
    const float w = float(context.screenWidth), h = float(context.screenHeight);
    float ppu = std::min(w / 2208.0f, h / 1242.0f);
    context.worldToScreen = {ppu, 0, 0, -ppu, w * 0.5f, h * 0.5f, 0};
  }
  return context;
}

// A window's surface is replaced when the window is resized.
void Renderer::UpdateSoftwareTarget() {
  if (!software_) return;
  detail::SetSoftwareTarget(sdl_, target_ ? target_ : SDL_GetWindowSurface(window_));
}

SDL_Color Renderer::Background() const {
  Camera* cam = Camera::Main();
  if (!cam) return {0, 0, 0, 255};
  return {Uint8(Clamp01(cam->backgroundColor.r) * 255 + 0.5f), Uint8(Clamp01(cam->backgroundColor.g) * 255 + 0.5f),
          Uint8(Clamp01(cam->backgroundColor.b) * 255 + 0.5f), 255};
}

SDL_Surface* Renderer::SoftwareSurface() const {
  if (!software_) return nullptr;
  return target_ ? target_ : SDL_GetWindowSurface(window_);
}

void Renderer::Clear(const SDL_Rect& area, SDL_Color bg) {
  if (SDL_Surface* surface = SoftwareSurface()) {
    SDL_RenderFlush(sdl_);
    SDL_FillRect(surface, &area, SDL_MapRGBA(surface->format, bg.r, bg.g, bg.b, bg.a));
    return;
  }
  // Only the area: a software window without a surface of its own keeps the rest.
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, bg.a);
  SDL_RenderFillRect(sdl_, &area);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

namespace {
Renderer::ClipSource gClipSource;
}  // namespace

void Renderer::SetClipSource(ClipSource source) { gClipSource = source; }

std::vector<DrawItem> Renderer::RecordScene(const RenderContext& context) {
  if (gClipSource.newFrame) gClipSource.newFrame();
  std::vector<Renderable*> world, overlay;
  for (Renderable* r : Renderable::All())
    if (r->IsActiveAndEnabled()) (r->IsScreenOverlay() ? overlay : world).push_back(r);
  std::sort(world.begin(), world.end(), DrawsBefore);
  std::sort(overlay.begin(), overlay.end(), DrawsBefore);

  std::vector<DrawItem> items;
  RenderContext recording = context;
  recording.record = &items;
  // Drawing may destroy renderables (rarely): then skip any that went away meanwhile.
  uint64_t removals = detail::RenderableRemovals();
  auto drawAll = [&](const std::vector<Renderable*>& list) {
    for (Renderable* r : list) {
      if (detail::RenderableRemovals() != removals) {
        const auto& live = Renderable::All();
        if (std::find(live.begin(), live.end(), r) == live.end()) continue;
      }
      recording.drawer = r->CreationIndex();
      GameObject* go = r->GetGameObject();
      recording.clip = go && gClipSource.clipFor ? gClipSource.clipFor(*go) : SDL_Rect{0, 0, -1, -1};
      r->Draw(recording);
    }
  };
  drawAll(world);
  drawAll(overlay);
  return items;
}

void Renderer::RenderFrame() {
  lastDrawn_ = false;
  if (!sdl_) return;
  UpdateSoftwareTarget();
  RenderContext context = Context();
  std::vector<DrawItem> items = RecordScene(context);
  const int w = context.screenWidth, h = context.screenHeight;
  const SDL_Rect screen{0, 0, w, h};
  SDL_Color bg = Background();
  const SDL_Surface* surface = SoftwareSurface();
  bool full =
      forceFull_ || w != lastW_ || h != lastH_ || surface != lastSurface_ || std::memcmp(&bg, &lastBg_, sizeof bg) != 0;
  std::vector<SDL_Rect> rects;
  if (!full) rects = DrawList::Merge(DrawList::ChangedRects(trace_, items), w, h);
  auto settle = [&] {
    trace_ = DrawList::TraceOf(items);
    for (const DrawItem& item : items)
      if (item.texture) const_cast<Texture*>(item.texture)->SettleChanges();
  };
  if (!full && rects.empty()) {
    ++stats_.framesSkipped;
    settle();
    return;
  }
  // A GPU frame is drawn whole: its back buffer keeps nothing of the last one.
  if (full || !software_ || (rects.size() == 1 && rects[0].w == w && rects[0].h == h)) rects = {screen};

  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  for (const SDL_Rect& area : rects) {
    if (software_ && context.DrawBands(items, area, bg)) continue;
    Clear(area, bg);
    for (const DrawItem& item : items)
      if (SDL_HasIntersection(&item.bounds, &area)) context.Execute(item, area);
  }
  if (window_) {
    if (software_) {
      SDL_RenderFlush(sdl_);
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
    } else {
      SDL_RenderPresent(sdl_);
    }
    ++stats_.framesPresented;
  } else {
    SDL_RenderFlush(sdl_);
  }
  ++stats_.framesDrawn;
  for (const SDL_Rect& r : rects) stats_.pixelsRedrawn += int64_t(r.w) * r.h;
  stats_.lastRects = rects;
  lastDrawn_ = true;
  forceFull_ = false;
  lastW_ = w, lastH_ = h;
  lastBg_ = bg;
  lastSurface_ = surface;
  settle();
}

void Renderer::Attach(World& world) {
  Detach();
  attachedWorld_ = &world;
  hookSelf_ = std::make_shared<Renderer*>(this);
  hookId_ = world.AddHook(FramePhase::Render, [self = hookSelf_] {
    if (*self) (*self)->RenderFrame();
  });
  // The scene that went takes its pictures along; those the new one shares stay loaded. The
  // new one is first drawn once it has started: until then no frame of it was drawn.
  sceneHookId_ = world.AddHook(FramePhase::SceneLoaded, [self = hookSelf_] {
    Resources::UnloadUnused();
    if (*self) {
      (*self)->UnloadUnused();
      (*self)->lastDrawn_ = false;
    }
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
    return Picture::Adopt(SDL_DuplicateSurface(target_));
  }
  if (SDL_Surface* surface = SoftwareSurface()) {
    // The window's surface holds the last frame as presented.
    SDL_RenderFlush(sdl_);
    return Picture::Adopt(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
  }
  // A GPU's back buffer is undefined after present: draw the frame once more, unpresented.
  forceFull_ = true;
  {
    RenderContext context = Context();
    std::vector<DrawItem> items = RecordScene(context);
    SDL_Rect screen{0, 0, context.screenWidth, context.screenHeight};
    Clear(screen, Background());
    for (const DrawItem& item : items) context.Execute(item, screen);
  }
  int w = Width(), h = Height();
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch) != 0) {
    Log::Warning(std::string("Could not read the frame back: ") + SDL_GetError());
    SDL_FreeSurface(out);
    return nullptr;
  }
  return Picture::Adopt(out);
}

bool Renderer::SaveScreenshot(const std::string& pngPath) {
  // An offscreen target is already RGBA: written as it stands, without a frame-sized copy.
  std::shared_ptr<Picture> picture;
  SDL_Surface* surface = nullptr;
  if (target_ && sdl_) {
    SDL_RenderFlush(sdl_);
    surface = target_;
  } else if ((picture = ReadPixels())) {
    surface = picture->Surface();
  }
  if (!surface) {
    Log::Warning("No frame to save as " + pngPath);
    return false;
  }
  if (IMG_SavePNG(surface, pngPath.c_str()) != 0) {
    Log::Warning("Could not save the screenshot " + pngPath + ": " + IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
