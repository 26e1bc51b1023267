#include "engine/base/Platform.h"

#include <SDL_locale.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "engine/base/Log.h"

#ifndef WIMBLY_ASSETS_DIR
#define WIMBLY_ASSETS_DIR "assets"
#endif

namespace fs = std::filesystem;

namespace engine {
namespace {

// Reads the rest of an open file and closes it; nullopt on a read error or past limit bytes.
std::optional<std::string> ReadAndClose(int fd, size_t sizeHint, size_t limit) {
  std::string bytes;
  bytes.reserve(std::min(sizeHint, limit));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (n > 0 && bytes.size() + size_t(n) > limit)) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, size_t(n));
  }
  ::close(fd);
  return bytes;
}

struct State {
  std::mutex mutex;
  std::string dataDir;                     // the override or the resolved default; "" until first use
  std::set<std::string> reportedDataDirs;  // each failing folder is logged once
  std::string assetsDir;                   // likewise
  std::string languageOverride, overrideLanguage, regionOverride;  // as given, its language, the region
  std::optional<LocaleInfo> systemLocale;
  void (*dataDirListener)() = nullptr;
};
State& S() {
  static State state;
  return state;
}

bool IsLetters(std::string_view s, size_t length) {
  if (s.size() != length) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::string HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

LocaleInfo SystemLocale() {
  std::vector<std::pair<std::string, std::string>> list;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    for (SDL_Locale* l = locales; l->language; ++l) list.emplace_back(l->language, l->country ? l->country : "");
    SDL_free(locales);
  }
  return Platform::ResolveLocale(list, std::getenv("LANG"));
}

std::string Errno() { return std::strerror(errno); }

}  // namespace

LocaleInfo Platform::ResolveLocale(const std::vector<std::pair<std::string, std::string>>& sdlLocales,
                                   const char* lang) {
  // Only SDL's first entry counts: later ones are fallbacks the user ranked lower.
  if (!sdlLocales.empty() && IsLetters(sdlLocales.front().first, 2)) {
    const std::string& country = sdlLocales.front().second;
    return {Lower(sdlLocales.front().first), IsLetters(country, 2) ? Upper(country) : ""};
  }
  if (lang) {
    // "pt_BR.UTF-8", "sr_RS@latin": drop the codeset and modifier first.
    std::string_view v = lang;
    v = v.substr(0, v.find_first_of(".@"));
    size_t sep = v.find_first_of("_-");
    std::string_view language = v.substr(0, sep);
    std::string_view region = sep == std::string_view::npos ? std::string_view() : v.substr(sep + 1);
    // "C" and "POSIX" fail the two-letter test, which is what we want.
    if (IsLetters(language, 2))
      return {Lower(std::string(language)), IsLetters(region, 2) ? Upper(std::string(region)) : ""};
  }
  return {"en", ""};
}

std::string Platform::ResolveDataDir(const char* xdgDataHome, const char* home) {
  // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
  if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/wimbly";
  if (home && *home) return std::string(home) + "/.local/share/wimbly";
  return {};
}

std::string Platform::ResolveAssetsDir(const char* envAssets, const std::string& executableDir) {
  if (envAssets && *envAssets) return envAssets;
  if (!executableDir.empty()) {
    std::error_code ec;
    fs::path beside = fs::path(executableDir) / "assets";
    if (fs::is_directory(beside, ec)) return beside.string();
    // Installed: <prefix>/bin/wimbly beside <prefix>/share/wimbly/assets.
    fs::path installed = fs::path(executableDir).parent_path() / "share" / "wimbly" / "assets";
    if (fs::is_directory(installed, ec)) return installed.string();
  }
  return WIMBLY_ASSETS_DIR;
}

std::string Platform::DataDir() {
  State& s = S();
  std::string dir;
  {
    std::lock_guard lock(s.mutex);
    if (s.dataDir.empty()) {
      std::string home = HomeDir();
      s.dataDir = ResolveDataDir(std::getenv("XDG_DATA_HOME"), home.c_str());
      if (s.dataDir.empty()) {
        s.dataDir = "/tmp/wimbly-" + std::to_string(getuid());
        Log::Warning("No home folder known; keeping data in " + s.dataDir);
      }
    }
    dir = s.dataDir;
  }
  // Checked on every call (it is rare and cheap): the folder may vanish while we run.
  if (!EnsureDirectory(dir)) {
    bool first;
    {
      std::lock_guard lock(s.mutex);
      first = s.reportedDataDirs.insert(dir).second;
    }
    if (first) Log::Error("Data folder could not be created: " + dir);
  }
  return dir;
}

