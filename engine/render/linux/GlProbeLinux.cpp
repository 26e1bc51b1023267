#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GlProbe.h"

namespace engine::GlProbe {
namespace {

// The GL_RENDERER string of a throwaway hidden context; "" when GL is not there.
std::string ProbeHere() {
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!probe) return "";
  std::string name;
  if (SDL_GLContext gl = SDL_GL_CreateContext(probe)) {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
      if (const unsigned char* text = get(kGlRenderer)) name = reinterpret_cast<const char*>(text);
    SDL_GL_DeleteContext(gl);
  }
  SDL_DestroyWindow(probe);
  return name;
}

// A copy of this program started only to name the GL renderer: it answers on the descriptor
// given and leaves before main.
constexpr const char* kProbeAnswerFd = "WIMBLY_GL_PROBE_FD";
[[maybe_unused]] const bool kIsProbeChild = [] {
  const char* fd = std::getenv(kProbeAnswerFd);
  if (!fd) return false;
  std::string name;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) name = ProbeHere();
  (void)!write(std::atoi(fd), name.data(), name.size());
  _exit(0);
}();

}  // namespace

// Asked of a child process: the GL driver, once loaded, stays mapped for the whole run (tens
// of megabytes with a CPU rasteriser, whose renderer is then not even used).
std::optional<std::string> AskDriver() {
  int answer[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return ProbeHere();
  constexpr int kChildFd = 3;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, answer[1], kChildFd);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, kProbeAnswerFd, std::strlen(kProbeAnswerFd)) != 0) env.emplace_back(*e);
  env.push_back(std::string(kProbeAnswerFd) + "=" + std::to_string(kChildFd));
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char name[] = "wimbly-gl-probe";
  char* argv[] = {name, nullptr};
  pid_t child = 0;
  const bool spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(answer[1]);
  if (!spawned) {
    close(answer[0]);
    Log::Warning("Could not start the GL probe; asking GL here");
    return ProbeHere();
  }
  std::string out;
  char buffer[256];
  pollfd wait{answer[0], POLLIN, 0};
  // A driver that hangs gets a few seconds, then the GPU path is tried as if GL had no name.
  bool answered = false;
  while (out.size() < 4096) {
    int ready = poll(&wait, 1, 5000);
    if (ready <= 0) break;
    ssize_t n = read(answer[0], buffer, sizeof buffer);
    if (n <= 0) {
      answered = n == 0;
      break;
    }
    out.append(buffer, size_t(n));
  }
  close(answer[0]);
  kill(child, SIGKILL);  // gone already, unless it hung
  int status = 0;
  waitpid(child, &status, 0);
  if (!answered || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Log::Warning("The GL probe gave no answer; trying the GPU path");
    return std::nullopt;
  }
  return out;
}

namespace {

// What the environment may tell GL (and SDL's choice of GL) to do differently.
constexpr const char* kGlEnvironment[] = {"DISPLAY",
                                          "WAYLAND_DISPLAY",
                                          "SDL_VIDEODRIVER",
                                          "SDL_VIDEO_GL_DRIVER",
                                          "SDL_OPENGL_LIBRARY",
                                          "SDL_VIDEO_X11_FORCE_EGL",
                                          "SDL_VIDEO_EGL_DRIVER",
                                          "LIBGL_ALWAYS_SOFTWARE",
                                          "LIBGL_ALWAYS_INDIRECT",
                                          "LIBGL_DRIVERS_PATH",
                                          "GALLIUM_DRIVER",
                                          "MESA_LOADER_DRIVER_OVERRIDE",
                                          "DRI_PRIME",
                                          "__GLX_VENDOR_LIBRARY_NAME",
                                          "__EGL_VENDOR_LIBRARY_FILENAMES",
                                          "__EGL_VENDOR_LIBRARY_DIRS",
                                          "__NV_PRIME_RENDER_OFFLOAD",
                                          "LD_LIBRARY_PATH",
                                          "LD_PRELOAD"};
// The GL stack as installed beside SDL: the dispatchers, the vendors' libraries and Mesa's
// driver folder (an upgrade replaces its files, which changes the folder).
constexpr const char* kGlFiles[] = {"libGL.so.1",
                                    "libGLX.so.0",
                                    "libGLdispatch.so.0",
                                    "libGLX_mesa.so.0",
                                    "libGLX_nvidia.so.0",
                                    "libEGL.so.1",
                                    "libEGL_mesa.so.0",
                                    "libEGL_nvidia.so.0",
                                    "dri",
                                    "/usr/share/glvnd/egl_vendor.d"};

std::string Stamp(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "-";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The folder SDL was loaded from, where the GL libraries sit beside it.
std::string LibraryDir() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&SDL_Init), &info) == 0 || !info.dli_fname) return {};
  std::string file = info.dli_fname;
  size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

}  // namespace

std::string Identity() {
  std::string id = "wimbly GL check 1\n";
  auto add = [&id](std::string_view name, std::string value) {
    std::replace(value.begin(), value.end(), '\n', ' ');
    id.append(name).append("=").append(value).append("\n");
  };
  const char* video = SDL_GetCurrentVideoDriver();
  add("video", video ? video : "");
  for (const char* var : kGlEnvironment)
    if (const char* value = std::getenv(var)) add(var, value);
  const std::string libs = LibraryDir();
  add("libraries", libs);
  for (const char* file : kGlFiles) add(file, Stamp(file[0] == '/' ? file : libs + "/" + file));
  // The GPUs by vendor, device and kernel driver.
  std::vector<std::string> cards;
  if (DIR* drm = opendir("/sys/class/drm")) {
    while (dirent* e = readdir(drm)) {
      std::string_view name = e->d_name;
      if (name.size() > 4 && name.substr(0, 4) == "card" &&
          std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        cards.emplace_back(name);
    }
    closedir(drm);
  }
  std::sort(cards.begin(), cards.end());
  for (const std::string& card : cards) {
    const std::string dev = "/sys/class/drm/" + card + "/device/";
    char driver[256] = {};
    ssize_t n = readlink((dev + "driver").c_str(), driver, sizeof driver - 1);
    std::string_view kernel = n > 0 ? std::string_view(driver, size_t(n)) : std::string_view();
    kernel = kernel.substr(kernel.rfind('/') == std::string_view::npos ? 0 : kernel.rfind('/') + 1);
    add(card, FirstLine(dev + "vendor") + " " + FirstLine(dev + "device") + " " + std::string(kernel));
  }
  add("nvidia", FirstLine("/proc/driver/nvidia/version"));
  return id;
}

}  // namespace engine::GlProbe
