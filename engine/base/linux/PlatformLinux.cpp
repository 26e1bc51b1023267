// The XDG folders, the program's own folder and the process, on Linux.
#include <malloc.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/base/Backend.h"
#include "engine/base/Platform.h"

namespace engine::backend {
namespace {

std::string HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

}  // namespace

std::string DefaultDataDir() {
  std::string home = HomeDir();
  return Platform::ResolveDataDir(std::getenv("XDG_DATA_HOME"), home.c_str());
}

std::string DefaultCacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/wimbly";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.cache/wimbly";
  return {};
}

std::string ExecutableDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::string FallbackDataDir() { return "/tmp/wimbly-" + std::to_string(getuid()); }

int ProcessId() { return int(::getpid()); }

void TuneAllocator() {
  // A fixed threshold keeps each block of megabytes in a mapping of its own, handed back to
  // the system when freed; by default glibc raises the threshold after the first such free,
  // and freed pictures then stay in the heap.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

}  // namespace engine::backend
