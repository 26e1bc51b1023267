/*
 * Keeps one settings object alive across scenes and mirrors its fields in the settings store.
 * Awake claims the instance and loads the fields; Start then sees that a remote back-end is
 * installed and initializes it. The volume, rating and total setters change the field and write it
 * to the store in the same call, while the three counters have no field and go to the store each
 * time. The localized lookups build on LanguagePrefix: they try the path with the language suffix
 * first, then the plain path.
 */
#include "game/core/GameMaster.h"

#include <algorithm>
#include <cctype>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "game/core/FirebaseManager.h"
#include "game/core/FirebaseWrapperAndroid.h"
#include "game/core/SoundManager.h"
#include "services/ConfigFile.h"

using engine::SettingsStore;

void GameMaster::Awake() {
  // A second GameMaster has to leave before the lines below, or it would take over instance_ and
  // load a second set of settings.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(GetGameObject());
    return;
  }
  instance_ = this;
  LoadSettings();
  engine::DontDestroyOnLoad(GetGameObject());
}

void GameMaster::Start() {
  // The remote back-end, installed once for the run (tests may have installed another).
  if (!FirebaseManager::Instance()) FirebaseManager::SetInstance(std::make_unique<FirebaseWrapperAndroid>());
  FirebaseManager::InitializeApp();
}

void GameMaster::OnDestroy() {
  // Only the registered object clears the reference. A duplicate destroyed from Awake also gets
  // here, and the surviving instance must stay registered.
  if (instance_.Get() == this) instance_.Reset();
}

int GameMaster::ScreenCount() const { return SettingsStore::GetInt("ScreenCount", 0); }
void GameMaster::SetScreenCount(int v) { SettingsStore::SetInt("ScreenCount", v); }
int GameMaster::AdsCounter() const { return SettingsStore::GetInt("AdsCounter", 0); }
void GameMaster::SetAdsCounter(int v) { SettingsStore::SetInt("AdsCounter", v); }
int GameMaster::MoreGamesCount() const { return SettingsStore::GetInt("MoreGamesCount", 0); }
void GameMaster::SetMoreGamesCount(int v) { SettingsStore::SetInt("MoreGamesCount", v); }

// Drops whitespace anywhere in the text, not just at the ends, and lowercases the rest: " True\n"
// gives true, while "1" or an empty text gives the fallback. The casts to unsigned char are needed
// because the ctype functions are undefined for negative char values.
bool GameMaster::ParseBool(const std::string& text, bool fallback) {
  std::string t;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "true") return true;
  if (t == "false") return false;
  return fallback;
}

std::string GameMaster::LanguageForDevice(const std::string& device) {
  // The match is exact, so a bare lowercase code is expected: "pt" stays "pt", while "pt-BR" or
  // "PT" ends up as "en".
  if (device == "ar" || device == "fr" || device == "pt" || device == "es") return device;
  return "en";
}

void GameMaster::LoadSettings() {
  LanguagePrefix = SettingsStore::GetString("LanguagePrefix", "");
  // Must be noted before SetDefaultLanguage fills an empty prefix; after that a stored choice and
  // a derived language look the same.
  const bool chosen = !LanguagePrefix.empty();
  SetDefaultLanguage();
  // A language asked for on the command line that is not the one shown says so.
  if (std::string asked = engine::Platform::LanguageOverride(); !asked.empty()) {
    const std::string language = engine::Platform::Language();
    // A stored choice wins over the language asked for, and is logged only when the two differ.
    // Without one, a language of "de" leaves the prefix at "en" and gives the warning. If "fr-CA"
    // was asked for and the platform reports "fr", the prefix matches the platform but not the
    // request, which is only worth an info line.
    if (chosen) {
      if (LanguagePrefix != language)
        engine::Log::Info("Language '" + asked +
                          "' asked for; the one chosen in the settings is used: " + LanguagePrefix);
    } else if (LanguagePrefix != language) {
      engine::Log::Warning("Language '" + asked + "' has no texts here; using " + LanguagePrefix + " instead");
    } else if (asked != LanguagePrefix) {
      engine::Log::Info("Language '" + asked + "': using " + LanguagePrefix);
    }
  }
  RegionInfo = engine::Platform::Region();
  engine::Log::Debug("Current Region: " + RegionInfo);
  // The stored volumes are clamped on the way in, so an edited value such as 1.7 loads as 1 and
  // -0.2 as 0.
  MusicVolume = std::clamp(SettingsStore::GetFloat("MusicVolume", 1.0f), 0.0f, 1.0f);
  FXVolume = std::clamp(SettingsStore::GetFloat("FXVolume", 1.0f), 0.0f, 1.0f);
  IsAppRated = ParseBool(SettingsStore::GetString("IsAppRated", "false"), false);
  // A family or school that bought the app, or a kiosk, turns ads off in the config file.
  GameWithAds = services::ConfigFile::GetBool("ShowAds", true);
  WhyShowAdsEnabled = ParseBool(SettingsStore::GetString("WhyShowAdsEnabled", "true"), true);
  TotalGames = SettingsStore::GetInt("TotalGames", 0);
}

