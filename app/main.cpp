// wimbly: the app. Parses the command line, opens the log in the data folder and runs the
// first scene in a window (or headless, offscreen) until it is asked to stop.
#include <SDL.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/AppRunner.h"
#include "engine/Platform.h"
#include "paintkit/SaveQueue.h"
#include "scenes/draw/DrawScenes.h"
#include "scenes/sandbox/Sandbox.h"

namespace {

constexpr const char* kUsage =
    "usage: wimbly [options]\n"
    "  --windowed            run in a window (the default)\n"
    "  --fullscreen          run full screen\n"
    "  --headless            draw offscreen, no window and no sound device\n"
    "  --size WxH            output size (default 2208x1242 headless, 1280x720 windowed)\n"
    "  --dt SECONDS          fixed frame time (default 1/60 headless; real time in a window)\n"
    "  --frames N            stop after N frames\n"
    "  --seconds S           stop after S seconds of simulated time\n"
    "  --scene NAME          first scene (default DrawingMenu)\n"
    "  --data-dir DIR        where settings, saves and the log live\n"
    "  --lang CODE           language override (e.g. en, ar)\n"
    "  --region CODE         region override (e.g. US)\n"
    "  --script FILE         input script to play\n"
    "  --screenshot FILE     save the last frame as PNG at exit\n"
    "  --dump-objects FILE   write the active objects as JSON at exit\n"
    "  --probe-pixel X,Y     print the colour of a pixel of the last frame at exit\n"
    "  --help                show this help\n";

struct Args {
  engine::AppOptions app;
  std::string dataDir, lang, region;
  bool help = false;
};

template <class T>
bool ParseValue(std::string_view text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Two positive integers around a separator: "1280x720", "10,20".
bool ParsePair(std::string_view text, char separator, int& a, int& b) {
  size_t at = text.find(separator);
  return at != std::string_view::npos && ParseValue(text.substr(0, at), a) && ParseValue(text.substr(at + 1), b);
}

// False with a message on stderr for anything we do not understand.
bool Parse(int argc, char** argv, Args& args) {
  args.app.headless = false;
  args.app.scene = "DrawingMenu";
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
      args.app.headless = false, args.app.fullscreen = false;
    } else if (flag == "--fullscreen") {
      args.app.headless = false, args.app.fullscreen = true;
    } else if (flag == "--headless") {
      args.app.headless = true, args.app.fullscreen = false;
    } else if (flag == "--size") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      if (!ParsePair(v, 'x', w, h) || w < 1 || h < 1 || w > 16384 || h > 16384) return bad(v);
      args.app.width = w, args.app.height = h, sizeGiven = true;
    } else if (flag == "--dt") {
      if (!value(v)) return false;
      double dt = 0;
      if (!ParseValue(v, dt) || !std::isfinite(dt) || dt <= 0 || dt > 1) return bad(v);
      args.app.dt = dt;
    } else if (flag == "--frames") {
      if (!value(v)) return false;
      int64_t n = 0;
      if (!ParseValue(v, n) || n < 1) return bad(v);
      args.app.frames = n;
    } else if (flag == "--seconds") {
      if (!value(v)) return false;
      double s = 0;
      if (!ParseValue(v, s) || !std::isfinite(s) || s <= 0) return bad(v);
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
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) {
    std::fputs(kUsage, stderr);
    return engine::kExitUsage;
  }
  if (args.help) {
    std::fputs(kUsage, stdout);
    return engine::kExitOk;
  }

  if (!args.dataDir.empty()) engine::Platform::SetDataDir(args.dataDir);
  if (!args.lang.empty()) engine::Platform::SetLanguageOverride(args.lang);
  if (!args.region.empty()) engine::Platform::SetRegionOverride(args.region);
  engine::Platform::OpenLogFile();

  int code;
  {
    engine::AppRunner runner(args.app);
    scenes::RegisterSandboxScenes(runner.GetWorld());
    scenes::RegisterDrawScenes(runner.GetWorld());
    code = runner.Run();
  }
  paintkit::SaveQueue::Flush();  // a drawing saved in the last frame is on disk before we go
  SDL_Quit();  // also lets go of what SDL opened on the side (D-Bus)
  return code;
}
