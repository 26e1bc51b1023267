// The screen cadence: which screens bring nothing, the rating prompt or an interstitial, from
// the stored count and the remote numbers, in a small headless scene with the real templates.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/base/Platform.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "game/core/AnalyticsWrapperAndroid.h"
#include "game/core/GameMaster.h"
#include "game/dialogs/RatingDialogController.h"
#include "game/monetisation/AdsManager.h"
#include "game/monetisation/ScreensManager.h"
#include "game/puzzle/PuzzleGameManager.h"
#include "scenes/colors/ColorsScenes.h"
#include "scenes/common/PersistentObjects.h"
#include "scenes/common/SceneKit.h"
#include "scenes/dialogs/DialogTemplates.h"
#include "scenes/puzzle/PuzzleScenes.h"
#include "services/ConfigFile.h"
#include "support/AdsFixture.h"
#include "support/TempFiles.h"

using namespace engine;

namespace {

// Runs the real scene builders in a headless world, with fakes for the remote numbers and the
// analytics. The settings store is opened before the scene is built, and one step is run before a
// test counts its first screen. TearDown clears the two service instances and closes the store
// while the world still exists, as the members are destroyed after it.
class CadenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio::Init(false);
    Platform::SetDataDir(dir.Path());
    SettingsStore::Open(dir / "settings.db");
    testsupport::InstallFakeServices(values, recorded);
    scenes::RegisterDialogTemplates();
    world.RegisterScene("Game", [this] {
      scenes::BuildPersistentObjects();
      scenes::BuildCameraAndEvents(Color::White());
      if (withCanvas) {
        BuildScope build;
        scenes::BuildCanvas("Canvas");
      }
    });
    world.LoadScene("Game");
    world.Step(0.05);
  }
  void TearDown() override {
    FirebaseManager::SetInstance(nullptr);
    AnalyticsManager::SetInstance(nullptr);
    SettingsStore::Close();
  }

  // One screen: '.' nothing, 'R' rating prompt, 'I' interstitial, 'B' banner.
  char Screen(bool bannerEnabled = false) {
    // A banner left from the screen before would be read as this screen's answer, so it is hidden
    // first.
    AdsManager::HideBanner();
    // Only lines logged from here on count, which separates this screen's decision from earlier
    // ones in the same log.
    int from = static_cast<int>(log.lines.size());
    ScreensManager::instance()->NewScreenDisplayed(bannerEnabled);
    world.Step(0.05);
    char c = '.';
    if (log.Find("ScreensManager.ShowRatingDialog", from) >= 0) c = 'R';
    // Two outcomes on one screen give '?', which no expected string contains, so a prompt together
    // with an ad always fails the test.
    if (log.Find("ScreensManager.ShowAds", from) >= 0) c = c == '.' ? 'I' : '?';
    if (AdsManager::IsBannerVisible()) c = c == '.' ? 'B' : '?';
    return c;
  }
  std::string Screens(int count, bool bannerEnabled = false) {
    std::string out;
    for (int i = 0; i < count; ++i) out += Screen(bannerEnabled);
    return out;
  }
  static int PromptsUnder(Canvas* canvas) {
    int n = 0;
    for (Transform* t : canvas->GetTransform()->Children())
      n += t->GetGameObject()->GetComponent<RatingDialogController>() != nullptr;
    return n;
  }

  // Members are destroyed in reverse order, so the folder declared first outlives the log, the
  // renderer, the run and the world that may still use it.
  testsupport::TempDir dir;
  testsupport::LogLines log;
  Renderer renderer{{.headless = true, .width = 320, .height = 180}};
  app::RunContext run;  // a fresh run's ads; it ends after the world
  World world;
  bool withCanvas = true;
  testsupport::RemoteValues* values = nullptr;
  testsupport::RecordedAnalytics* recorded = nullptr;
};

struct CadenceCase {
  const char* name;
  int64_t free, rating, interstitial;
  bool rated, adsDisabled, banner;
  // One letter per screen, with screen n at index n - 1.
  const char* expected;  // screens 1..20
};

class CadenceTable : public CadenceTest, public ::testing::WithParamInterface<CadenceCase> {};

