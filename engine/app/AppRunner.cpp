#include "engine/app/AppRunner.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "engine/app/ObjectDump.h"
#include "engine/app/PageHooks.h"
#include "engine/audio/Audio.h"
#include "engine/base/Clock.h"
#include "engine/base/Display.h"
#include "engine/base/FrameLoop.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
constexpr double kDefaultDt = 1.0 / 60.0;
constexpr double kMaxDt = 1.0 / 3.0;  // after a stall, the game jumps at most this far
}  // namespace

AppRunner::AppRunner(AppOptions options, World* world) : options_(std::move(options)), world_(world) {
  if (!world_) {
    ownedWorld_ = std::make_unique<World>();
    world_ = ownedWorld_.get();
  }
  if (options_.width <= 0 || options_.height <= 0) {
    options_.width = options_.headless ? 2208 : 1280;
    options_.height = options_.headless ? 1242 : 720;
  }
}

AppRunner::~AppRunner() {
  if (started_) Finish();
  pump_.Detach();
  // Objects go before the renderer and the mixer they use.
  ownedWorld_.reset();
  renderer_.reset();
  if (ownsAudio_) Audio::Shutdown();
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (ownsEvents_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

bool AppRunner::OpenVideo(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  // With no X or Wayland SDL falls back to an invisible window; only take that when the
  // environment asked for it (tests set SDL_VIDEODRIVER=dummy).
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    why = "SDL found only its " + driver + " driver";
    return false;
  }
  return true;
}

bool AppRunner::DisplayAvailable(std::string* why, bool keepOpen) {
  std::string reason = Display::Missing();
  if (!reason.empty()) {
    if (why) *why = reason;
    return false;
  }
  bool ok = OpenVideo(reason);
  if (ok && !keepOpen) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (why) *why = reason;
  return ok;
}

void AppRunner::SetQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }

bool AppRunner::Start() {
  if (started_) return exitCode_ == kExitOk;
  started_ = true;

  if (!options_.headless) {
    // Asked for here, not in the Renderer, so "no display" is one clear line.
    std::string why;
    if (!OpenVideo(why)) {
      Log::Error("No display available (" + why + "); run with --headless");
      exitCode_ = kExitNoDisplay;
      return false;
    }
    ownsVideo_ = true;
  }
  // Events also turn Ctrl+C into a quit request, headless too.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) ownsEvents_ = true;

  Renderer::Options ro;
  ro.headless = options_.headless;
  ro.width = options_.width;
  ro.height = options_.height;
  ro.fullscreen = options_.fullscreen;
  ro.vsync = options_.vsync;
  ro.renderer = options_.renderer;
  renderer_ = std::make_unique<Renderer>(ro);
  if (!renderer_->Ok()) {
    Log::Error(options_.headless ? "Could not create the offscreen renderer" : "Could not open a window");
    exitCode_ = kExitNoDisplay;
    return false;
  }

  if (SDL_Window* window = renderer_->Window()) {
    int rate = Display::RefreshRate(window);
    if (rate >= 24 && rate <= 1000) refreshPeriod_ = 1.0 / rate;
  }

  Audio::Init(!options_.headless && options_.audioDevice);
  ownsAudio_ = true;
  Input::Reset();

  // Our Input hook comes first: what the scene adds later reads this frame's input.
  pump_.SetQuitHandler([this] {
    if (quitHandler_)
      quitHandler_();
    else
      RequestQuit();
  });
  inputHook_ = world_->AddHook(FramePhase::Input, [this] {
    pump_.Poll();
    script_.Update(elapsed_);
    Input::BeginFrame();
  });
  // The output pauses once nothing has been heard for a while, and the frame is where that is seen.
  audioHook_ = world_->AddHook(FramePhase::EndOfFrame, [] { Audio::Update(); });
  Physics2D::Attach(*world_);
  renderer_->Attach(*world_);
  AttachPageHooks(*world_);

  InputScript::Callbacks callbacks;
  callbacks.locate = [](const std::string& name) -> std::optional<Vec2> {
    GameObject* go = GameObject::Find(name);
    if (!go) return std::nullopt;
    auto rect = ObjectDump::ScreenRectOf(*go);
    if (!rect) return std::nullopt;
    return rect->Center();
  };
  callbacks.screenshot = [this](const std::string& path) {
    afterFrame_.push_back([this, path] { WriteScreenshot(path); });
  };
  callbacks.dump = [this](const std::string& path) { afterFrame_.push_back([this, path] { WriteDump(path); }); };
  callbacks.quit = [this] { RequestQuit(); };
  script_.SetCallbacks(std::move(callbacks));
  // A run that was given a script it cannot read would run blind (and, headless without a
  // limit, forever): stop at once.
  if (!options_.scriptFile.empty() && !script_.LoadFile(options_.scriptFile)) {
    exitCode_ = kExitScriptErrors;
    return false;
  }
  if (!options_.scriptText.empty()) script_.LoadText(options_.scriptText);

  if (!options_.scene.empty()) {
    if (!world_->HasScene(options_.scene)) {
      Log::Error("Unknown scene '" + options_.scene + "'");
      exitCode_ = kExitUsage;
      return false;
    }
    world_->LoadScene(options_.scene);
  }
  lastCounter_ = uint64_t(Clock::Nanoseconds());
  return true;
}

