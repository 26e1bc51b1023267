// wimbly: the app. Parses the command line, opens the log in the data folder and runs the
// first scene in a window (or headless, offscreen) until it is asked to stop; also the demo
// tour (played headless where there is no display), kiosk mode and the test settings.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "adsdk/MobileAds.h"
#include "engine/app/AppRunner.h"
#include "engine/app/ObjectDump.h"
#include "engine/base/Log.h"
#include "engine/base/Numbers.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Links.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "game/core/StoreLinks.h"
#include "game/helpers/RandomHelper.h"
#include "game/monetisation/AdsManager.h"
#include "paintkit/SaveQueue.h"
#include "scenes/colors/ColorsScenes.h"
#include "scenes/dialogs/DialogTemplates.h"
#include "scenes/draw/DrawScenes.h"
#include "scenes/menus/KioskGate.h"
#include "scenes/menus/MenuScenes.h"
#include "scenes/puzzle/PuzzleScenes.h"
#include "scenes/sandbox/Sandbox.h"
#include "services/Analytics.h"
#include "services/ConfigFile.h"
#include "services/ServicesClient.h"

namespace {

constexpr const char* kUsage =
    "usage: wimbly [options]\n"
    "  --windowed            run in a window (the default)\n"
    "  --fullscreen          run full screen\n"
    "  --kiosk               full screen; leaving needs a grown-up's answer at the parental gate\n"
    "                        (with --headless: the gate without a display; signals still end it)\n"
    "  --demo                play a short scripted tour of the app in a window (fresh data folder)\n"
    "  --headless            draw offscreen, no window and no sound device\n"
    "  --size WxH            output size (default 2208x1242 headless, 1280x720 windowed)\n"
    "  --renderer KIND       gpu, software (our rasteriser, shared memory) or auto (default:\n"
    "                        software where the GPU driver is itself a CPU rasteriser)\n"
    "  --dt SECONDS          fixed frame time (default 1/60 headless; real time in a window)\n"
    "  --seed N              repeat every random draw of a run (shuffles, balloons, particles, gate)\n"
    "  --frames N            stop after N frames\n"
    "  --seconds S           stop after S seconds of simulated time\n"
    "  --scene NAME          first scene (default Intro)\n"
    "  --data-dir DIR        where settings, saves and the log live\n"
    "  --lang CODE           language override (e.g. en, ar)\n"
    "  --region CODE         region override (e.g. US)\n"
    "  --script FILE         input script to play\n"
    "  --screenshot FILE     save the last frame as PNG at exit\n"
    "  --dump-objects FILE   write the active objects as JSON at exit\n"
    "  --probe-pixel X,Y     print the colour of a pixel of the last frame at exit\n"
    "  --reset               start over: drawings and settings move to a dated folder in the\n"
    "                        data folder (nothing is deleted), then exit\n"
    "  --config FILE         read the service addresses from FILE instead of wimbly.conf\n"
    "  --no-ads              show no ads in this run (as ShowAds = False in the config file)\n"
    "  --reset-install-id    give this installation a new random analytics id, then quit\n"
    "  --help                show this help\n"
    "A plain start where there is no display plays the tour headless and says where its\n"
    "screenshots are. Test settings: WIMBLY_RECORD_LINKS=FILE appends opened links to FILE\n"
    "instead of opening them; WIMBLY_SNAPSHOT_DIR=DIR makes F12 write a screenshot and the\n"
    "objects with their texts there; WIMBLY_STARTUP_TRACE=1 prints start-up times.\n";

struct Args {
  engine::AppOptions app;
  std::string dataDir, lang, region, configFile;
  bool help = false, kiosk = false, demo = false, reset = false, resetInstallId = false, noAds = false;
  bool windowed = false, fullscreen = false, headless = false;  // as given, settled after parsing
};

// The display flags mean the same in any order. A kiosk without a display keeps its gate
// (useful for tests); the combinations that contradict each other are refused.
bool SettleDisplayFlags(Args& args) {
  auto refuse = [](const char* a, const char* b) {
    std::fprintf(stderr, "wimbly: %s and %s cannot be used together\n", a, b);
    return false;
  };
  if (args.headless && args.fullscreen) return refuse("--headless", "--fullscreen");
  if (args.headless && args.windowed) return refuse("--headless", "--windowed");
  if (args.windowed && args.fullscreen) return refuse("--windowed", "--fullscreen");
  if (args.kiosk && args.windowed) return refuse("--kiosk", "--windowed");
  if (args.demo && args.kiosk) return refuse("--demo", "--kiosk");
  if (args.demo && args.fullscreen) return refuse("--demo", "--fullscreen");  // its points are window pixels
  args.app.headless = args.headless;
  args.app.fullscreen = !args.headless && (args.fullscreen || args.kiosk);
  return true;
}

// Two positive integers around a separator: "1280x720", "10,20".
bool ParsePair(std::string_view text, char separator, int& a, int& b) {
  size_t at = text.find(separator);
  return at != std::string_view::npos && engine::ParseNumber(text.substr(0, at), a) &&
         engine::ParseNumber(text.substr(at + 1), b);
}

// False with a message on stderr for anything we do not understand.
bool Parse(int argc, char** argv, Args& args) {
  args.app.headless = false;
  args.app.scene = "Intro";
  bool sizeGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "wimbly: %s needs a value\n", argv[i]);
        return false;
      }
      out = argv[++i];
      return true;
    };
    auto bad = [&](std::string_view v) {
      std::fprintf(stderr, "wimbly: bad value '%.*s' for %.*s\n", int(v.size()), v.data(), int(flag.size()),
                   flag.data());
      return false;
    };
    std::string_view v;
    if (flag == "--help" || flag == "-h") {
      args.help = true;
    } else if (flag == "--windowed") {
      args.windowed = true;
    } else if (flag == "--fullscreen") {
      args.fullscreen = true;
    } else if (flag == "--kiosk") {
      args.kiosk = true;
    } else if (flag == "--demo") {
      args.demo = true;
    } else if (flag == "--reset") {
      args.reset = true;
    } else if (flag == "--headless") {
      args.headless = true;
    } else if (flag == "--size") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      if (!ParsePair(v, 'x', w, h) || w < 1 || h < 1 || w > 16384 || h > 16384) return bad(v);
      args.app.width = w, args.app.height = h, sizeGiven = true;
    } else if (flag == "--renderer") {
      if (!value(v)) return false;
      if (v != "auto" && v != "gpu" && v != "software") return bad(v);
      args.app.renderer = v;
    } else if (flag == "--dt") {
      if (!value(v)) return false;
      double dt = 0;
      if (!engine::ParseNumber(v, dt) || !std::isfinite(dt) || dt <= 0 || dt > 1) return bad(v);
      args.app.dt = dt;
    } else if (flag == "--seed") {
      if (!value(v)) return false;
      uint32_t seed = 0;
      if (!engine::ParseNumber(v, seed)) return bad(v);
      Assets::Helpers::RandomHelper::SetSeed(seed);
      engine::ParticleSystem::SeedNewSystems(seed);
      engine::Tween::SeedShakes(seed);
    } else if (flag == "--frames") {
      if (!value(v)) return false;
      int64_t n = 0;
      if (!engine::ParseNumber(v, n) || n < 1) return bad(v);
      args.app.frames = n;
    } else if (flag == "--seconds") {
      if (!value(v)) return false;
      double s = 0;
      if (!engine::ParseNumber(v, s) || !std::isfinite(s) || s <= 0) return bad(v);
      args.app.seconds = s;
    } else if (flag == "--scene") {
      if (!value(v)) return false;
      if (v.empty()) return bad(v);
      args.app.scene = v;
    } else if (flag == "--data-dir") {
      if (!value(v)) return false;
      if (v.empty()) return bad(v);
      args.dataDir = v;
    } else if (flag == "--lang") {
      if (!value(v)) return false;
      args.lang = v;
    } else if (flag == "--region") {
      if (!value(v)) return false;
      args.region = v;
    } else if (flag == "--script") {
      if (!value(v)) return false;
      args.app.scriptFile = v;
    } else if (flag == "--screenshot") {
      if (!value(v)) return false;
      args.app.screenshotFile = v;
    } else if (flag == "--dump-objects") {
      if (!value(v)) return false;
      args.app.dumpFile = v;
    } else if (flag == "--config") {
      if (!value(v)) return false;
      if (v.empty()) return bad(v);
      args.configFile = v;
    } else if (flag == "--no-ads") {
      args.noAds = true;
    } else if (flag == "--reset-install-id") {
      args.resetInstallId = true;
    } else if (flag == "--probe-pixel") {
      if (!value(v)) return false;
      int x = 0, y = 0;
      if (!ParsePair(v, ',', x, y) || x < 0 || y < 0) return bad(v);
      args.app.probePixel = std::make_pair(x, y);
    } else {
      std::fprintf(stderr, "wimbly: unknown option '%s'\n", argv[i]);
      return false;
    }
  }
  if (!sizeGiven) args.app.width = args.app.height = 0;  // the runner picks the mode's default
  return SettleDisplayFlags(args);
}

