// The settings dialog, the parental gate and the rating prompt, built from their templates in
// a small headless scene and pressed through the event system like a finger would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/base/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Links.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/core/StoreLinks.h"
#include "game/dialogs/ParentalControlDialogController.h"
#include "game/dialogs/RatingDialogController.h"
#include "game/dialogs/SettingsDialogController.h"
#include "game/helpers/UIHelper.h"
#include "game/localization/LocalizationManager.h"
#include "game/menus/DrawingGameAppDialog.h"
#include "game/menus/NewAppDialogController.h"
#include "scenes/common/PersistentObjects.h"
#include "scenes/common/SceneKit.h"
#include "scenes/dialogs/DialogTemplates.h"
#include "scenes/menus/MenuScenes.h"
#include "support/TempFiles.h"
#include "support/WorldFixture.h"

using namespace engine;
using Assets::Helpers::UIHelper;

namespace {

// Drives the settings, parental gate, rating and store dialogs in a headless menu scene with a
// fixed time step, then checks their pictures, stored settings, events and whether the scene
// behind them reacts. DialogScene builds that scene and supplies helpers that turn an object into
// a screen point, press it and read back its text or texture. Opened links go to a recording
// function. Dialogs grow in from scale zero, so most tests open one, run about 1.5 seconds and
// only then press. Further tests cover store addresses and the picture files by themselves.
const char* const kLanguages[] = {"es", "en", "fr", "pt", "ar"};
// The address expected when the prompt keeps its own package id; it carries no referrer part.
const char* const kOurPage = "https://play.google.com/store/apps/details?id=com.fernhook.wimbly.book.painting.baby";

// A menu-like scene: the persistent objects, a camera, the root "Canvas" with a play button
// (left of every dialog's panel) and a button that was already off before any dialog came.
class DialogScene : public ::testing::Test {
 protected:
  // Every frame is exactly this long, so the times in the tests turn into frame counts: 1.5
  // seconds is 30 steps.
  static constexpr double kDt = 0.05;

  void SetUp() override {
    Audio::Init(false);
    Platform::SetDataDir(dir.Path());
    Platform::SetLanguageOverride("en");
    SettingsStore::Open(dir / "settings.db");
    Input::Reset();
    LocalizationManager::Reset();
    Links::SetAllowedHosts({});
    Links::SetOpener([this](const std::string& url) {
      opened.push_back(url);
      GameMaster* gm = GameMaster::instance();
      // The rated flag is noted at the moment the link opens, so a test can check the order of the
      // two and not just the final state. A missing GameMaster counts as not rated.
      ratedWhenOpened.push_back(gm && gm->IsAppRated);
      return true;
    });
    // This adds the store's host to the allowed ones, so it has to come after the list is emptied
    // above.
    StoreLinks::Configure();
    scenes::RegisterDialogTemplates();
    world.AddHook(FramePhase::Input, [] { Input::BeginFrame(); });
    world.RegisterScene("Menu", [this] { Build(); });
    world.LoadScene("Menu");
    // Tests use sceneCanvas, play and locked straight after SetUp, so the scene has to be built by
    // the end of this step.
    world.Step(kDt);
  }
  void TearDown() override {
    // The opener holds this fixture's address and the state reset here is shared by the whole
    // process, so nothing may be left for the next test.
    Links::SetOpener(nullptr);
    Links::SetAllowedHosts({});
    Input::Reset();
    LocalizationManager::Reset();
    Platform::SetLanguageOverride("");
    SettingsStore::Close();
  }

  void Build() {
    scenes::BuildPersistentObjects();
    scenes::BuildCameraAndEvents(Color::White());
    BuildScope build;
    sceneCanvas = scenes::BuildCanvas("Canvas");
    play = scenes::AddPictureButton("PlayButton", sceneCanvas->GetTransform(), "ui/play", {-850, -450}, {160, 160},
                                    [this] { ++plays; });
    locked = scenes::AddPictureButton("LockedButton", sceneCanvas->GetTransform(), "ui/home", {850, -450}, {160, 160});
    // A dialog that simply switched every button back on when it closed would enable this one as
    // well, which is how such a mistake shows.
    locked->SetInteractable(false);
  }

