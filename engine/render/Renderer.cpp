/*
 * Turns the scene into pixels: it opens a window or an offscreen target, picks the back-end that
 * draws there, and redraws just what changed since the last frame. RenderFrame records the enabled
 * renderables as a list of draw items, compares that list with the trace kept from the frame
 * before, and hands the back-end the areas to repaint. Window events, size and background changes
 * and the back-end itself can force a whole frame instead. Sprites draw from a texture cache that
 * counts its users, and Attach lets a World drive both the drawing and the cache clean-up. When no
 * back-end could be made, the object still exists but its drawing calls return early.
 */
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
#include "engine/render/RasterBackend.h"
#include "engine/render/SdlBackend.h"

namespace engine {

namespace detail {
// Render.cpp: lets the Renderer notice renderables destroyed while it draws.
uint64_t RenderableRemovals();
}  // namespace detail

namespace {
// Live renderers, newest last.
std::vector<Renderer*>& Live() {
  // Built on first use, so a Renderer made during static initialisation already finds the list.
  static std::vector<Renderer*> live;
  return live;
}

// Lower layer first, then lower order: layer 0 with order 9 is drawn before layer 1 with order 0.
// The creation index settles ties, because std::sort does not keep equal elements in their old
// order.
bool DrawsBefore(const Renderable* a, const Renderable* b) {
  if (a->SortingLayerId() != b->SortingLayerId()) return a->SortingLayerId() < b->SortingLayerId();
  if (a->SortingOrder() != b->SortingOrder()) return a->SortingOrder() < b->SortingOrder();
  return a->CreationIndex() < b->CreationIndex();
}
}  // namespace

// The destructor removes its entry wherever it stands, so when the newest Renderer goes, the one
// made before it becomes current again.
Renderer* Renderer::Current() { return Live().empty() ? nullptr : Live().back(); }

bool Renderer::IsCpuRasteriser(const std::string& glRendererName) {
  std::string name = glRendererName;
  // The cast matters: tolower on a negative char is undefined, and driver names may hold bytes
  // above 127.
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast"})
    if (name.find(cpu) != std::string::npos) return true;
  return false;
}

// An explicit choice wins without a look at the GL name. An empty request counts as "auto" and is
// not warned about. An empty GL name leads to "gpu", which is no dead end: CreateWindowBackend
// still falls back when no accelerated renderer can be made.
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

// Tries up to three back-ends in turn: SDL's accelerated renderer if "gpu" was chosen, our
// rasteriser, then SDL's software renderer. Each step runs only while backend_ is still null, and
// why collects the reasons for the log line.
bool Renderer::CreateWindowBackend(std::string& note) {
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
  // window_ stays null here, which tells the constructor that this failure has been logged
  // already.
  if (!window_) {
    Log::Error(std::string("Could not open the window: ") + SDL_GetError());
    return false;
  }
  if (choice == "gpu") {
    Uint32 accel = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (SDL_Renderer* sdl = SDL_CreateRenderer(window_, -1, accel))
      backend_ = std::make_unique<SdlBackend>(sdl, window_);
    else
      why += std::string("; no accelerated renderer: ") + SDL_GetError();
  }
  // Both the normal path for "software" and the fallback after a failed "gpu".
  if (!backend_) backend_ = RasterBackend::ForWindow(window_);
  if (!backend_) {
    // A window surface of some other depth: SDL's software renderer converts for us.
    if (SDL_Renderer* sdl = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE)) {
      why += "; the window's pixels do not suit our rasteriser, so SDL's software renderer draws";
      backend_ = std::make_unique<SdlBackend>(sdl, window_);
    }
  }
  note = " (" + why + ")";
  // After the renderer: SDL makes the window again for a GL one.
  if (backend_) Display::Follow(window_);
  // On failure the window stays open and owned; the destructor closes it.
  return backend_ != nullptr;
}

// Every early return leaves backend_ null, so Ok() is false. The object is in Live() from the
// start and leaves it in the destructor.
Renderer::Renderer(Options options) : options_(std::move(options)) {
  options_.width = std::max(options_.width, 1);
  options_.height = std::max(options_.height, 1);
  Live().push_back(this);

  // SDL counts subsystem users, so each Renderer holds video for as long as it lives, whether
  // or not the app started it first.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    // Balanced by SDL_QuitSubSystem in the destructor; a failed start must not be balanced, or it
    // would take away another user's count.
    ownsSdlVideo_ = true;
  } else if (!options_.headless) {
    Log::Error(std::string("Could not start SDL video: ") + SDL_GetError());
    return;
  }  // headless drawing needs no video driver: carry on with the software renderer
  // SDL reads this hint when a texture is created, so it has to be set before the first one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

  std::string fallbackReason;
  // Without a window, "auto" and "software" both mean our rasteriser; the GL probe is not run.
  if (options_.headless) {
    if (options_.renderer == "gpu") {
      backend_ = SdlBackend::Offscreen(options_.width, options_.height);
      fallbackReason = " (SDL's renderer, asked for)";
    } else {
      backend_ = RasterBackend::Offscreen(options_.width, options_.height);
    }
    if (!backend_) {
      Log::Error(std::string("Could not create the offscreen renderer: ") + SDL_GetError());
      return;
    }
  } else {
    if (!CreateWindowBackend(fallbackReason)) {
      if (window_) Log::Error(std::string("Could not create a renderer: ") + SDL_GetError());
      return;
    }
  }
  // Added once there is a back-end. The destructor removes it in any case, which does nothing if
  // it was not added.
  SDL_AddEventWatch(&Renderer::OnWindowEvent, this);
  backendName_ = backend_->Name();
  Log::Info("Renderer: " + backendName_ + (options_.headless ? ", headless " : ", window ") + std::to_string(Width()) +
            "x" + std::to_string(Height()) + fallbackReason);
}

