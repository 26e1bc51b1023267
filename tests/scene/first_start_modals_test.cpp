// The first start of the real main menu with an ad location, headless, in a region that asks
// for consent and in one that does not: the ads notice and the consent gate come one after the
// other, never one over the other, and whatever order and answer closes them, the menu answers
// a tap afterwards. Two more rows open a gate over the notice by hand and close them in either
// order: each dialog gives back what it took itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "adsdk/Consent.h"
#include "adsdk/MobileAds.h"
#include "engine/app/AppRunner.h"
#include "engine/base/MainThread.h"
#include "engine/base/Platform.h"
#include "engine/core/World.h"
#include "engine/platform/Links.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/WebRequest.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/FirebaseManager.h"
#include "game/core/StoreLinks.h"
#include "game/dialogs/ParentalControlDialogController.h"
#include "game/draw/DrawingGameManager.h"
#include "game/localization/LocalizationManager.h"
#include "game/menus/MainMenuBase.h"
#include "game/monetisation/AdsManager.h"
#include "game/monetisation/NetworkManager.h"
#include "services/ConfigFile.h"
#include "support/AdsFixture.h"
#include "support/SceneSteps.h"
#include "support/ServicesFixture.h"
#include "support/TempFiles.h"

using namespace engine;

namespace {

enum class Close {
  NoticeOnly,
  GateClosed,
  GateWrong,
  GateRightDecline,
  GateRightAgree,
  ByHandNoticeFirst,
  ByHandGateFirst
};

struct FirstStart {
  const char* name;
  const char* region;
  Close close;
};

class FirstStartModals : public ::testing::TestWithParam<FirstStart> {
 protected:
  void SetUp() override {
    Platform::SetDataDir(dir.Path());
    Platform::SetLanguageOverride("en");
    Platform::SetRegionOverride(GetParam().region);
    SettingsStore::Open(dir / "settings.db");
    FirebaseManager::SetInstance(std::make_unique<FirebaseWrapperIOS>());
    LocalizationManager::Reset();
    MainMenuBase::StartWithLoadingImage = false;
    testsupport::ForgetAdsRun();
    Links::SetAllowedHosts({});
    Links::SetOpener([](const std::string&) { return true; });
    StoreLinks::Configure();
    // The house ads, from this machine.
    house.Http().set_mount_point("/", WIMBLY_ASSETS_DIR "/../ads/house");
    services::ConfigFile::Set("AdServerUrl", house.Url(""));
    services::ConfigFile::Set("ProbeUrl", house.Url("/puzzle_pals.png"));
    options.headless = true;
    options.width = 552, options.height = 310;
    options.scene = "TottleMainMenu";
  }
  void TearDown() override {
    testsupport::ForgetAdsRun();
    FirebaseManager::SetInstance(nullptr);
    Links::SetOpener(nullptr);
    Platform::SetRegionOverride("");
    Platform::SetLanguageOverride("");
    LocalizationManager::Reset();
    SettingsStore::Close();
  }
  static void TapSoon(AppRunner& runner, const std::string& name) {
    char line[160];
    std::snprintf(line, sizeof line, "%.3f tap @%s\n", runner.Elapsed() + 0.05, name.c_str());
    runner.Script().LoadText(line);
  }
  static ParentalControlDialogController* Gate() {
    GameObject* go = GameObject::Find("ParentalControl");
    return go ? go->GetComponent<ParentalControlDialogController>() : nullptr;
  }
  static std::string TextUnder(GameObject* go) {
    Text* t = go ? go->GetComponentInChildren<Text>(true) : nullptr;
    return t ? t->text : "";
  }
  // The answer button with a right (or a wrong) number, read as a grown-up would.
  static std::string Answer(bool right) {
    int a = 0, b = 0;
    std::sscanf(TextUnder(Gate()->QuestionText.Get()).c_str(), "%d + %d =", &a, &b);
    for (const char* name : {"Option0", "Option1", "Option2"}) {
      Transform* t = Gate()->GetTransform()->Find(name);
      if (t && (TextUnder(t->GetGameObject()) == std::to_string(a + b)) == right) return name;
    }
    return "";
  }
  // Waits a little (for the parts to grow in), presses the button as code would (the gate
  // stands over the notice, so no finger reaches the notice's button), and waits for then.
  bool Press(AppRunner& runner, const std::string& name, const std::function<bool()>& then) {
    testsupport::StepUntil(runner, 1.2, [] { return false; });
    GameObject* go = GameObject::Find(name);
    Button* button = go ? go->GetComponent<Button>() : nullptr;
    if (!button) return false;
    button->onClick.Invoke();
    return testsupport::StepUntil(runner, 2, then);
  }
  // Waits a little (for the parts to grow in), taps, and waits for what the tap should bring.
  bool Tap(AppRunner& runner, const std::string& name, const std::function<bool()>& then) {
    testsupport::StepUntil(runner, 1.2, [] { return false; });
    TapSoon(runner, name);
    return testsupport::StepUntil(runner, 2, then);
  }