bool AppRunner::Done() const {
  if (quit_) return true;
  if (options_.frames > 0 && frames_ >= uint64_t(options_.frames)) return true;
  if (options_.seconds > 0 && elapsed_ >= options_.seconds - 1e-9) return true;
  return false;
}

bool AppRunner::StepFrame() {
  if (!started_ && !Start()) return false;
  if (exitCode_ != kExitOk || finished_) return false;
  if (Done()) return false;

  uint64_t frameStart = uint64_t(Clock::Nanoseconds());
  double dt = options_.dt > 0 ? options_.dt : kDefaultDt;
  bool realTime = !options_.headless && options_.dt <= 0;
  if (realTime && frames_ > 0) {
    dt = double(frameStart - lastCounter_) * 1e-9;
    dt = std::clamp(dt, 0.0, kMaxDt);
  }
  lastCounter_ = frameStart;

  elapsed_ += dt;
  world_->Step(dt);
  ++frames_;
  RunAfterFrame();
  // A headless run with no end (no limit, no script) keeps real time instead of spinning.
  const bool endless =
      options_.frames == 0 && options_.seconds <= 0 && options_.scriptFile.empty() && options_.scriptText.empty();
  const bool presented = !options_.headless && renderer_ && renderer_->LastFrameDrawn();
  if (!options_.headless || endless) Pace(frameStart, options_.dt > 0 ? options_.dt : kDefaultDt, presented);
  return !Done();
}

void AppRunner::RunAfterFrame() {
  auto actions = std::move(afterFrame_);
  afterFrame_.clear();
  for (auto& a : actions) a();
}

void AppRunner::Pace(uint64_t frameStart, double frameSeconds, bool presented) {
  // Sleep until the next frame is due or input comes, whichever is first: a frame that has
  // input then starts at once (and presents as soon as drawn), and an idle one costs a wake-up.
  // The display shows no more than one picture a refresh: input that comes meanwhile waits in
  // the queue, and the next frame takes all of it, every motion sample, and presents once. A
  // lone move after a still moment is still drawn at once.
  FrameLoop::Wait(int64_t(frameStart), presented ? refreshPeriod_ : 0, frameSeconds);
}

int AppRunner::Run() {
  if (!started_ && !Start()) return exitCode_;
  FrameLoop::Run([this] { return StepFrame(); });
  return Finish();
}

bool AppRunner::WriteScreenshot(const std::string& path) {
  if (!renderer_ || !renderer_->SaveScreenshot(path)) return false;
  Log::Info("Screenshot saved to " + path);
  return true;
}

bool AppRunner::WriteDump(const std::string& path) {
  if (!ObjectDump::WriteFile(path)) return false;
  Log::Info("Objects dumped to " + path);
  return true;
}

int AppRunner::Finish() {
  if (finished_ || !started_) return exitCode_;
  finished_ = true;
  RunAfterFrame();
  if (renderer_) {
    const Renderer::Stats& st = renderer_->FrameStats();
    Log::Debug("Frames: " + std::to_string(frames_) + " run, " + std::to_string(st.framesDrawn) + " drawn, " +
               std::to_string(st.framesPresented) + " presented in " + std::to_string(elapsed_) + " s");
  }
  if (exitCode_ == kExitOk) {
    if (!options_.screenshotFile.empty()) WriteScreenshot(options_.screenshotFile);
    if (!options_.dumpFile.empty()) WriteDump(options_.dumpFile);
    if (options_.probePixel && renderer_) {
      auto [x, y] = *options_.probePixel;
      auto picture = renderer_->ReadPixels();
      if (picture && x >= 0 && y >= 0 && x < picture->Width() && y < picture->Height()) {
        const uint8_t* p = picture->Pixels() + y * picture->Pitch() + x * 4;
        std::printf("pixel %d,%d = %d %d %d %d\n", x, y, p[0], p[1], p[2], p[3]);
        std::fflush(stdout);
      } else {
        Log::Warning("Pixel " + std::to_string(x) + "," + std::to_string(y) + " is outside the frame");
      }
    }
    if (script_.ErrorCount() > 0) {
      Log::Error("The input script had " + std::to_string(script_.ErrorCount()) + " error(s)");
      exitCode_ = kExitScriptErrors;
    }
  }
  if (inputHook_) world_->RemoveHook(inputHook_);
  if (audioHook_) world_->RemoveHook(audioHook_);
  inputHook_ = audioHook_ = 0;
  if (renderer_) renderer_->Detach();
  return exitCode_;
}

}  // namespace engine