TEST_P(CadenceTable, ScreensOneToTwenty) {
  const CadenceCase& c = GetParam();
  values->screensFree = c.free;
  values->ratingFrequence = c.rating;
  values->interstitialFrequence = c.interstitial;
  values->adsDisabled = c.adsDisabled;
  // The numbers and flags are set after the scene is up but before the first screen, so they apply
  // to all twenty.
  GameMaster::instance()->IsAppRated = c.rated;
  EXPECT_EQ(Screens(20, c.banner), c.expected);
  EXPECT_EQ(GameMaster::instance()->ScreenCount(), 20);
}

// With 2 free screens, a prompt every 5 and an interstitial every 2, screen 2 is still free and
// stays empty, 4 shows an ad, 5 the prompt, and 10, a multiple of both, only the prompt. Once
// rated, 10 falls to the ad. A zero frequency turns its kind off, while -5 and -2 give the same
// rhythm as 5 and 2. Banners fill the screens past the free ones that have neither, and the remote
// switch removes banners and interstitials but not prompts.
INSTANTIATE_TEST_SUITE_P(
    Rhythm, CadenceTable,
    ::testing::Values(
        //                                                    1   5    10   15   20
        CadenceCase{"DefaultsUnrated", 2, 5, 2, false, false, false, "...IRI.I.R.I.IRI.I.R"},
        CadenceCase{"DefaultsRated", 2, 5, 2, true, false, false, "...I.I.I.I.I.I.I.I.I"},
        CadenceCase{"NoFreeScreens", 0, 5, 2, false, false, false, ".I.IRI.I.R.I.IRI.I.R"},
        CadenceCase{"FirstScreenPrompt", 0, 1, 2, false, false, false, "RRRRRRRRRRRRRRRRRRRR"},
        CadenceCase{"NoRatingFrequency", 2, 0, 2, false, false, false, "...I.I.I.I.I.I.I.I.I"},
        CadenceCase{"NoInterstitialFrequency", 2, 5, 0, false, false, false, "....R....R....R....R"},
        CadenceCase{"BothFrequenciesZero", 0, 0, 0, false, false, false, "...................."},
        CadenceCase{"RemoteAdsSwitch", 2, 5, 2, false, true, true, "....R....R....R....R"},
        CadenceCase{"BannerBetweenSlots", 2, 5, 2, false, false, true, "..BIRIBIBRBIBIRIBIBR"},
        CadenceCase{"NegativeFrequencies", 2, -5, -2, false, false, false, "...IRI.I.R.I.IRI.I.R"}),
    [](const ::testing::TestParamInfo<CadenceCase>& info) { return std::string(info.param.name); });

TEST_F(CadenceTest, CountsEveryScreenAndReportsItBeforeDeciding) {
  EXPECT_EQ(Screens(5), "...IR");
  EXPECT_EQ(recorded->screens, (std::vector<int>{1, 2, 3, 4, 5}));
  int count = log.Find("Screens Count: 5");
  ASSERT_GE(count, 0);
  // Find returns a line's index, so comparing two results compares the order in which they were
  // logged.
  EXPECT_LT(count, log.Find("ScreensManager.ShowRatingDialog"));
  // Screen 4's decision line comes after its count line, and ads only past the free screens.
  EXPECT_LT(log.Find("Screens Count: 4"), log.Find("ScreensManager.ShowAds"));
}

TEST_F(CadenceTest, SlotsFollowTheCountSinceInstallationNotThisRun) {
  // The next screen is the 10th, a prompt slot, and the 11th is empty. A count starting afresh
  // would give ".." instead.
  GameMaster::instance()->SetScreenCount(9);  // as a previous run left it
  EXPECT_EQ(Screens(2), "R.");
  EXPECT_EQ(GameMaster::instance()->ScreenCount(), 11);
  // The largest stored count stays there rather than wrapping negative.
  GameMaster::instance()->SetScreenCount(INT_MAX);
  Screen();
  EXPECT_EQ(GameMaster::instance()->ScreenCount(), INT_MAX);
  // The same for the count of interstitials seen.
  GameMaster::instance()->SetAdsCounter(INT_MAX - 1);
  // The first view raises the counter to INT_MAX and the second leaves it there, so both log the
  // same number.
  AnalyticsWrapperAndroid sender;
  sender.LogAdView();
  sender.LogAdView();
  EXPECT_EQ(GameMaster::instance()->AdsCounter(), INT_MAX);
  EXPECT_EQ(log.Count("LogAdView AdsCount:ads_count_2147483647"), 2);
}

