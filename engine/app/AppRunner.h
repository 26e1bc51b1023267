#pragma once
// The main loop: a World with a Renderer, the mixer and physics, fed by the SDL event pump
// and an input script; windowed in real time or headless at a fixed frame time, until a
// limit or a quit, then the screenshot and dump asked for. Owns the Renderer, the pump and
// the script, and its World unless one was handed in.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/EventPump.h"
#include "engine/input/InputScript.h"

namespace engine {

class Renderer;
class World;

struct AppOptions {
  bool headless = true;
  bool fullscreen = false;
  int width = 0, height = 0;  // 0: 2208 x 1242 headless, 1280 x 720 in a window
  double dt = 0;              // fixed frame time; 0: 1/60 headless, real time in a window
  int64_t frames = 0;         // stop after this many frames; 0: no limit
  double seconds = 0;         // stop after this much simulated time; 0: no limit
  std::string scene;          // loaded first; "" leaves the World as it is
  std::string scriptFile;
  std::string scriptText;      // a script given inline (tests); runs after scriptFile's lines
  std::string screenshotFile;  // at exit
  std::string dumpFile;        // at exit
  bool audioDevice = true;     // headless never opens one
  bool vsync = true;
  std::string renderer = "auto";  // a window's renderer: auto, gpu or software
  // Prints "pixel X,Y = R G B A" of the final frame (a check tool for end-to-end tests).
  std::optional<std::pair<int, int>> probePixel;
};

enum ExitCode : int {
  kExitOk = 0,
  kExitNoDisplay = 1,
  kExitUsage = 2,         // bad arguments, unknown scene
  kExitScriptErrors = 3,  // the run finished, but the script had bad lines or missed targets
};

class AppRunner {
 public:
  explicit AppRunner(AppOptions options, World* world = nullptr);
  ~AppRunner();
  AppRunner(const AppRunner&) = delete;
  AppRunner& operator=(const AppRunner&) = delete;

  // The World scenes are registered with before Start.
  World& GetWorld() { return *world_; }
  const AppOptions& Options() const { return options_; }

  // Opens the window (or the offscreen target), the mixer and physics, loads the script and
  // the first scene. On failure returns false and ExitCode() says why (logged).
  bool Start();
  // One frame. False once the run should stop.
  bool StepFrame();
  // Start if needed, frames until a stop, then Finish. The process exit code.
  int Run();
  // Writes the screenshot and dump asked for, closes the mixer; the exit code.
  int Finish();

  // Stops after the current frame.
  void RequestQuit() { quit_ = true; }
  bool QuitRequested() const { return quit_; }
  // What a window close or Ctrl+C does; RequestQuit unless replaced (a kiosk mode may refuse).
  void SetQuitHandler(std::function<void()> handler);

  // Whether a window could be opened here, asking SDL the way Start does but saying
  // nothing; why gets the reason when not. With keepOpen, SDL's video stays started when it
  // is (the caller ends it with SDL_QuitSubSystem(SDL_INIT_VIDEO) once Start has run), so a
  // window opened soon after does not start it a second time.
  static bool DisplayAvailable(std::string* why = nullptr, bool keepOpen = false);

  Renderer* GetRenderer() { return renderer_.get(); }
  InputScript& Script() { return script_; }
  EventPump& Pump() { return pump_; }
  uint64_t FramesRun() const { return frames_; }
  // Seconds between two refreshes of the window's display (1/60 when it does not say); a
  // window presents at most once in that time.
  double RefreshPeriod() const { return refreshPeriod_; }
  double Elapsed() const { return elapsed_; }  // simulated seconds since Start
  int ExitCode() const { return exitCode_; }

  // Writes the dump of active objects; false (logged) when the file cannot be written.
  bool WriteDump(const std::string& path);
  bool WriteScreenshot(const std::string& path);

 private:
  bool Done() const;
  // SDL's video, when it can show a window; false (video closed again) with the reason.
  static bool OpenVideo(std::string& why);
  void RunAfterFrame();
  void Pace(uint64_t frameStart, double frameSeconds, bool presented);

  AppOptions options_;
  std::unique_ptr<World> ownedWorld_;
  World* world_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  EventPump pump_;
  InputScript script_;
  std::function<void()> quitHandler_;
  std::vector<std::function<void()>> afterFrame_;  // script screenshots and dumps
  int inputHook_ = 0;
  int audioHook_ = 0;
  bool started_ = false, finished_ = false, quit_ = false;
  bool ownsVideo_ = false, ownsEvents_ = false, ownsAudio_ = false;
  int exitCode_ = kExitOk;
  uint64_t frames_ = 0;
  double elapsed_ = 0;
  uint64_t lastCounter_ = 0;         // Clock::Nanoseconds at the last frame
  double refreshPeriod_ = 1.0 / 60;  // the display's, in a window
};

}  // namespace engine