  void Run(double seconds) {
    // The small margin keeps rounding in the repeated sums from adding a step: Run(0.1) makes two
    // steps, not three.
    for (double t = 0; t < seconds - 1e-9; t += kDt) world.Step(kDt);
  }
  // Presses and releases a finger-sized point at the centre of the object's box.
  void Tap(GameObject* go) {
    // A failed ASSERT here leaves only Tap, not the test that called it, so the checks after the
    // call still run.
    ASSERT_NE(go, nullptr);
    Vec2 c = RectTransform::Of(go)->WorldRect().Center();
    // The box is in world units, while the input expects screen pixels, so the camera's projection
    // is applied first.
    Vec2 p = renderer.Context().WorldToScreen({c.x, c.y, 0});
    Input::MouseDown(p);
    // Press and release each get a frame of their own, because input is taken once per frame. A
    // dialog closed by the release is gone when Tap returns.
    world.Step(kDt);
    Input::MouseUp(p);
    world.Step(kDt);
  }
  static GameObject* Child(Component* root, const char* name) {
    // A missing root or child gives null, which Tap then reports as a failure.
    Transform* t = root ? root->GetTransform()->Find(name) : nullptr;
    return t ? t->GetGameObject() : nullptr;
  }
  static std::string TextOf(GameObject* go) {
    Text* t = go ? go->GetComponentInChildren<Text>(true) : nullptr;
    return t ? t->text : "";
  }
  static std::shared_ptr<Texture> LookOf(GameObject* go) {
    auto* sr = go ? go->GetComponentInChildren<SpriteRenderer>(true) : nullptr;
    // The texture is returned, not the sprite, because the tests compare it by pointer with what
    // PictureTexture loads for a path. That relies on the renderer handing out the same texture
    // for the same path.
    return sr && sr->sprite ? sr->sprite->texture : nullptr;
  }
  std::shared_ptr<Texture> PictureTexture(const std::string& path) {
    auto sprite = renderer.LoadSprite(path);
    return sprite ? sprite->texture : nullptr;
  }
  // Minus one marks a missing button, so it can't be mistaken for a hidden one at scale 0.
  static float ScaleOf(const Ref<Button>& b) { return b ? b->GetTransform()->LocalScale().x : -1; }

  ParentalControlDialogController* OpenGate(bool ignoreOtherCanvas = false, Transform* parent = nullptr) {
    auto* gate = ParentalControlDialogController::Create(parent);
    if (!gate) return nullptr;
    // The flag and both subscriptions are in place before ShowDialog, so the gate opens with them
    // already in force.
    gate->IgnoreOtherCanvas = ignoreOtherCanvas;
    gate->OnParentalControlValidated.Subscribe([this](auto*, const EventArgs&) { ++validated; });
    gate->OnParentalControlClosed.Subscribe([this](auto*, const EventArgs&) { ++closed; });
    gate->ShowDialog();
    return gate;
  }
  struct Question {
    int a = 0, b = 0;
    int Sum() const { return a + b; }
  };
  static Question QuestionOf(ParentalControlDialogController* gate) {
    Question q;
    std::string text = TextOf(gate->QuestionText.Get());
    // The expected 2 counts the numbers read; the text after them does not add to it.
    EXPECT_EQ(std::sscanf(text.c_str(), "%d + %d =", &q.a, &q.b), 2) << text;
    // sscanf would accept a missing equals sign or extra text at the end, so the whole line is
    // rebuilt from the numbers and compared.
    EXPECT_EQ(text, std::to_string(q.a) + " + " + std::to_string(q.b) + " =");
    return q;
  }
  // An answer button showing a wrong number.
  static GameObject* WrongOption(ParentalControlDialogController* gate) {
    int sum = QuestionOf(gate).Sum();
    for (const char* name : {"Option0", "Option1", "Option2"})
      if (GameObject* o = Child(gate, name); o && TextOf(o) != std::to_string(sum)) return o;
    return nullptr;
  }
  // The answer button showing this number, found by its text as a grown-up would.
  static GameObject* OptionShowing(ParentalControlDialogController* gate, int number) {
    for (const char* name : {"Option0", "Option1", "Option2"})
      if (GameObject* o = Child(gate, name); TextOf(o) == std::to_string(number)) return o;
    // Null means that no button shows the number. The wrong-answer test relies on this to try one
    // distance after another.
    return nullptr;
  }

  // TearDown closes the settings database before this folder is removed, since members are
  // destroyed only after it has run.
  testsupport::TempDir dir;
  Renderer renderer{{.headless = true, .width = 552, .height = 310}};
  World world;
  Canvas* sceneCanvas = nullptr;
  Button* play = nullptr;
  Button* locked = nullptr;
  // These counters run on for the whole test, across every dialog it opens, so a test with several
  // rounds resets them or compares with an earlier value.
  int plays = 0, validated = 0, closed = 0;
  std::vector<std::string> opened;
  // Entry i belongs to the address at opened[i].
  std::vector<bool> ratedWhenOpened;
};

class SettingsDialogTest : public DialogScene {
 protected:
  SettingsDialogController* Open() {
    auto* dialog = SettingsDialogController::Create(sceneCanvas->GetTransform());
    if (!dialog) return nullptr;
    dialog->OnLanguageChanged.Subscribe([this](auto*, const EventArgs&) { ++languageChanges; });
    dialog->ShowDialog();
    // The buttons start at scale 0, so a press before this time could miss them.
    Run(1.5);  // the panel, then the buttons one after another
    return dialog;
  }
  int languageChanges = 0;
};

class ParentalGateTest : public DialogScene {};
class RatingDialogTest : public DialogScene {
 protected:
  RatingDialogController* Open(const std::string* packageId = nullptr) {
    auto* prompt = RatingDialogController::Create(sceneCanvas->GetTransform());
    if (!prompt) return nullptr;
    // A pointer is taken so that an empty id can be told from none given: null keeps the prompt's
    // own id. It is set before ShowDialog, and the tests read the resulting url afterwards.
    if (packageId) prompt->PackageId = *packageId;
    prompt->ShowDialog();
    Run(1.5);
    return prompt;
  }
};

}  // namespace