TEST_F(CadenceTest, RatingPromptOpensOnTheFirstCanvasOnceRatedNever) {
  Canvas* canvas = nullptr;
  // Keeps the first root canvas met and ignores later ones, since that is where the prompt is
  // expected.
  for (Canvas* c : Canvas::All())
    if (c->IsRootCanvas()) canvas = canvas ? canvas : c;
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(Screens(5), "...IR");
  EXPECT_EQ(PromptsUnder(canvas), 1);
  GameMaster::instance()->MarkAppAsRated(true);
  EXPECT_EQ(Screens(5), "I.I.I");  // screens 6..10: the 10th falls through to the interstitial
  // Still the one prompt from screen 5: rating the app adds none at screen 10.
  EXPECT_EQ(PromptsUnder(canvas), 1);
}

TEST_F(CadenceTest, NoCanvasOrNoTemplateShowsNoPromptButCountsTheScreen) {
  // Screen 5 still reads as 'R' because that letter comes from the log line of the attempt, not
  // from a prompt on the canvas. The missing template costs one message, and the screen is counted
  // all the same.
  ScreensManager::instance()->RatingTemplatePath = "prefab/Missing";
  EXPECT_EQ(Screens(5), "...IR");
  EXPECT_EQ(log.Count("no rating prompt at prefab/Missing"), 1);
  EXPECT_EQ(GameMaster::instance()->ScreenCount(), 5);
}

TEST_F(CadenceTest, ADuplicateDestroysItselfAndTheFirstSurvivesSceneChanges) {
  ScreensManager* first = ScreensManager::instance();
  {
    BuildScope build;
    CreateGameObject("ScreensManager")->AddComponent<ScreensManager>();
  }
  // Loading the scene runs its builder again, persistent objects included, on top of the duplicate
  // made by hand above.
  world.LoadScene("Game");
  world.Step(0.05);
  world.Step(0.05);
  EXPECT_EQ(ScreensManager::instance(), first);
  int live = 0;
  for (auto& go : world.Objects()) live += go->GetComponent<ScreensManager>() != nullptr;
  EXPECT_EQ(live, 1);
  EXPECT_EQ(Screens(3), "...");  // still counting after the scene change
}

// The games count their screens: one per visit of the colors game, one per puzzle board.
TEST_F(CadenceTest, OneScreenPerColorsVisitAndPerPuzzleBoard) {
  // So many free screens keep ads from interrupting the games, leaving just the counts to check.
  values->screensFree = 1000;  // counting only
  scenes::RegisterColorsScenes(world);
  scenes::RegisterPuzzleScenes(world);
  auto visit = [this](const char* scene, double seconds) {
    world.LoadScene(scene);
    // Steps of 0.05 s, so 3 seconds is about 60 frames.
    for (double t = 0; t < seconds; t += 0.05) world.Step(0.05);
  };
  visit("ColorsGame", 3);
  EXPECT_EQ(recorded->screens, (std::vector<int>{1}));
  // Leaving for the plain scene adds no screen, and makes the next load of the colors game a new
  // visit.
  visit("Game", 0.2);
  visit("ColorsGame", 3);
  EXPECT_EQ(recorded->screens, (std::vector<int>{1, 2}));
  visit("Puzzle", 1);
  EXPECT_EQ(recorded->screens, (std::vector<int>{1, 2, 3}));
  ASSERT_NE(PuzzleGameManager::instance(), nullptr);
  // The next board appears without a scene change, yet has to count as a screen of its own.
  PuzzleGameManager::instance()->ContinueToNextPuzzle();
  for (int i = 0; i < 60; ++i) world.Step(0.05);
  EXPECT_EQ(recorded->screens, (std::vector<int>{1, 2, 3, 4}));
}

// A family, a school or a kiosk turns ads off in the config file (--no-ads sets the same key).
TEST_F(CadenceTest, ShowAdsSettingDecidesGameWithAds) {
  // Surrounding spaces and letter case do not matter, and an unrecognised word such as "maybe"
  // turns ads off just as "no" does.
  const std::pair<const char*, bool> cases[] = {{"", true},         {"True", true}, {"False", false},
                                                {" false ", false}, {"no", false},  {"maybe", false}};
  for (auto [value, withAds] : cases) {
    services::ConfigFile::Set("ShowAds", value);
    GameMaster::instance()->LoadSettings();
    EXPECT_EQ(GameMaster::instance()->GameWithAds, withAds) << "ShowAds = '" << value << "'";
  }
  // The setting is process-wide and would otherwise reach the tests that run after this one.
  services::ConfigFile::Clear();
}

}  // namespace
