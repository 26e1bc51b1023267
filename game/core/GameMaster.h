#pragma once
// The app's one persistent state object: language, volumes, the rated flag, region, the Arabic
// font and the stored counters. Loads its settings when created, writes each the moment it
// changes. A duplicate in a later scene destroys itself at once.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Resources.h"

namespace engine {
class Font;
struct Sprite;
}  // namespace engine

class GameMaster : public engine::Behaviour {
 public:
  static GameMaster* instance() { return instance_.Get(); }

  std::string LanguagePrefix = "es";
  float MusicVolume = 1;
  float FXVolume = 1;
  bool IsAppRated = false;
  bool WhyShowAdsEnabled = true;
  int TotalGames = 0;
  bool GameWithAds = false;
  std::string RegionInfo;
  std::shared_ptr<engine::Font> ArabicFont;

  // Stored counters, read and written straight through the settings store.
  int ScreenCount() const;
  void SetScreenCount(int value);
  int AdsCounter() const;
  void SetAdsCounter(int value);
  int MoreGamesCount() const;
  void SetMoreGamesCount(int value);

  void LoadSettings();
  void SaveSettings();
  void SetDefaultLanguage();
  std::string GetLocatedFilePath(const std::string& filePath) const;
  // The language's variant (path + "_" + code), else the plain path, else null.
  template <class T>
  std::shared_ptr<T> GetLocatedResource(const std::string& filePath) const {
    if (auto r = engine::Resources::Load<T>(GetLocatedFilePath(filePath))) return r;
    return engine::Resources::Load<T>(filePath);
  }
  std::shared_ptr<engine::Sprite> GetLocatedSprite(const std::string& filePath) const;
  std::optional<std::string> GetLocatedText(const std::string& filePath) const;

  void MarkAppAsRated(bool rated);
  void SetTotalGames(int total);
  void SetFXVolume(float volume);
  void SetMusicVolume(float volume);

  // "True"/"False" as stored; parsed ignoring case and blanks, anything else is the fallback.
  static std::string BoolText(bool value) { return value ? "True" : "False"; }
  static bool ParseBool(const std::string& text, bool fallback);
  // The app's language for a device language code: ar, fr, pt, es, else en.
  static std::string LanguageForDevice(const std::string& deviceLanguage);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<GameMaster> instance_;
};