// ---- Settings dialog ------------------------------------------------------------------------

TEST(SettingsDialogLanguages, CycleWrapsAndUnknownCodesGoToEnglish) {
  // Starting from en the cycle runs es, pt, fr, ar and back to en. Codes are compared exactly, so
  // the upper-case EN counts as unknown and goes to en instead of es.
  const std::pair<const char*, const char*> cases[] = {
      {"en", "es"}, {"es", "pt"}, {"pt", "fr"}, {"fr", "ar"}, {"ar", "en"}, {"de", "en"}, {"", "en"}, {"EN", "en"},
  };
  for (auto [from, to] : cases) EXPECT_EQ(SettingsDialogController::NextLanguage(from), to) << from;
}

TEST_F(SettingsDialogTest, FivePressesOfLanguageComeBackAndEachIsStoredWithItsPictures) {
  GameMaster* gm = GameMaster::instance();
  ASSERT_NE(gm, nullptr);
  ASSERT_EQ(gm->LanguagePrefix, "en");
  auto* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  GameObject* language = Child(dialog, "ButtonLanguage");
  EXPECT_EQ(LookOf(language), PictureTexture("settings/en"));
  EXPECT_EQ(LookOf(Child(dialog, "Dialog")), PictureTexture("settings/dialog_en"));

  // The order of NextLanguage starting from en, so the fifth press ends where the dialog began.
  const char* expected[] = {"es", "pt", "fr", "ar", "en"};
  for (int i = 0; i < 5; ++i) {
    const std::string code = expected[i];
    SCOPED_TRACE(code);
    Tap(language);
    EXPECT_EQ(gm->LanguagePrefix, code);
    EXPECT_EQ(SettingsStore::GetString("LanguagePrefix"), code);  // stored at once, not at close
    EXPECT_EQ(languageChanges, i + 1);
    EXPECT_EQ(LookOf(language), PictureTexture("settings/" + code));
    EXPECT_EQ(LookOf(Child(dialog, "Dialog")), PictureTexture("settings/dialog_" + code));
    // The sound and music pictures depend on both the on/off state and the language, so a language
    // change has to redraw them too.
    EXPECT_EQ(LookOf(Child(dialog, "ButtonSound")), PictureTexture("settings/sound-on_" + code));
    EXPECT_EQ(LookOf(Child(dialog, "ButtonMusic")), PictureTexture("settings/music-on_" + code));
  }
  // The texts were reloaded along the way: Spanish after the first press, English again now.
  EXPECT_EQ(LocalizationManager::instance().TranslateText("Settings"), "Settings");
}

TEST_F(SettingsDialogTest, LanguageChangeReloadsTextsBeforeTellingTheMenu) {
  auto* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  std::string seen;
  // This handler translates while the event is being raised. If the texts were reloaded after the
  // event, it would still see the English word.
  dialog->OnLanguageChanged.Subscribe(
      [&seen](auto*, const EventArgs&) { seen = LocalizationManager::instance().TranslateText("Settings"); });
  Tap(Child(dialog, "ButtonLanguage"));
  EXPECT_EQ(seen, "Ajustes");
}

TEST_F(SettingsDialogTest, HalfVolumeCountsAsOnForEffectsAndMusic) {
  GameMaster* gm = GameMaster::instance();
  SoundManager* sm = SoundManager::instance();
  ASSERT_TRUE(gm && sm);
  // Half is neither of the two values the button sets. It counts as on, so the first press goes to
  // 0 and the second to 1, not back to 0.5.
  gm->SetFXVolume(0.5f);
  gm->SetMusicVolume(0.5f);
  auto* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  GameObject* sound = Child(dialog, "ButtonSound");
  GameObject* music = Child(dialog, "ButtonMusic");
  EXPECT_EQ(LookOf(sound), PictureTexture("settings/sound-on_en"));

  Tap(sound);
  EXPECT_EQ(gm->FXVolume, 0);
  // The default of -1 tells a stored 0 from a setting that was never written.
  EXPECT_EQ(SettingsStore::GetFloat("FXVolume", -1), 0);
  EXPECT_EQ(sm->FXSource->volume, 0);
  EXPECT_EQ(LookOf(sound), PictureTexture("settings/sound-off_en"));
  Tap(sound);
  EXPECT_EQ(gm->FXVolume, 1);
  EXPECT_EQ(SettingsStore::GetFloat("FXVolume", -1), 1);
  EXPECT_EQ(LookOf(sound), PictureTexture("settings/sound-on_en"));

  Tap(music);
  EXPECT_EQ(gm->MusicVolume, 0);
  EXPECT_EQ(SettingsStore::GetFloat("MusicVolume", -1), 0);
  EXPECT_EQ(sm->MusicSource->volume, 0);
  // The game music and the menu music have separate sources, and the one button has to silence
  // both.
  EXPECT_EQ(sm->MenuMusicSource->volume, 0);
  EXPECT_EQ(LookOf(music), PictureTexture("settings/music-off_en"));
  Tap(music);
  EXPECT_EQ(gm->MusicVolume, 1);
  EXPECT_EQ(sm->MenuMusicSource->volume, 1);
  EXPECT_EQ(LookOf(music), PictureTexture("settings/music-on_en"));
}