// ---- the tour, test settings and start-up trace ---------------------------------------------

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// A fresh folder of our own under the temporary folder, "" when none can be made.
std::string MakeTempDir(const char* prefix) {
  std::string base = Env("TMPDIR") ? Env("TMPDIR") : "/tmp";
  std::string pattern = base + "/" + prefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

// The tour script, its screenshots sent to outDir (a tour names plain file names only).
std::optional<std::string> LoadTour(const std::string& outDir) {
  auto text = engine::Platform::ReadFile(engine::Platform::AssetsDir() + "/demo/tour.txt");
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  std::string out, line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string time, command, file;
    words >> time >> command >> file;
    bool plainName = !file.empty() && file.find('/') == std::string::npos && file.find("..") == std::string::npos;
    if (command == "screenshot" && plainName) line = time + " screenshot " + outDir + "/" + file;
    out += line + "\n";
  }
  return out;
}

// The seed every tour runs with: its games hand out their pieces in the order the script
// was made for (tools/make_tour.py), whatever --seed said.
constexpr uint32_t kTourSeed = 7;

// Options for the tour: the Intro at 1280 x 720 (the script's points are window pixels of
// that size), in a fresh data folder so a family's drawings and settings stay as they are.
bool PrepareTour(Args& args, const std::string& outDir) {
  auto tour = LoadTour(outDir);
  if (!tour) {
    std::fprintf(stderr, "wimbly: the tour script (demo/tour.txt) is missing\n");
    return false;
  }
  Assets::Helpers::RandomHelper::SetSeed(kTourSeed);
  engine::ParticleSystem::SeedNewSystems(kTourSeed);
  args.app.scriptText = *tour;
  args.app.scene = "Intro";
  args.app.width = 1280, args.app.height = 720;
  args.app.fullscreen = false;
  if (args.app.seconds <= 0) args.app.seconds = 120;  // the tour quits itself long before
  if (args.dataDir.empty()) args.dataDir = outDir + "/data";
  return true;
}