// Writes the fields the player can change. TotalGames is stored by its own setter, and GameWithAds
// and RegionInfo are taken afresh from the config file and the platform at each load.
void GameMaster::SaveSettings() {
  SettingsStore::SetString("LanguagePrefix", LanguagePrefix);
  SettingsStore::SetFloat("MusicVolume", MusicVolume);
  SettingsStore::SetFloat("FXVolume", FXVolume);
  SettingsStore::SetString("IsAppRated", BoolText(IsAppRated));
  SettingsStore::SetString("WhyShowAdsEnabled", BoolText(WhyShowAdsEnabled));
}

void GameMaster::SetDefaultLanguage() {
  // Fills an empty prefix only, so a language chosen earlier is kept.
  if (LanguagePrefix.empty()) LanguagePrefix = LanguageForDevice(engine::Platform::Language());
}

std::string GameMaster::GetLocatedFilePath(const std::string& filePath) const {
  // With the prefix "fr", "sounds/motivation/wow" becomes "sounds/motivation/wow_fr".
  return LanguagePrefix.empty() ? filePath : filePath + "_" + LanguagePrefix;
}

std::shared_ptr<engine::Sprite> GameMaster::GetLocatedSprite(const std::string& filePath) const {
  engine::Renderer* r = engine::Renderer::Current();
  // Sprites are loaded through the renderer, so without a current one the result is null even if
  // the picture exists.
  if (!r) return nullptr;
  // Look before loading, so a missing variant does not log as a failure.
  std::string located = GetLocatedFilePath(filePath);
  if (!engine::Resources::FindFile(located, engine::Resources::PictureExtensions()).empty())
    return r->LoadSprite(located);
  return r->LoadSprite(filePath);
}

std::optional<std::string> GameMaster::GetLocatedText(const std::string& filePath) const {
  // An empty optional means that neither the variant nor the plain file could be loaded.
  if (auto t = engine::Resources::LoadText(GetLocatedFilePath(filePath))) return t;
  return engine::Resources::LoadText(filePath);
}

void GameMaster::MarkAppAsRated(bool) {
  IsAppRated = true;
  SaveSettings();
}

void GameMaster::SetTotalGames(int total) {
  TotalGames = total;
  SettingsStore::SetInt("TotalGames", total);
}

void GameMaster::SetFXVolume(float volume) {
  // The source is changed at once if there is one. The field is set either way, so a SoundManager
  // that starts later picks the volume up in InitializeSounds.
  if (SoundManager* sm = SoundManager::instance(); sm && sm->FXSource) sm->FXSource->SetVolume(volume);
  FXVolume = volume;
  SaveSettings();
}

void GameMaster::SetMusicVolume(float volume) {
  MusicVolume = volume;
  if (SoundManager* sm = SoundManager::instance()) {
    if (sm->MusicSource) sm->MusicSource->SetVolume(volume);
    if (sm->MenuMusicSource) sm->MenuMusicSource->SetVolume(volume);
  }
  SaveSettings();
}