TEST_F(SettingsDialogTest, OpensPanelFirstThenButtonsOneAfterAnother) {
  auto* dialog = SettingsDialogController::Create(sceneCanvas->GetTransform());
  ASSERT_NE(dialog, nullptr);
  dialog->ShowDialog();
  world.Step(kDt);
  EXPECT_EQ(ScaleOf(dialog->ButtonClose), 0);  // everything starts hidden
  // With the step above this is 0.5 seconds after opening. The next run brings it to 0.8 and the
  // last one to 1.8, when every button has reached full size.
  Run(0.45);
  EXPECT_GT(dialog->Dialog->GetTransform()->LocalScale().x, 0);
  EXPECT_EQ(ScaleOf(dialog->ButtonClose), 0);
  Run(0.3);  // the panel is done: close and language grow, music waits its 0.45 s
  EXPECT_GT(ScaleOf(dialog->ButtonClose), 0);
  EXPECT_EQ(ScaleOf(dialog->ButtonMusic), 0);
  Run(1.0);
  for (auto* b : {&dialog->ButtonClose, &dialog->ButtonLanguage, &dialog->ButtonSound, &dialog->ButtonMusic})
    EXPECT_FLOAT_EQ(ScaleOf(*b), 1);
}

TEST_F(SettingsDialogTest, CloseStopsEveryTweenWithoutCompletingAndRemovesTheDialog) {
  auto* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  GameObject* spinner = CreateGameObject("Spinner");
  bool completed = false;
  // This tween belongs to an object outside the dialog, to show that closing stops every tween and
  // not just the dialog's own.
  Tween move = Tween::Move(spinner->GetTransform(), {100, 0, 0}, 3).OnComplete([&completed] { completed = true; });
  Tap(Child(dialog, "ButtonClose"));
  EXPECT_EQ(world.Find("Settings"), nullptr);
  EXPECT_FALSE(move.IsRunning());
  // Four seconds is longer than the three-second move, so a tween left running would have reached
  // its end and set completed.
  Run(4);
  EXPECT_FALSE(completed);
  EXPECT_LT(spinner->GetTransform()->Position().x, 100);
  EXPECT_TRUE(play->interactable);  // it never made the scene inert
}

// ---- Parental gate --------------------------------------------------------------------------

TEST_F(ParentalGateTest, NumbersStayInRangeAndTheRightAnswerIsEvenlySpread) {
  constexpr int kDialogs = 300;
  int rightAt[3] = {0, 0, 0};
  std::set<std::pair<int, int>> questions;
  for (int n = 0; n < kDialogs; ++n) {
    auto* gate = OpenGate();
    ASSERT_NE(gate, nullptr);
    world.Step(kDt);
    Question q = QuestionOf(gate);
    // Both numbers lie between 5 and 9, which gives 25 possible questions and sums from 10 to 18.
    EXPECT_GE(q.a, 5);
    EXPECT_LE(q.a, 9);
    EXPECT_GE(q.b, 5);
    EXPECT_LE(q.b, 9);
    questions.insert({q.a, q.b});
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) {
      std::string text = TextOf(Child(gate, ("Option" + std::to_string(i)).c_str()));
      shown.push_back(std::stoi(text));
      if (shown.back() == q.Sum()) ++rightAt[i];
    }
    // Sorting puts the right answer in the middle, since one wrong number is lower and the other
    // higher, each by 1 to 4. For 7 + 8 the buttons could show 12, 15 and 19.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown[1], q.Sum());
    EXPECT_GE(q.Sum() - shown[0], 1);
    EXPECT_LE(q.Sum() - shown[0], 4);
    EXPECT_GE(shown[2] - q.Sum(), 1);
    EXPECT_LE(shown[2] - q.Sum(), 4);
    // The gate is removed without an answer, and the step lets it go before the next one opens, so
    // the 300 gates don't pile up.
    Destroy(gate->GetGameObject());
    world.Step(kDt);
  }
  // 100 expected on each button; the bounds are about five standard deviations wide.
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(rightAt[i], 60) << i;
    EXPECT_LT(rightAt[i], 140) << i;
  }
  // With 300 draws from 25 possible pairs nearly all of them should turn up, so more than 15
  // leaves plenty of room for chance.
  EXPECT_GT(questions.size(), 15u);  // seeded afresh, not the same question every time
}

// The requester goes on with its action while the scene is still off (a dialog of its own
// keeps it so with a cover of its own); the gate gives the scene back as it goes, so that no
// requester can leave it dead.
TEST_F(ParentalGateTest, RightAnswerLetsTheRequesterActBeforeTheGateGivesTheSceneBack) {
  auto* gate = OpenGate();
  ASSERT_NE(gate, nullptr);
  Run(1.5);
  EXPECT_FALSE(play->interactable);
  // The play button lies outside the gate's panel, so a press that does nothing shows that the
  // scene was switched off and not merely covered.
  Tap(play->GetGameObject());
  EXPECT_EQ(plays, 0);

  bool offWhileTheRequesterActs = false;
  // The lambda looks at the play button during the event itself, the only moment when the order of
  // the two actions can be seen.
  gate->OnParentalControlValidated.Subscribe(
      [&](ParentalControlDialogController*, const EventArgs&) { offWhileTheRequesterActs = !play->interactable; });
  // The Ref turns false once the gate is destroyed, while the plain pointer must not be used after
  // that.
  Ref<ParentalControlDialogController> ref = gate;
  Tap(OptionShowing(gate, QuestionOf(gate).Sum()));
  EXPECT_EQ(validated, 1);
  EXPECT_EQ(closed, 0);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(offWhileTheRequesterActs);
  Tap(play->GetGameObject());
  EXPECT_EQ(plays, 1);
}