// Everything in the data folder but the logs and earlier resets goes into a dated folder
// beside them: a parent starting over never loses a drawing for good.
int ResetData() {
  namespace fs = std::filesystem;
  const fs::path data = engine::Platform::DataDir();
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "reset-%Y%m%d-%H%M%S", std::localtime(&now));
  const fs::path kept = data / stamp;
  std::error_code ec;
  std::vector<fs::path> moving;
  for (const auto& entry : fs::directory_iterator(data, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("wimbly.log", 0) == 0 || name.rfind("reset-", 0) == 0) continue;
    moving.push_back(entry.path());
  }
  if (ec) {
    std::fprintf(stderr, "wimbly: cannot read the data folder %s (%s)\n", data.c_str(), ec.message().c_str());
    return engine::kExitUsage;
  }
  if (moving.empty()) {
    std::printf("wimbly: nothing to reset in %s\n", data.c_str());
    return engine::kExitOk;
  }
  if (!fs::create_directory(kept, ec)) {
    std::fprintf(stderr, "wimbly: cannot make %s (%s); nothing was moved\n", kept.c_str(), ec.message().c_str());
    return engine::kExitUsage;
  }
  int failed = 0;
  for (const fs::path& p : moving) {
    fs::rename(p, kept / p.filename(), ec);
    if (ec) {
      ++failed;
      std::fprintf(stderr, "wimbly: could not move %s (%s)\n", p.c_str(), ec.message().c_str());
    }
  }
  engine::Log::Info("Started over; the earlier drawings and settings are in " + kept.string());
  std::printf("wimbly: started over; the earlier drawings and settings are in %s\n", kept.c_str());
  return failed ? engine::kExitUsage : engine::kExitOk;
}

void RecordLinksTo(const std::string& file) {
  engine::Links::SetOpener([file](const std::string& url) {
    std::ofstream out(file, std::ios::app);
    out << url << "\n";
    return bool(out);
  });
}