  testsupport::TempDir dir;
  testsupport::LoopbackServer house;
  app::RunContext run;  // a fresh run: no ads, consent or probe of an earlier case
  AppOptions options;
};

bool Gone(const char* name) { return GameObject::Find(name) == nullptr; }

TEST_P(FirstStartModals, OneAtATimeAndTheMenuAnswersAfterAnyOrder) {
  const FirstStart& c = GetParam();
  const bool consentAsked = adsdk::ConsentInformation::RegionNeedsConsent(c.region);
  AppRunner runner(options);
  testsupport::RegisterAppScenes(runner.GetWorld());
  ASSERT_TRUE(runner.Start());
  int overlaps = 0;  // frames drawn with the notice and a gate or the form at once
  runner.GetWorld().AddHook(FramePhase::Render, [&] {
    overlaps += !Gone("WhyShowAds") && (!Gone("ParentalControl") || !Gone("ConsentForm"));
  });
  ASSERT_TRUE(testsupport::StepUntil(runner, 1, [] { return !Gone("WhyShowAds"); })) << "the ads notice first";
  EXPECT_FALSE(testsupport::StepUntil(runner, 1.5, [] { return !Gone("ParentalControl"); }))
      << "no gate while the notice is open";

  switch (c.close) {
    case Close::ByHandNoticeFirst:
    case Close::ByHandGateFirst: {
      // A gate over the open notice, as an ad tap would bring one.
      ParentalControlDialogController* gate = ParentalControlDialogController::Create(nullptr);
      ASSERT_NE(gate, nullptr);
      gate->ShowDialog();
      overlaps = -1000000;  // this row opens them together on purpose
      const bool noticeFirst = c.close == Close::ByHandNoticeFirst;
      ASSERT_TRUE(Press(runner, noticeFirst ? "ContinueButton" : "ButtonClose",
                        [&] { return Gone(noticeFirst ? "WhyShowAds" : "ParentalControl"); }));
      ASSERT_TRUE(Press(runner, noticeFirst ? "ButtonClose" : "ContinueButton",
                        [&] { return Gone(noticeFirst ? "ParentalControl" : "WhyShowAds"); }));
      break;
    }
    default: {
      ASSERT_TRUE(Tap(runner, "ContinueButton", [] { return Gone("WhyShowAds"); }));
      if (!consentAsked) {
        EXPECT_FALSE(testsupport::StepUntil(runner, 1, [] { return !Gone("ParentalControl"); }));
        break;
      }
      ASSERT_TRUE(testsupport::StepUntil(runner, 1, [] { return Gate() != nullptr; })) << "then the consent gate";
      testsupport::StepUntil(runner, 1.2, [] { return false; });  // the answers grow in
      if (c.close == Close::GateClosed) {
        ASSERT_TRUE(Tap(runner, "ButtonClose", [] { return Gone("ParentalControl"); }));
      } else if (c.close == Close::GateWrong) {
        ASSERT_TRUE(Tap(runner, Answer(false), [] { return Gone("ParentalControl"); }));
      } else {
        ASSERT_TRUE(Tap(runner, Answer(true), [] { return !Gone("ConsentForm"); }));
        const bool agree = c.close == Close::GateRightAgree;
        ASSERT_TRUE(Tap(runner, agree ? "AgreeButton" : "DeclineButton", [] { return Gone("ConsentForm"); }));
        EXPECT_EQ(SettingsStore::GetString("ConsentPersonalisedAds"), agree ? "True" : "False");
      }
      break;
    }
  }
  EXPECT_LE(overlaps, 0) << "a frame showed the notice and the consent step together";
  EXPECT_TRUE(testsupport::StepUntil(
      runner, 0.5, [] { return Gone("WhyShowAds") && Gone("ParentalControl") && Gone("ConsentForm"); }));
  // The menu answers: a category opens the drawing menu.
  ASSERT_TRUE(Tap(runner, "PerroButton", [&] { return runner.GetWorld().ActiveScene() == "DrawingMenu"; }))
      << "the main menu does not answer";
  EXPECT_EQ(runner.Script().ErrorCount(), 0);
  runner.Finish();
}

INSTANTIATE_TEST_SUITE_P(Regions, FirstStartModals,
                         ::testing::Values(FirstStart{"OutsideTheEea", "US", Close::NoticeOnly},
                                           FirstStart{"EeaGateClosed", "DE", Close::GateClosed},
                                           FirstStart{"EeaGateWrong", "DE", Close::GateWrong},
                                           FirstStart{"EeaDeclined", "DE", Close::GateRightDecline},
                                           FirstStart{"EeaAgreed", "DE", Close::GateRightAgree},
                                           FirstStart{"GateOverNoticeNoticeClosedFirst", "US",
                                                      Close::ByHandNoticeFirst},
                                           FirstStart{"GateOverNoticeGateClosedFirst", "US", Close::ByHandGateFirst}),
                         [](const ::testing::TestParamInfo<FirstStart>& info) { return std::string(info.param.name); });

}  // namespace
