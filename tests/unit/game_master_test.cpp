/*
 * Runs GameMaster and SoundManager through whole app runs against real files in a temporary
 * directory. An AppRun opens the settings database, loads a scene that builds the persistent
 * objects and steps one frame; a second AppRun on the same database stands for a restart. The
 * tests cover which language wins, what is stored and read back, how a second scene's duplicates
 * are handled, and how music and motivational words play. Both managers are reached through static
 * instances, so a run must be alive while a test uses them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/FirebaseManager.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "support/TempFiles.h"

using namespace engine;
using testsupport::TempDir;

namespace {

// One app run: a World whose first scene builds the persistent objects.
class AppRun {
 public:
  // The store is opened before the scene loads because GameMaster takes its language and volumes
  // from it at startup.
  explicit AppRun(const std::string& db) {
    SettingsStore::Open(db);
    world.RegisterScene("Scene", [this] { Build(); });
    // Builds the same objects under a second name, so that loading it brings a rival GameMaster
    // and SoundManager into a world that already has them.
    world.RegisterScene("Other", [this] { Build(); });
    world.LoadScene("Scene");
    world.Step(0.1);
  }
  // This body runs before the world member is destroyed, so the store is already closed when the
  // objects go; whatever a test wants to keep must be stored before its run ends.
  ~AppRun() { SettingsStore::Close(); }
  void Build() {
    BuildScope build;
    GameObject* go = CreateGameObject("GameMaster");
    go->AddComponent<GameMaster>();
    GameObject* so = CreateGameObject("SoundManager");
    auto* sm = so->AddComponent<SoundManager>();
    sm->FXSource = CreateGameObject("FX", so->GetTransform())->AddComponent<AudioSource>();
    sm->MusicSource = CreateGameObject("Music", so->GetTransform())->AddComponent<AudioSource>();
    sm->MenuMusicSource = CreateGameObject("MenuMusic", so->GetTransform())->AddComponent<AudioSource>();
    sm->MenuMusicClip = Resources::Load<AudioClip>("sounds/menumusic");
  }
  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
  World world;
};

// Each test gets its own temporary directory, so neither the sounds nor the settings database
// carry over from one test to the next.
class GameMasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio::Init(false);
    Platform::SetDataDir(dir.Path());
    Platform::SetAssetsDir(dir / "assets");
    // Pins the device language, so the default does not depend on the machine running the tests.
    Platform::SetLanguageOverride("pt");
    Resources::Clear();
    // A word lasts 0.3 s, less than the five 0.1 s frames the rotation test waits between two
    // words. The music below lasts 2 s, longer than any stretch it is played for here.
    for (const char* word : {"excellent", "goodjob", "nice", "wow"}) {
      testsupport::WriteWav(dir / ("assets/sounds/motivation/" + std::string(word) + ".wav"), 0.3);
      testsupport::WriteWav(dir / ("assets/sounds/motivation/" + std::string(word) + "_fr.wav"), 0.3);
    }
    testsupport::WriteWav(dir / "assets/sounds/menumusic.wav", 2.0);
    testsupport::WriteWav(dir / "assets/sounds/game.wav", 2.0);
  }
  // The overrides and loaded resources are static and outlive the fixture, so they are put back
  // for whichever test runs next.
  void TearDown() override {
    Platform::SetLanguageOverride("");
    Platform::SetAssetsDir("");
    Resources::Clear();
  }
  std::string Db() const { return dir / "settings.db"; }
  // Callers take back() as the sound started last, and it needs at least one busy channel: back()
  // on an empty vector is undefined.
  static std::vector<std::string> PlayingClips() {
    std::vector<std::string> names;
    for (auto& c : Audio::BusyChannels()) names.push_back(c.clip);
    return names;
  }
  TempDir dir;
};

}  // namespace

TEST_F(GameMasterTest, LanguageFromTheDeviceUntilTheUserChoosesOne) {
  {
    AppRun run(Db());
    EXPECT_EQ(GameMaster::instance()->LanguagePrefix, "pt");
    EXPECT_FALSE(SettingsStore::HasKey("LanguagePrefix"));  // stored with the next save only
  }
  // German falls back to en here. Had the first run stored its pt, this run would have read that
  // instead.
  Platform::SetLanguageOverride("de");
  {
    AppRun run(Db());
    EXPECT_EQ(GameMaster::instance()->LanguagePrefix, "en");
    GameMaster::instance()->LanguagePrefix = "fr";
    GameMaster::instance()->SaveSettings();
  }
  // Arabic is usable, as the table in the next test shows, so fr here proves that the saved choice
  // outranks the device.
  Platform::SetLanguageOverride("ar");
  AppRun run(Db());
  EXPECT_EQ(GameMaster::instance()->LanguagePrefix, "fr");
  EXPECT_EQ(GameMaster::instance()->GetLocatedFilePath("sounds/motivation/nice"), "sounds/motivation/nice_fr");
  GameMaster::instance()->LanguagePrefix = "";
  EXPECT_EQ(GameMaster::instance()->GetLocatedFilePath("sounds/motivation/nice"), "sounds/motivation/nice");
}

// A language asked for on the command line that has no texts, or that a choice in the
// settings outranks, gets one line saying which language is used instead.
TEST_F(GameMasterTest, AnAskedLanguageThatIsNotShownSaysWhichOneIs) {
  // A region or encoding suffix is cut off, so es_MX.UTF-8 gives es and a line saying so. A stored
  // choice beats the asked language and is reported, except when both agree, as with ar and ar.
  struct Case {
    const char* asked;
    const char* stored;  // "" when the user never chose one
    const char* used;
    const char* line;  // "" when nothing needs saying
  } cases[] = {
      {"fr", "", "fr", ""},
      {"xx-YY", "", "en", "Language 'xx-YY' has no texts here; using en instead"},
      {"klingon", "", "en", "Language 'klingon' has no texts here; using en instead"},
      {"pt-BR", "", "pt", "Language 'pt-BR': using pt"},
      {"es_MX.UTF-8", "", "es", "Language 'es_MX.UTF-8': using es"},
      {"xx-YY", "es", "es", "Language 'xx-YY' asked for; the one chosen in the settings is used: es"},
      {"ar", "ar", "ar", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked + std::string(" with ") + (*c.stored ? c.stored : "nothing") + " stored");
    // A database left by the previous case would count as a user's choice and outrank the asked
    // language. Removing a file that does not exist is not an error, so the first case passes here
    // too.
    std::filesystem::remove(Db());
    if (*c.stored) {
      SettingsStore::Open(Db());
      SettingsStore::SetString("LanguagePrefix", c.stored);
      SettingsStore::Close();
    }
    Platform::SetLanguageOverride(c.asked);
    std::vector<std::string> lines;
    // Only lines with this prefix are collected, so other log output cannot upset the exact
    // comparison below.
    Log::SetHook([&lines](LogLevel, std::string_view line) {
      if (line.starts_with("Language ")) lines.emplace_back(line);
    });
    {
      AppRun run(Db());
      EXPECT_EQ(GameMaster::instance()->LanguagePrefix, c.used);
    }
    // The hook refers to the local lines vector, so it must be gone before this iteration ends.
    Log::SetHook(nullptr);
    EXPECT_EQ(lines, *c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
}

TEST_F(GameMasterTest, ASecondGameMasterLeavesTheFirst) {
  AppRun run(Db());
  GameMaster* first = GameMaster::instance();
  SoundManager* sound = SoundManager::instance();
  // Half volume differs from the default of 1, so it marks this very object: a replacement would
  // not carry it.
  first->MusicVolume = 0.5f;
  run.world.LoadScene("Other");
  run.Frames(2);
  EXPECT_EQ(GameMaster::instance(), first);
  EXPECT_EQ(SoundManager::instance(), sound);
  EXPECT_FLOAT_EQ(first->MusicVolume, 0.5f);
  int masters = 0;
  // Counts the components in the world, since instance() alone would not reveal a duplicate that
  // stayed alive without being registered.
  for (auto& o : run.world.Objects()) masters += o->GetComponent<GameMaster>() != nullptr;
  EXPECT_EQ(masters, 1);
}

TEST_F(GameMasterTest, SettingsSurviveARestart) {
  {
    // SaveSettings is not called in this block, no frame runs after the setters, and the store
    // closes before the world goes. What the next run reads back must therefore have been stored
    // by the setters themselves.
    AppRun run(Db());
    GameMaster* gm = GameMaster::instance();
    gm->MarkAppAsRated(false);  // rates whatever it is told
    gm->SetMusicVolume(0);
    gm->SetFXVolume(0.5f);
    gm->SetTotalGames(7);
    gm->SetScreenCount(3);
    EXPECT_TRUE(gm->IsAppRated);
    EXPECT_FLOAT_EQ(SoundManager::instance()->MusicSource->Volume(), 0);
    EXPECT_FLOAT_EQ(SoundManager::instance()->MenuMusicSource->Volume(), 0);
    EXPECT_EQ(SettingsStore::GetString("IsAppRated"), "True");
    EXPECT_EQ(SettingsStore::GetString("WhyShowAdsEnabled"), "True");
  }
  AppRun run(Db());
  GameMaster* gm = GameMaster::instance();
  EXPECT_TRUE(gm->IsAppRated);
  EXPECT_FLOAT_EQ(gm->MusicVolume, 0);
  // Checks the source as well as the setting: a restored volume has to reach the audio sources at
  // startup without anyone calling a setter.
  EXPECT_FLOAT_EQ(SoundManager::instance()->MenuMusicSource->Volume(), 0);
  EXPECT_FLOAT_EQ(SoundManager::instance()->FXSource->Volume(), 0.5f);
  EXPECT_EQ(gm->TotalGames, 7);
  EXPECT_EQ(gm->ScreenCount(), 3);
  EXPECT_TRUE(gm->GameWithAds);
}

TEST_F(GameMasterTest, StoredValuesOfTheWrongKindReadAsDefaults) {
  SettingsStore::Open(Db());
  // An integer where text is expected is passed over, so the language comes from the device: pt.
  SettingsStore::SetInt("LanguagePrefix", 5);
  SettingsStore::SetString("MusicVolume", "loud");
  // Unlike its neighbours this value is accepted: letter case and outer spaces are ignored, so it
  // reads as true.
  SettingsStore::SetString("IsAppRated", "  tRUE ");
  SettingsStore::SetString("WhyShowAdsEnabled", "maybe");
  SettingsStore::Close();
  AppRun run(Db());
  GameMaster* gm = GameMaster::instance();
  EXPECT_EQ(gm->LanguagePrefix, "pt");
  EXPECT_FLOAT_EQ(gm->MusicVolume, 1);
  EXPECT_TRUE(gm->IsAppRated);
  EXPECT_TRUE(gm->WhyShowAdsEnabled);
}

TEST_F(GameMasterTest, ServiceFacadesAtStart) {
  // Without an instance, ads count as disabled; the run below installs one, and the answer turns
  // to false.
  FirebaseManager::SetInstance(nullptr);
  EXPECT_TRUE(FirebaseManager::AdsDisabled());
  AppRun run(Db());
  ASSERT_NE(FirebaseManager::Instance(), nullptr);
  EXPECT_FALSE(FirebaseManager::AdsDisabled());
  EXPECT_EQ(FirebaseManager::Instance()->RatingFrequence(), 5);
  AnalyticsManager::SetInstance(nullptr);
  // Even with the instance set to null, Wrapper() has an object to return, and logging through the
  // manager must not swap it for another.
  IAnalyticsWrapper* first = &AnalyticsManager::Wrapper();
  AnalyticsManager::LogGameStart();
  EXPECT_EQ(&AnalyticsManager::Wrapper(), first);
}

TEST_F(GameMasterTest, MotivationalWordsRotateAndFollowTheLanguage) {
  AppRun run(Db());
  SoundManager* sm = SoundManager::instance();
  std::vector<std::string> heard;
  // Five plays over four words: the fifth wraps round to excellent, which leaves goodjob as the
  // next word after the language switch.
  for (int i = 0; i < 5; ++i) {
    sm->PlayMotivationalSound();
    heard.push_back(PlayingClips().back());
    run.Frames(5);  // let it finish
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"excellent", "goodjob", "nice", "wow", "excellent"}));
  GameMaster::instance()->LanguagePrefix = "fr";
  sm->ReloadLocatedSounds();
  sm->PlayMotivationalSound();
  EXPECT_EQ(PlayingClips().back(), "goodjob_fr");  // the rotation went on where it was
}

TEST_F(GameMasterTest, MusicVolumesAndStopAll) {
  AppRun run(Db());
  SoundManager* sm = SoundManager::instance();
  sm->PlayMenuMusic();
  sm->PlayMusic(Resources::Load<AudioClip>("sounds/game"), 0.3f);
  EXPECT_FLOAT_EQ(sm->MusicSource->Volume(), 0.3f);
  run.Frames(1);
  // Taken after a frame has passed, so a restart would show up as a jump back to the start.
  double menuTime = sm->MenuMusicSource->Time();
  sm->PlayMenuMusic();  // already playing: not restarted
  EXPECT_DOUBLE_EQ(sm->MenuMusicSource->Time(), menuTime);
  // Despite its name it stops the game music only; the menu music plays on.
  sm->StopAll();
  EXPECT_FALSE(sm->MusicSource->IsPlaying());
  EXPECT_TRUE(sm->MenuMusicSource->IsPlaying());
  // The same request for 0.3 now gives 0, because the user's music volume outweighs what the
  // caller passes.
  GameMaster::instance()->SetMusicVolume(0);
  sm->PlayMusic(Resources::Load<AudioClip>("sounds/game"), 0.3f);
  EXPECT_FLOAT_EQ(sm->MusicSource->Volume(), 0);
}

TEST_F(GameMasterTest, MenuMusicFadesOutAndKeepsItsVolume) {
  AppRun run(Db());
  SoundManager* sm = SoundManager::instance();
  sm->MenuMusicSource->SetVolume(0.8f);
  sm->PlayMenuMusic();
  sm->PauseMenuMusic();
  // 0.3 s in, the fade is still under way: the source plays on, but more quietly. After 0.7 s it
  // is over.
  run.Frames(3);
  EXPECT_TRUE(sm->MenuMusicSource->IsPlaying());
  EXPECT_LT(sm->MenuMusicSource->volume, 0.8f);
  run.Frames(4);
  EXPECT_FALSE(sm->MenuMusicSource->IsPlaying());
  EXPECT_TRUE(sm->MenuMusicSource->IsPaused());
  // The fade lowers this same field, so it has to be put back after pausing, or the next play
  // would start silent.
  EXPECT_FLOAT_EQ(sm->MenuMusicSource->volume, 0.8f);
  sm->PauseMenuMusic();  // paused already: nothing
  EXPECT_EQ(sm->RunningCoroutines(), 0u);

  // At volume 0 the pause comes at once.
  sm->MenuMusicSource->SetVolume(0);
  sm->MenuMusicSource->UnPause();
  sm->PauseMenuMusic();
  EXPECT_TRUE(sm->MenuMusicSource->IsPaused());
  EXPECT_FLOAT_EQ(sm->MenuMusicSource->volume, 0);
}

TEST_F(GameMasterTest, PausedMenuMusicGoesOnWhereItWas) {
  AppRun run(Db());
  SoundManager* sm = SoundManager::instance();
  sm->PlayMenuMusic();
  run.Frames(3);
  sm->PauseMenuMusic();
  run.Frames(7);  // faded out and paused
  ASSERT_TRUE(sm->MenuMusicSource->IsPaused());
  const double at = sm->MenuMusicSource->Time();
  // Makes sure the place is far enough from 0 for the 0.05 s tolerance at the end to tell resuming
  // from restarting.
  ASSERT_GT(at, 0.5);
  run.Frames(5);
  EXPECT_DOUBLE_EQ(sm->MenuMusicSource->Time(), at);  // a pause holds the place
  sm->PlayMenuMusic();
  EXPECT_TRUE(sm->MenuMusicSource->IsPlaying());
  EXPECT_NEAR(sm->MenuMusicSource->Time(), at, 0.05);  // not from the beginning
}