// The objects the engine dumps, and every active text with what it says.
bool WriteSnapshotObjects(const std::string& path) {
  nlohmann::json objects = engine::ObjectDump::Build();
  for (const auto& owned : engine::World::Current()->Objects()) {
    const engine::GameObject& go = *owned;
    if (!go.ActiveInHierarchy() || go.IsDestroying()) continue;
    auto* text = go.GetComponent<engine::Text>();
    if (!text || !text->IsActiveAndEnabled()) continue;
    nlohmann::json entry = {{"name", go.Name()}, {"path", go.HierarchyPath()}, {"text", text->text}};
    if (auto r = engine::ObjectDump::ScreenRectOf(go))
      entry["rect"] = {{"x", r->x}, {"y", r->y}, {"w", r->w}, {"h", r->h}};
    objects.push_back(entry);
  }
  return engine::Platform::WriteFileAtomic(path, engine::ObjectDump::Format(objects));
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The app takes no typed text, so X's table of compose sequences is of no use to it: SDL's
// input method parses it (thousands of lines, about 8 ms here) when its video starts. While
// start runs an empty one is named, unless the user named their own; it is unnamed again
// before any thread starts, so nothing started later (a link's browser) inherits it.
void WithoutComposeTable(const std::function<void()>& start) {
  const bool named = !Env("XCOMPOSEFILE") && setenv("XCOMPOSEFILE", "/dev/null", 1) == 0;
  start();
  if (named) unsetenv("XCOMPOSEFILE");
}

int ResetInstallId() {
  services::Client::CheckAndFixDependencies(nullptr);
  services::Client::WaitIdle(5);
  services::Analytics::ResetInstallId();
  services::Client::Shutdown();
  std::puts("wimbly: this installation has a new analytics id");
  return engine::kExitOk;
}

void Register(engine::World& world) {
  scenes::RegisterSandboxScenes(world);
  scenes::RegisterDrawScenes(world);
  scenes::RegisterDialogTemplates();
  scenes::RegisterMenuScenes(world);  // after the drawing scenes: it wires the drawing menu's offer
  scenes::RegisterPuzzleScenes(world);
  scenes::RegisterColorsScenes(world);
}

}  // namespace