TEST_F(ParentalGateTest, WrongAnswersAndCloseCancelAndGiveTheSceneBack) {
  enum Kind { kHigh, kLow, kClose };
  for (Kind kind : {kHigh, kLow, kClose}) {
    SCOPED_TRACE(kind);
    validated = closed = 0;
    auto* gate = OpenGate();
    ASSERT_NE(gate, nullptr);
    Run(1.5);
    Ref<ParentalControlDialogController> ref = gate;
    int sum = QuestionOf(gate).Sum();
    GameObject* press = nullptr;
    if (kind == kClose) {
      press = Child(gate, "ButtonClose");
    } else {
      // A wrong number is 1 to 4 away from the sum, so each distance is tried until a button shows
      // it. For a sum of 14 the high case looks for 15, 16, 17 and 18.
      for (int d = 1; d <= 4 && !press; ++d) press = OptionShowing(gate, kind == kHigh ? sum + d : sum - d);
    }
    Tap(press);
    // A wrong answer and the close button end the same way: Closed is raised once and Validated
    // not at all.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(validated, 0);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(play->interactable);
    int before = plays;
    Tap(play->GetGameObject());
    EXPECT_EQ(plays, before + 1);
  }
}

TEST_F(ParentalGateTest, IgnoreOtherCanvasLeavesTheSceneButtonsExactlyAsTheyWere) {
  enum Kind { kRight, kWrong, kClose };
  for (Kind kind : {kRight, kWrong, kClose}) {
    SCOPED_TRACE(kind);
    auto* gate = OpenGate(true);
    ASSERT_NE(gate, nullptr);
    Run(1.5);
    EXPECT_TRUE(play->interactable);
    // A button that was off must stay off. Switching the whole scene off and on again would
    // wrongly enable it, even though the play button would look right.
    EXPECT_FALSE(locked->interactable);
    GameObject* press = kind == kClose   ? Child(gate, "ButtonClose")
                        : kind == kRight ? OptionShowing(gate, QuestionOf(gate).Sum())
                                         : WrongOption(gate);
    Tap(press);
    EXPECT_EQ(world.Find("ParentalControl"), nullptr);
    EXPECT_TRUE(play->interactable);
    // Checked again after the gate has gone, because giving the scene back is the step that could
    // have enabled the locked button.
    EXPECT_FALSE(locked->interactable);
  }
}

TEST_F(ParentalGateTest, CloseWhileOptionsGrowStopsEveryTweenAndRemovesTheGate) {
  auto* gate = OpenGate();
  ASSERT_NE(gate, nullptr);
  GameObject* spinner = CreateGameObject("Spinner");
  bool completed = false;
  Tween::Move(spinner->GetTransform(), {100, 0, 0}, 3).OnComplete([&completed] { completed = true; });
  Run(0.75);  // the panel is done; the first option is growing, the last has not started
  EXPECT_GT(ScaleOf(gate->Options[0]), 0);
  EXPECT_LT(ScaleOf(gate->Options[0]), 1);
  EXPECT_EQ(ScaleOf(gate->Options[2]), 0);
  Ref<ParentalControlDialogController> ref = gate;
  // The handler is called directly, because a Tap would run two more frames and the tween count
  // below has to be read at once.
  gate->ButtonClose_Clicked();
  EXPECT_EQ(Tween::RunningCount(), 0u);
  // The gate is removed only with the next step, so this call still reaches a living object and
  // must be ignored by it.
  gate->ButtonClose_Clicked();  // a second press in the same frame is not a second answer
  EXPECT_EQ(closed, 1);
  world.Step(kDt);
  EXPECT_FALSE(ref);
  Run(4);
  EXPECT_FALSE(completed);
}

TEST_F(ParentalGateTest, OpensWhileTheGameIsPausedAndDrawsOnTheTopLayer) {
  // No scaled time passes from here on, so the gate can only grow if its tweens run on real frame
  // time.
  Time::SetTimeScale(0);
  auto* gate = OpenGate();
  ASSERT_NE(gate, nullptr);
  Run(1.5);
  EXPECT_FLOAT_EQ(gate->Dialog->GetTransform()->LocalScale().x, 1);
  EXPECT_FLOAT_EQ(gate->Message->GetTransform()->LocalScale().x, 1);
  for (auto& option : gate->Options) EXPECT_FLOAT_EQ(ScaleOf(option), 1);
  EXPECT_EQ(gate->ModalCanvas->SortingLayerName(), "modal2");
  EXPECT_EQ(gate->ModalCanvas->renderMode, RenderMode::ScreenSpaceCamera);
  // The question and the options draw their text on canvases of their own, and each of these needs
  // the top layer too, or its text could end up beneath the panel.
  std::vector<Canvas*> own{gate->QuestionText->GetComponent<Canvas>()};
  for (auto& option : gate->Options) own.push_back(option->GetGameObject()->GetComponentInChildren<Canvas>(true));
  for (Canvas* c : own) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->SortingLayerName(), "modal2");
  }
  // The adult's note is the language's picture.
  EXPECT_EQ(gate->Message->sprite ? gate->Message->sprite->texture : nullptr,
            PictureTexture("parentalControl/control-parental_en"));
  Time::SetTimeScale(1);
}