// SDL calls this as events arrive, ahead of the app's own polling. It just marks the next frame as
// full, so no drawing happens inside the callback. SDL ignores the return value of a watch.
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

// The order counts: first stop the event and World callbacks that point here, then release
// textures, the back-end that made them, the window it draws on, and last our hold on SDL video.
Renderer::~Renderer() {
  SDL_DelEventWatch(&Renderer::OnWindowEvent, this);
  Detach();
  textures_.clear();
  backend_.reset();  // textures still held elsewhere read as empty from here
  if (window_) SDL_DestroyWindow(window_);
  if (ownsSdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::erase(Live(), this);
}

// Without a back-end this is the requested size, raised to at least 1.
int Renderer::Width() const { return backend_ ? backend_->Width() : options_.width; }

int Renderer::Height() const { return backend_ ? backend_->Height() : options_.height; }

std::shared_ptr<Texture> Renderer::CreateTexture(const Picture& picture) {
  if (!backend_ || !picture.Surface()) return nullptr;
  return backend_->CreateTexture(picture);
}

std::shared_ptr<Texture> Renderer::CreateTexture(std::shared_ptr<const Picture> picture) {
  if (!backend_ || !picture || !picture->Surface()) return nullptr;
  return backend_->CreateTexture(std::move(picture));
}

std::shared_ptr<Texture> Renderer::AdoptTexture(std::shared_ptr<Picture> picture) {
  if (!backend_ || !picture || !picture->Surface()) return nullptr;
  return backend_->AdoptTexture(std::move(picture));
}

std::shared_ptr<Texture> Renderer::CreateStreamingTexture(int width, int height) {
  if (!backend_ || width <= 0 || height <= 0) return nullptr;
  return backend_->CreateStreamingTexture(width, height);
}

std::shared_ptr<Sprite> Renderer::LoadSprite(const std::string& resourcePath, int width, int height, Vec2 pivot) {
  if (!backend_) return nullptr;
  // Negative sizes count as 0. The pivot is not part of the key, so sprites of one picture with
  // different pivots share a texture, while 64x64 and 0x0 of the same path are two entries.
  auto key = std::make_tuple(resourcePath, std::max(width, 0), std::max(height, 0));
  auto it = textures_.find(key);
  if (it == textures_.end()) {
    // Read, uploaded and let go: the texture is the one copy kept.
    auto picture = Resources::ReadPicture(resourcePath, width, height);
    // A failure is not cached: the next call tries to read the file again.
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

// The argument is itself a reference, so it is dropped before counting. If the caller moved in the
// last outside one, the cache's count is 1 and the entry goes; if a sprite still holds the
// texture, the count is at least 2 and it stays. The raw pointer is compared, never followed.
void Renderer::Unload(std::shared_ptr<Texture> texture) {
  const Texture* gone = texture.get();
  texture.reset();
  std::erase_if(textures_,
                [gone](const auto& entry) { return entry.second.get() == gone && entry.second.use_count() == 1; });
}

// A count of 1 means the cache is the last holder.
void Renderer::UnloadUnused() {
  std::erase_if(textures_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

RenderContext Renderer::Context() const {
  RenderContext context;
  context.backend = backend_.get();
  context.screenWidth = Width();
  context.screenHeight = Height();
  if (Camera* cam = Camera::Main()) {
    context.worldToScreen = cam->WorldToScreenMatrix(context.screenWidth, context.screenHeight);
  } else {
    // The smaller ratio lets the whole 2208 x 1242 area fit. At 1104 x 621 both ratios are 0.5, so
    // world (100, 100) lands at (552 + 50, 310.5 - 50) = (602, 260.5); the minus sign turns y-up
    // into y-down.
    const float w = float(context.screenWidth), h = float(context.screenHeight);
    float ppu = std::min(w / 2208.0f, h / 1242.0f);
    context.worldToScreen = {ppu, 0, 0, -ppu, w * 0.5f, h * 0.5f, 0};
  }
  return context;
}

// Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. Clamping first keeps the
// value within a byte. Alpha is 255 whatever the camera's colour says.
SDL_Color Renderer::Background() const {
  Camera* cam = Camera::Main();
  if (!cam) return {0, 0, 0, 255};
  return {Uint8(Clamp01(cam->backgroundColor.r) * 255 + 0.5f), Uint8(Clamp01(cam->backgroundColor.g) * 255 + 0.5f),
          Uint8(Clamp01(cam->backgroundColor.b) * 255 + 0.5f), 255};
}

namespace {
// Shared by all Renderers; with both functions null nothing is clipped.
Renderer::ClipSource gClipSource;
}  // namespace

void Renderer::SetClipSource(ClipSource source) { gClipSource = source; }

// Draws nothing itself: each Draw gets a context whose record points at items. Overlays come after
// all world renderables, whatever their layers. The lists are fixed before the first Draw, so a
// renderable made meanwhile waits for the next frame.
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
      // Usually one number comparison. After the first removal the counter differs for the rest of
      // the frame, so every remaining pointer is looked up among the live ones before it is
      // touched.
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
  // Set first, so that both early returns report a frame that was not drawn.
  lastDrawn_ = false;
  if (!backend_) return;
  if (backend_->BeginFrame()) forceFull_ = true;
  RenderContext context = Context();
  std::vector<DrawItem> items = RecordScene(context);
  const int w = context.screenWidth, h = context.screenHeight;
  const SDL_Rect screen{0, 0, w, h};
  SDL_Color bg = Background();
  // A new size or background touches pixels that no draw item accounts for, so comparing items
  // would miss them. SDL_Color is four bytes without padding, which makes memcmp valid.
  bool full = forceFull_ || w != lastW_ || h != lastH_ || std::memcmp(&bg, &lastBg_, sizeof bg) != 0;
  std::vector<SDL_Rect> rects;
  if (!full) rects = DrawList::Merge(DrawList::ChangedRects(trace_, items), w, h);
  // Must run after the comparison, which needs the old trace_. Skipped frames settle too, so the
  // next comparison starts from the latest recording.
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
  if (full || !backend_->KeepsLastFrame() || (rects.size() == 1 && rects[0].w == w && rects[0].h == h))
    rects = {screen};

  for (const SDL_Rect& area : rects) backend_->DrawArea(items, area, bg);
  backend_->Present(rects);
  // Headless frames count as drawn but not as presented.
  if (window_) ++stats_.framesPresented;
  ++stats_.framesDrawn;
  // Widened before multiplying. Rectangles of 10x10 and 20x5 add 200.
  for (const SDL_Rect& r : rects) stats_.pixelsRedrawn += int64_t(r.w) * r.h;
  stats_.lastRects = rects;
  lastDrawn_ = true;
  // A skipped frame has no need to clear this: when it is set, full is true and the frame is
  // drawn.
  forceFull_ = false;
  lastW_ = w, lastH_ = h;
  lastBg_ = bg;
  settle();
}

// Detaching first keeps a second call from leaving two sets of hooks. The hooks hold a shared cell
// with the pointer, not the pointer itself, so one that outlives the Renderer finds null. Each
// Attach makes a new cell, so an old hook does not wake up again.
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
  // Comparing the addresses does not touch attachedWorld_, which may be dangling.
  if (attachedWorld_ && hookId_ && World::Current() == attachedWorld_) {
    attachedWorld_->RemoveHook(hookId_);
    attachedWorld_->RemoveHook(sceneHookId_);
  }
  hookSelf_.reset();
  attachedWorld_ = nullptr;
  hookId_ = sceneHookId_ = 0;
}

// The extra drawing leaves trace_ and the statistics alone; the forced full frame then brings the
// window back in step.
std::shared_ptr<Picture> Renderer::ReadPixels() {
  if (!backend_) return nullptr;
  if (!backend_->HoldsFrame()) {
    // A GPU's back buffer is undefined after present: draw the frame once more, unpresented.
    forceFull_ = true;
    RenderContext context = Context();
    std::vector<DrawItem> items = RecordScene(context);
    backend_->DrawArea(items, {0, 0, context.screenWidth, context.screenHeight}, Background());
  }
  return backend_->ReadPixels();
}

bool Renderer::SaveScreenshot(const std::string& pngPath) {
  // An offscreen target is already RGBA: written as it stands, without a frame-sized copy.
  std::shared_ptr<Picture> picture;
  // Borrowed from the back-end and not freed here. In the other case picture owns the surface, so
  // it is declared outside the if and lives until the file is written.
  SDL_Surface* surface = backend_ ? backend_->OffscreenRgba() : nullptr;
  if (!surface && (picture = ReadPixels())) surface = picture->Surface();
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