void Platform::SetDataDir(const std::string& path) {
  bool changed;
  void (*listener)();
  {
    std::lock_guard lock(S().mutex);
    changed = S().dataDir != path;
    S().dataDir = path;
    listener = S().dataDirListener;
  }
  // The settings live in the data folder: the next read opens the new folder's file.
  if (changed && listener) listener();
}

void Platform::SetDataDirListener(void (*listener)()) {
  std::lock_guard lock(S().mutex);
  S().dataDirListener = listener;
}

std::string Platform::CacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/wimbly";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.cache/wimbly";
  return {};
}

std::string Platform::AssetsDir() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (s.assetsDir.empty()) s.assetsDir = ResolveAssetsDir(std::getenv("WIMBLY_ASSETS"), ExecutableDir());
  return s.assetsDir;
}

void Platform::SetAssetsDir(const std::string& path) {
  std::lock_guard lock(S().mutex);
  S().assetsDir = path;
}

std::string Platform::Language() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.languageOverride.empty()) return s.overrideLanguage;
  if (!s.systemLocale) s.systemLocale = SystemLocale();
  return s.systemLocale->language;
}

std::string Platform::Region() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.regionOverride.empty()) return s.regionOverride;
  if (!s.systemLocale) s.systemLocale = SystemLocale();
  return s.systemLocale->region;
}

void Platform::SetLanguageOverride(const std::string& code) {
  // "fr-CA", "pt_BR.UTF-8": the language part; anything else as it stands, for the app to refuse.
  std::string language = Lower(code);
  if (language.find_first_of("-_.@") == 2) language.resize(2);
  std::lock_guard lock(S().mutex);
  S().languageOverride = code;
  S().overrideLanguage = language;
}

std::string Platform::LanguageOverride() {
  std::lock_guard lock(S().mutex);
  return S().languageOverride;
}

void Platform::SetRegionOverride(const std::string& code) {
  std::lock_guard lock(S().mutex);
  S().regionOverride = Upper(code);
}

bool Platform::EnsureDirectory(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  return fs::is_directory(path, ec);
}

namespace {

// A regular file's bytes, never waiting on a pipe in its place (non-blocking open); with
// followLinks false a link is refused too, whatever was put there between a look and this.
std::optional<std::string> ReadRegular(const std::string& path, bool followLinks, size_t maxBytes, std::string* why) {
  auto fail = [why](std::string reason) -> std::optional<std::string> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) return fail(errno == ELOOP ? "a link, not a file" : std::string("unreadable: ") + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  if (uintmax_t(st.st_size) > maxBytes) {
    ::close(fd);
    return fail("larger than " + std::to_string(maxBytes) + " bytes");
  }
  auto bytes = ReadAndClose(fd, size_t(st.st_size), maxBytes);
  if (!bytes) return fail("unreadable, or grew past " + std::to_string(maxBytes) + " bytes");
  return bytes;
}

}  // namespace

std::optional<std::string> Platform::ReadFile(const std::string& path) {
  return ReadRegular(path, true, SIZE_MAX, nullptr);
}

bool Platform::WriteFileAtomic(const std::string& path, std::string_view bytes) {
  fs::path target(path);
  std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  std::string temp = dir + "/." + target.filename().string() + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    Log::Error("Could not write " + path + ": " + Errno());
    return false;
  }
  auto fail = [&](const std::string& what) {
    std::string reason = Errno();
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    Log::Error("Could not write " + path + " (" + what + "): " + reason);
    return false;
  };
  ::fchmod(fd, 0644);
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("write");
    done += size_t(n);
  }
  // The data must be on disk before the new name points at it, or a crash could leave
  // an empty file under the real name.
  if (::fsync(fd) != 0) return fail("fsync");
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("close");
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename");
  // The rename itself lives in the folder; without this it may not survive a power cut.
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    if (::fsync(dirFd) != 0) Log::Warning("Could not flush folder " + dir + ": " + Errno());
    ::close(dirFd);
  }
  return true;
}

void Platform::OpenLogFile() { Log::SetFile(DataDir() + "/wimbly.log"); }

std::optional<std::string> Platform::ReadRegularFile(const std::string& path, size_t maxBytes, std::string* why) {
  return ReadRegular(path, false, maxBytes, why);
}

}  // namespace engine