int main(int argc, char** argv) {
  // Pictures of megabytes come and go with scenes: their memory goes back to the system.
  engine::Platform::TuneAllocator();
  Args args;
  if (!Parse(argc, argv, args)) {
    std::fputs(kUsage, stderr);
    return engine::kExitUsage;
  }
  if (args.help) {
    std::fputs(kUsage, stdout);
    return engine::kExitOk;
  }

  if (args.reset) {
    if (!args.dataDir.empty()) engine::Platform::SetDataDir(args.dataDir);
    engine::Platform::OpenLogFile();
    return ResetData();
  }

  // A plain start (no limit, no script) where no window can open plays the tour headless;
  // runs with a limit or a script are tools and want the clear failure instead.
  std::string tourDir;
  bool headlessTour = false;
  const bool plainStart = !args.app.headless && args.app.frames == 0 && args.app.seconds <= 0 &&
                          args.app.scriptFile.empty() && !args.resetInstallId;
  std::string why;
  // A window's video is started here, before any thread (see WithoutComposeTable), and kept
  // for the window: starting it twice would cost milliseconds before the first frame.
  bool videoHeld = false;
  if (!args.app.headless && !args.resetInstallId)
    WithoutComposeTable([&] { videoHeld = engine::AppRunner::DisplayAvailable(&why, true); });
  if (plainStart && !videoHeld) {
    tourDir = MakeTempDir("wimbly-tour-");
    if (tourDir.empty() || !PrepareTour(args, tourDir)) {
      std::fprintf(stderr, "wimbly: no display (%s), and the tour cannot be played either\n", why.c_str());
      return engine::kExitNoDisplay;
    }
    std::fprintf(stderr, "wimbly: no display here (%s); playing the tour headless, screenshots in %s\n", why.c_str(),
                 tourDir.c_str());
    args.app.headless = true;
    args.kiosk = args.demo = false;
    headlessTour = true;
    engine::Log::SetStderr(false);  // the tour's log is in its data folder
  } else if (args.demo) {
    tourDir = MakeTempDir("wimbly-tour-");
    if (tourDir.empty() || !PrepareTour(args, tourDir)) return engine::kExitUsage;
    std::fprintf(stderr, "wimbly: playing the tour; screenshots in %s\n", tourDir.c_str());
  }

  // Headless drawing needs no display server: keep SDL from probing (and talking about) one.
  if (args.app.headless && !Env("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");

  if (!args.dataDir.empty()) engine::Platform::SetDataDir(args.dataDir);
  if (!args.lang.empty()) engine::Platform::SetLanguageOverride(args.lang);
  if (!args.region.empty()) engine::Platform::SetRegionOverride(args.region);
  // A family's log says what matters; WIMBLY_LOG_LEVEL=debug asks for everything.
  if (!engine::Log::LevelFromEnvironment()) engine::Log::SetMinimumLevel(engine::LogLevel::Info);
  engine::Platform::OpenLogFile();
  services::ConfigFile::LoadForApp(args.configFile);
  if (args.noAds) services::ConfigFile::Set("ShowAds", "False");
  if (args.resetInstallId) return ResetInstallId();
  engine::Log::Info("Wimbly " WIMBLY_VERSION ": assets in " + engine::Platform::AssetsDir() + ", data in " +
                    engine::Platform::DataDir());
  if (const char* file = Env("WIMBLY_RECORD_LINKS")) {
    RecordLinksTo(file);
  } else if (!tourDir.empty()) {
    // A tour never leaves the app: a passed gate only says where it would go.
    engine::Links::SetOpener([](const std::string& url) {
      engine::Log::Info("Tour: a grown-up would now see " + url);
      return true;
    });
  }

  int code;
  {
    engine::SettingsStore::OpenSoon();  // beside the window's setup; the first scene reads it
    engine::AppRunner runner(args.app);
    engine::World& world = runner.GetWorld();
    Register(world);
    scenes::KioskGate kiosk([&runner] { runner.RequestQuit(); });
    // Headless, the only quit requests are SIGTERM and SIGINT: they end the run, kiosk or not.
    if (args.kiosk && !args.app.headless) runner.SetQuitHandler([&kiosk] { kiosk.RequestQuit(); });
    const bool started = runner.Start();
    if (videoHeld) SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the runner holds it from here
    StoreLinks::Configure();
    if (!started) {
      code = runner.ExitCode();
    } else {
      if (args.kiosk) kiosk.Attach(world);
      std::string snapshots = Env("WIMBLY_SNAPSHOT_DIR") ? Env("WIMBLY_SNAPSHOT_DIR") : "";
      int snapshotCount = 0;
      if (!snapshots.empty()) {
        world.AddHook(engine::FramePhase::EndOfFrame, [&runner, &snapshots, &snapshotCount] {
          if (!engine::Input::GetKeyDown(SDLK_F12)) return;
          std::string base = snapshots + "/snap" + std::to_string(++snapshotCount);
          runner.WriteScreenshot(base + ".png");
          WriteSnapshotObjects(base + ".json");  // last: its presence says the snapshot is whole
        });
      }
      if (Env("WIMBLY_STARTUP_TRACE")) {
        // After the renderer's own hook: the frame has been drawn (and, in a window, presented).
        auto firstFrame = std::make_shared<bool>(false), menuReady = std::make_shared<bool>(false);
        world.AddHook(engine::FramePhase::Render, [&world, firstFrame, menuReady] {
          if (!*firstFrame) {
            *firstFrame = true;
            std::printf("startup first-frame %lld %s\n", static_cast<long long>(NowNs()), world.ActiveScene().c_str());
            std::fflush(stdout);
          }
          if (!*menuReady && world.ActiveScene() == "TottleMainMenu") {
            *menuReady = true;
            std::printf("startup menu-ready %lld\n", static_cast<long long>(NowNs()));
            std::fflush(stdout);
          }
        });
      }
      code = runner.Run();
    }
    AdsManager::Reset();  // its views belong to this world
    adsdk::MobileAds::Reset();
  }
  // A drawing saved in the last frame is on disk before we go; pages the disk refused get a
  // last try, and those still refused are logged as lost.
  paintkit::SaveQueue::Close();
  services::Client::Shutdown(services::Analytics::UploadRound);  // the last upload, 2 s at most
  if (headlessTour) {
    engine::Log::SetStderr(true);
    std::fprintf(stderr, "wimbly: the tour is over; screenshots in %s\n", tourDir.c_str());
    if (code == engine::kExitScriptErrors)
      std::fprintf(stderr, "wimbly: the tour's script did not play as made (its log: %s/data/wimbly.log)\n",
                   tourDir.c_str());
  }
  SDL_Quit();  // also lets go of what SDL opened on the side (D-Bus)
  return code;
}
