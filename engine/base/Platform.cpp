#include "engine/base/Platform.h"

#include <SDL_locale.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "engine/base/Backend.h"
#include "engine/base/Files.h"
#include "engine/base/Log.h"

#ifndef WIMBLY_ASSETS_DIR
#define WIMBLY_ASSETS_DIR "assets"
#endif

namespace fs = std::filesystem;

namespace engine {
namespace {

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

LocaleInfo SystemLocale() {
  std::vector<std::pair<std::string, std::string>> list;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    for (SDL_Locale* l = locales; l->language; ++l) list.emplace_back(l->language, l->country ? l->country : "");
    SDL_free(locales);
  }
  return Platform::ResolveLocale(list, std::getenv("LANG"));
}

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
      s.dataDir = backend::DefaultDataDir();
      if (s.dataDir.empty()) {
        s.dataDir = backend::FallbackDataDir();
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

std::string Platform::CacheDir() { return backend::DefaultCacheDir(); }

std::string Platform::AssetsDir() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  if (s.assetsDir.empty()) s.assetsDir = ResolveAssetsDir(std::getenv("WIMBLY_ASSETS"), backend::ExecutableDir());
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

bool Platform::EnsureDirectory(const std::string& path) { return Files::MakeDirs(path); }

std::optional<std::string> Platform::ReadFile(const std::string& path) {
  return Files::ReadRegular(path, true, SIZE_MAX, nullptr);
}

std::optional<std::string> Platform::ReadRegularFile(const std::string& path, size_t maxBytes, std::string* why) {
  return Files::ReadRegular(path, false, maxBytes, why);
}

bool Platform::WriteFileAtomic(const std::string& path, std::string_view bytes) {
  ReplacingFile file(path);
  const char* step = nullptr;  // none: the file could not be made
  int error = file.Create();
  if (!error) {
    step = "write";
    error = file.Write(bytes.data(), bytes.size());
  }
  // The data must be on disk before the new name points at it, or a crash could leave
  // an empty file under the real name.
  if (!error) {
    step = "fsync";
    error = file.Sync();
  }
  if (!error) error = file.Commit(&step);
  if (error) {
    file.Discard();
    Log::Error("Could not write " + path + (step ? std::string(" (") + step + ")" : "") + ": " + std::strerror(error));
    return false;
  }
  return true;
}

void Platform::OpenLogFile() { Log::SetFile(DataDir() + "/wimbly.log"); }

int Platform::ProcessId() { return backend::ProcessId(); }

void Platform::TuneAllocator() { backend::TuneAllocator(); }

}  // namespace engine
