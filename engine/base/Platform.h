#pragma once
// Facts about the machine the app runs on: where its data and assets live, the user's
// language and region, and the few file operations every layer needs (mkdir -p, read,
// crash-safe write). Process-wide; holds only paths and strings.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct LocaleInfo {
  std::string language;  // two lowercase letters, never empty ("en" when unknown)
  std::string region;    // two uppercase letters or ""
  bool operator==(const LocaleInfo&) const = default;
};

class Platform {
 public:
  // The folder for settings, saves and the log; created on first use.
  static std::string DataDir();
  // Overrides DataDir (command line, tests). "" goes back to the default.
  static void SetDataDir(const std::string& path);
  // Called after SetDataDir changes the folder, outside Platform's lock: the settings store
  // (a layer above) closes its file there. One listener; null clears it.
  static void SetDataDirListener(void (*listener)());
  // $XDG_CACHE_HOME/wimbly (an absolute one), else ~/.cache/wimbly; "" when neither is known.
  // What is kept there can be made again: safe to delete. Not created here.
  static std::string CacheDir();
  static std::string AssetsDir();
  static void SetAssetsDir(const std::string& path);  // "" goes back to the default

  static std::string Language();
  static std::string Region();
  // A language code or locale ("pt", "fr-CA", "pt_BR.UTF-8") in place of the system's;
  // Language() is then its language part (in lower case). "" clears.
  static void SetLanguageOverride(const std::string& code);
  static std::string LanguageOverride();                   // as given, "" when none
  static void SetRegionOverride(const std::string& code);  // "" clears

  static bool EnsureDirectory(const std::string& path);
  // nullopt when the file is missing or unreadable; the caller decides what that means.
  static std::optional<std::string> ReadFile(const std::string& path);
  // A regular file of at most maxBytes, never through a link and never waiting on a pipe: for
  // folders that others drop files into. nullopt, and why, for anything else.
  static std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes,
                                                    std::string* why = nullptr);
  // Replaces the file in one step: a crash or a failure leaves the old content whole.
  static bool WriteFileAtomic(const std::string& path, std::string_view bytes);
  // Sends the log to DataDir()/wimbly.log as well.
  static void OpenLogFile();
  static int ProcessId();
  // Large blocks go back to the system when freed; called once, first thing in main.
  static void TuneAllocator();

  // The pure rules behind the defaults, exposed so tests can feed them any environment.
  // sdlLocales: (language, country) pairs in preference order; lang: the LANG variable.
  static LocaleInfo ResolveLocale(const std::vector<std::pair<std::string, std::string>>& sdlLocales, const char* lang);
  static std::string ResolveDataDir(const char* xdgDataHome, const char* home);
  static std::string ResolveAssetsDir(const char* envAssets, const std::string& executableDir);
};

}  // namespace engine