// ---- Rating prompt --------------------------------------------------------------------------

TEST_F(RatingDialogTest, NoLeavesItUnratedAndOpensNothing) {
  auto* prompt = Open();
  ASSERT_NE(prompt, nullptr);
  Tap(prompt->ButtonNo->GetGameObject());
  EXPECT_EQ(world.Find("RatingDialog"), nullptr);
  EXPECT_FALSE(GameMaster::instance()->IsAppRated);
  // Either a missing value or one other than True is accepted, since No does not have to write
  // anything.
  EXPECT_NE(SettingsStore::GetString("IsAppRated"), "True");
  EXPECT_TRUE(opened.empty());
}

TEST_F(RatingDialogTest, YesThenWrongAnswerKeepsThePromptForAnotherTry) {
  auto* prompt = Open();
  ASSERT_NE(prompt, nullptr);
  Tap(prompt->ButtonYes->GetGameObject());
  auto* gate = prompt->Gate();
  ASSERT_NE(gate, nullptr);
  // The gate hangs on the scene's canvas beside the prompt and is not a child of it.
  EXPECT_EQ(gate->GetTransform()->Parent(), sceneCanvas->GetTransform());
  Run(1.5);
  EXPECT_FALSE(prompt->ButtonYes->interactable);  // behind the gate, like the rest of the scene
  Tap(WrongOption(gate));
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(GameMaster::instance()->IsAppRated);
  ASSERT_NE(world.Find("RatingDialog"), nullptr);
  // A cancelled gate gives back the prompt's buttons along with the rest of the scene, which is
  // what makes a second try possible.
  EXPECT_TRUE(prompt->ButtonYes->interactable);
  Tap(prompt->ButtonYes->GetGameObject());
  EXPECT_NE(prompt->Gate(), nullptr);  // asked again with a new question
}

TEST_F(RatingDialogTest, YesThroughTheGateMarksRatedThenOpensTheStorePage) {
  auto* prompt = Open();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->url, kOurPage);
  EXPECT_EQ(prompt->Message->sprite ? prompt->Message->sprite->texture : nullptr, PictureTexture("rating/dialog_en"));
  Tap(prompt->ButtonYes->GetGameObject());
  auto* gate = prompt->Gate();
  ASSERT_NE(gate, nullptr);
  Run(1.5);
  Tap(OptionShowing(gate, QuestionOf(gate).Sum()));
  // Stopping here when nothing was opened keeps the two index reads below within the lists.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], kOurPage);
  // The flag was already set when the store page opened, so the rating is recorded before the
  // player leaves the game.
  EXPECT_TRUE(ratedWhenOpened[0]);
  EXPECT_TRUE(GameMaster::instance()->IsAppRated);
  EXPECT_EQ(SettingsStore::GetString("IsAppRated"), "True");
  EXPECT_EQ(world.Find("RatingDialog"), nullptr);
  EXPECT_EQ(world.Find("ParentalControl"), nullptr);
  // Coming back from the store, the scene works again.
  Tap(play->GetGameObject());
  EXPECT_EQ(plays, 1);
}

TEST_F(RatingDialogTest, WithoutAPackageIdItWarnsAndStillMarksRated) {
  testsupport::LogWatch log;
  const std::string none;
  auto* prompt = Open(&none);
  ASSERT_NE(prompt, nullptr);
  // Without a package id there is no address to build, yet the gate still appears and the answer
  // still counts.
  EXPECT_TRUE(prompt->url.empty());
  Tap(prompt->ButtonYes->GetGameObject());
  auto* gate = prompt->Gate();
  ASSERT_NE(gate, nullptr);
  Run(1.5);
  Tap(OptionShowing(gate, QuestionOf(gate).Sum()));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(log.Count("Unable to open URL, invalid OS"), 1);
  EXPECT_TRUE(GameMaster::instance()->IsAppRated);
}

TEST_F(RatingDialogTest, ButtonsGrowOnlyAfterThePictureAndNoAQuarterSecondLater) {
  auto* prompt = RatingDialogController::Create(sceneCanvas->GetTransform());
  ASSERT_NE(prompt, nullptr);
  prompt->ShowDialog();
  // Here the picture is growing and both buttons are hidden. At 0.65 seconds Yes has started and
  // No has not, and by 0.95 No has started as well.
  Run(0.45);
  EXPECT_GT(prompt->Message->GetTransform()->LocalScale().x, 0);
  EXPECT_EQ(ScaleOf(prompt->ButtonYes), 0);
  Run(0.2);
  EXPECT_GT(ScaleOf(prompt->ButtonYes), 0);
  EXPECT_EQ(ScaleOf(prompt->ButtonNo), 0);
  Run(0.3);
  EXPECT_GT(ScaleOf(prompt->ButtonNo), 0);
}

// ---- Store links ----------------------------------------------------------------------------

class StoreLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsStore::Open(dir / "settings.db");
    // A host that is already on the list shows whether Configure adds to it or replaces it.
    Links::SetAllowedHosts({"other.example.com"});
    Links::SetOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    Links::SetOpener(nullptr);
    Links::SetAllowedHosts({});
    SettingsStore::Close();
    // The settings are closed by now, so a StoreHost written by the test is no longer read and the
    // default comes back. Configure also adds that host to the list, which is why the list is
    // emptied once more afterwards.
    StoreLinks::Configure();  // back to the default host for later tests
    Links::SetAllowedHosts({});
  }
  testsupport::TempDir dir;
  std::vector<std::string> opened;
};

TEST_F(StoreLinksTest, DefaultHostIsAllowedBesideTheOthersAndLinksOpen) {
  StoreLinks::Configure();
  auto hosts = Links::AllowedHosts();
  EXPECT_NE(std::find(hosts.begin(), hosts.end(), "other.example.com"), hosts.end());
  EXPECT_NE(std::find(hosts.begin(), hosts.end(), "play.google.com"), hosts.end());
  StoreLinks::Configure();  // twice adds it once
  EXPECT_EQ(Links::AllowedHosts().size(), hosts.size());
  // The second argument becomes the referrer's source. The referrer is itself a small query, so
  // its = and & are written as %3D and %26 to keep it a single parameter of the outer address.
  std::string url = StoreLinks::DetailsUrl("com.fernhook.dabbly", "wimbly");
  EXPECT_EQ(url,
            "https://play.google.com/store/apps/details?id=com.fernhook.dabbly"
            "&referrer=utm_source%3Dwimbly%26utm_medium%3Dbanner");
  EXPECT_TRUE(Links::Open(url));
  EXPECT_EQ(StoreLinks::DetailsUrl("com.fernhook.dabbly"),
            "https://play.google.com/store/apps/details?id=com.fernhook.dabbly");
  // Without a package there is no page to link to, so the source alone gives no address.
  EXPECT_EQ(StoreLinks::DetailsUrl("", "wimbly"), "");
}

TEST_F(StoreLinksTest, TheSettingPicksAKnownStoreHostAndNeverAddsOne) {
  // The host is matched without regard to case, and Host() gives back the lower-case form.
  SettingsStore::SetString("StoreHost", "Play.Google.COM");
  StoreLinks::Configure();
  EXPECT_EQ(StoreLinks::Host(), "play.google.com");
  EXPECT_TRUE(Links::Open(StoreLinks::DetailsUrl("a.b")));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=a.b");

  // Each of these is refused: unknown names, bare addresses, longer names that only begin like the
  // store's, and text with a path, user or port. The default host stays, with one log line for
  // each.
  for (const char* other :
       {"store.example.org", "localhost", "0x7f000001", "127.0.0.1", "play.google.com.evil.example",
        "xn--play-google-com.example", "evil.com/path", "a b", "", "user@host.com", "host.com:8080"}) {
    SCOPED_TRACE(other);
    testsupport::LogWatch log;
    SettingsStore::SetString("StoreHost", other);
    StoreLinks::Configure();
    EXPECT_EQ(StoreLinks::Host(), "play.google.com");
    EXPECT_EQ(log.lines.size(), 1u);
    auto hosts = Links::AllowedHosts();
    // A refused setting must not reach the allowed list either, or links to it could be opened by
    // other code.
    EXPECT_EQ(std::find(hosts.begin(), hosts.end(), std::string(other)), hosts.end());
  }
}

TEST_F(StoreLinksTest, OutsideTextCannotChangeTheAddress) {
  StoreLinks::Configure();
  // The source is encoded twice, once inside the referrer and once as part of the address: a space
  // becomes %20 and then %2520, and & becomes %26 and then %2526. The & before utm_medium is
  // encoded only once, so it still separates the two fields after one decoding.
  EXPECT_EQ(StoreLinks::DetailsUrl("a&b=c#x", "x y&z"),
            "https://play.google.com/store/apps/details?id=a%26b%3Dc%23x"
            "&referrer=utm_source%3Dx%2520y%2526z%26utm_medium%3Dbanner");
}

// ---- Pictures -------------------------------------------------------------------------------

TEST(DialogPicturesTest, EveryPictureWithWordsExistsInAllFiveLanguages) {
  namespace fs = std::filesystem;
  const fs::path assets = Platform::AssetsDir();
  const char* localized[] = {"settings/dialog",   "settings/sound-on",  "settings/sound-off",
                             "settings/music-on", "settings/music-off", "parentalControl/control-parental",
                             "rating/dialog"};
  auto read = [](const fs::path& p) { return Platform::ReadFile(p.string()).value_or(""); };
  for (const char* path : localized) {
    std::set<std::string> variants;
    for (const char* code : kLanguages) {
      std::string resource = std::string(path) + "_" + code;
      SCOPED_TRACE(resource);
      // The file itself is looked for on disk, so a picture found by some other route could not
      // hide a missing translation.
      ASSERT_TRUE(fs::is_regular_file(assets / (resource + ".png")));
      auto picture = Resources::LoadPicture(resource);
      ASSERT_NE(picture, nullptr);
      EXPECT_GT(picture->Width(), 100);
      // The set holds the files' bytes, so two languages sharing one picture count as a single
      // entry.
      variants.insert(read(assets / (resource + ".png")));
    }
    // The plain path is the English fallback.
    EXPECT_EQ(read(assets / (std::string(path) + ".png")), read(assets / (std::string(path) + "_en.png"))) << path;
    // Some words happen to agree between languages (Spanish and Portuguese "Música"), but the
    // panels and the notes say different things in each.
    if (std::string(path) == "settings/dialog" || std::string(path) == "rating/dialog" ||
        std::string(path) == "parentalControl/control-parental") {
      // Five entries mean that no two languages share the same file.
      EXPECT_EQ(variants.size(), 5u) << path;
    }
  }
  for (const char* code : kLanguages) {
    std::string resource = std::string("settings/") + code;
    EXPECT_NE(Resources::LoadPicture(resource), nullptr) << resource;
  }
  for (const char* svg : {"close", "yes", "no", "gate_panel", "option_bubble"})
    EXPECT_NE(Resources::LoadPicture(std::string("ui/dialogs/") + svg, 100, 100), nullptr) << svg;
}

TEST_F(DialogScene, EveryDialogOpenedByAPressGrowsInFromNothing) {
  scenes::RegisterMenuTemplates();
  Transform* ui = sceneCanvas->GetTransform();
  // Each opens its dialog under the scene's canvas and hands back the part that grows first.
  auto fromTemplate = [ui](const char* path) -> StoreOfferDialog* {
    GameObject* go = Instantiate(LoadTemplate(path), ui->Position(), 0, ui);
    return go ? go->GetComponent<StoreOfferDialog>() : nullptr;
  };
  struct Case {
    const char* name;
    // Gives back the dialog's root, which is destroyed at the end of the round, and the part whose
    // scale is watched.
    std::function<std::pair<GameObject*, Transform*>()> open;
  } cases[] = {
      {"settings",
       [ui] {
         auto* d = SettingsDialogController::Create(ui);
         d->ShowDialog();
         return std::pair{d->GetGameObject(), d->Dialog->GetTransform()};
       }},
      {"parental gate",
       [this] {
         auto* d = OpenGate();
         return std::pair{d->GetGameObject(), d->Dialog->GetTransform()};
       }},
      {"parental gate message",
       [this] {
         auto* d = OpenGate();
         return std::pair{d->GetGameObject(), d->Message->GetTransform()};
       }},
      {"rating",
       [ui] {
         auto* d = RatingDialogController::Create(ui);
         d->ShowDialog();
         return std::pair{d->GetGameObject(), d->Message->GetTransform()};
       }},
      {"new app",
       [&] {
         auto* d = fromTemplate(NewAppDialogController::kTemplatePath);
         d->ShowDialog();
         return std::pair{d->GetGameObject(), d->Dialog->GetTransform()};
       }},
      {"coloring app",
       [&] {
         auto* d = fromTemplate(DrawingGameAppDialog::kTemplatePath);
         d->ShowDialog();
         return std::pair{d->GetGameObject(), d->Dialog->GetTransform()};
       }},
  };
  const Case* current = nullptr;
  // Both references clear themselves when the dialog is destroyed, so the render hook records
  // nothing between rounds.
  Ref<GameObject> dialog;
  Ref<Transform> panel;
  // The dialog is made inside a button press, in the middle of a frame, which is where a panel
  // could be drawn at full size once before its tween begins.
  Button* opener = scenes::AddPictureButton("Opener", ui, "ui/play", {0, -450}, {160, 160}, [&] {
    auto [go, part] = current->open();
    dialog = go;
    panel = part;
  });
  std::vector<float> drawn;  // the part's scale as each frame is drawn
  // Sampling in the render phase catches the scale as it is drawn, after the frame's other work
  // has had its chance to change it.
  world.AddHook(FramePhase::Render, [&] {
    if (panel) drawn.push_back(panel->LocalScale().x);
  });
  world.Step(kDt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    current = &c;
    drawn.clear();
    Tap(opener->GetGameObject());
    Run(0.1);
    // The release frame gives the first sample and the two steps of Run(0.1) give two more, enough
    // for the reads of drawn[2] below.
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], 0);  // the frame it was made in
    EXPECT_GT(drawn[2], 0);  // growing ...
    EXPECT_LT(drawn[2], 0.9f);
    Run(1.0);
    EXPECT_FLOAT_EQ(panel->LocalScale().x, 1);  // ... to full size
    Tween::StopAll();
    Destroy(dialog.Get());
    // The gate switched the scene's buttons off and was destroyed without an answer, so they are
    // switched on again here; otherwise the opener would not react in the next round.
    UIHelper::EnableButtonsInAllCanvas();
    // The destroyed dialog is really gone after this step, so the next round starts with an empty
    // panel reference.
    world.Step(kDt);
  }
}
