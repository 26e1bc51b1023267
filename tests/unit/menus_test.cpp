// The main menus, the cross-promotion and the intro, built from their real scenes and
// templates in a small headless world and pressed through the event system like a finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Platform.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Links.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/FirebaseManager.h"
#include "game/core/GameConfiguration.h"
#include "game/core/GameMaster.h"
#include "game/core/StoreLinks.h"
#include "game/dialogs/ParentalControlDialogController.h"
#include "game/dialogs/SettingsDialogController.h"
#include "game/draw/DrawingGameManager.h"
#include "game/draw/DrawingMenuController.h"
#include "game/intro/FernhookController.h"
#include "game/intro/IntroCloudMovement.h"
#include "game/localization/LocalizationManager.h"
#include "game/menus/MainMenuBase.h"
#include "game/menus/MoreGamesButtonController.h"
#include "game/menus/MoreGamesModal.h"
#include "game/menus/TottleMainMenu.h"
#include "scenes/common/PersistentObjects.h"
#include "scenes/common/SceneKit.h"
#include "scenes/dialogs/DialogTemplates.h"
#include "scenes/menus/KioskGate.h"
#include "scenes/menus/MenuScenes.h"
#include "support/TempFiles.h"

using namespace engine;

namespace {

// The menu scenes as the app registers them, except the drawing menu: a stub that only
// counts its loads, so a press's hand-over can be read without building the gallery.
class MenuWorld : public ::testing::Test {
 protected:
  // Length of one simulated frame in seconds. The waits in these tests are counted in such frames,
  // so changing it shifts every timing check that steps the fixture's world.
  static constexpr double kDt = 0.05;

  // Much of what is set here is static state that outlives a test, so it is given a known value
  // before the scenes are registered. The category and return names are cleared so that a later
  // match can only come from a press.
  void SetUp() override {
    Audio::Init(false);
    Platform::SetDataDir(dir.Path());
    Platform::SetLanguageOverride("en");
    SettingsStore::Open(dir / "settings.db");
    // The fixed values these cases are written for (the new-app offer shown).
    FirebaseManager::SetInstance(std::make_unique<FirebaseWrapperIOS>());
    Input::Reset();
    LocalizationManager::Reset();
    Links::SetAllowedHosts({});
    // Addresses are recorded instead of opened, and the true tells the caller that opening worked.
    // The lambda holds this fixture's pointer, so TearDown has to replace it before the fixture is
    // gone.
    Links::SetOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    StoreLinks::Configure();
    MainMenuBase::StartWithLoadingImage = false;
    DrawingMenuController::CategoryName.clear();
    DrawingGameManager::SceneReturnName.clear();
    scenes::RegisterDialogTemplates();
    scenes::RegisterMenuScenes(world);
    world.RegisterScene("DrawingMenu", [this] {
      ++drawingMenuLoads;
      scenes::BuildCameraAndEvents(Color::White());
    });
    // Input needs its frame begun on every step; stepping the world is what moves a press on to
    // the next frame.
    world.AddHook(FramePhase::Input, [] { Input::BeginFrame(); });
  }
  void TearDown() override {
    FirebaseManager::SetInstance(nullptr);
    Links::SetOpener(nullptr);
    Links::SetAllowedHosts({});
    Input::Reset();
    LocalizationManager::Reset();
    Platform::SetLanguageOverride("");
    SettingsStore::Close();
    MainMenuBase::StartWithLoadingImage = false;
  }

  void Load(const std::string& scene) {
    world.LoadScene(scene);
    world.Step(kDt);  // starts: listeners, the curtain, the badge
  }
  // Runs whole frames, rounding a part frame up. The small margin absorbs the rounding error of
  // adding 0.05 repeatedly: Run(0.2) makes four steps, not a fifth because the sum came out a hair
  // below 0.2.
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kDt) world.Step(kDt);
  }
  // Takes the middle of the element's world rectangle through the camera to screen pixels, the
  // units the input calls expect. The scene must be loaded first, since both the rectangle and the
  // camera come from it.
  Vec2 ScreenPointOf(GameObject* go) {
    Vec2 c = RectTransform::Of(go)->WorldRect().Center();
    return renderer.Context().WorldToScreen({c.x, c.y, 0});
  }
  // Press and release fall into separate frames, as with a real finger. A scene change caused by
  // the release is done when this returns, but the new scene has not had a frame yet. If the name
  // is not found, the ASSERT leaves only this helper and the calling test goes on.
  void Tap(const std::string& name) {
    GameObject* go = GameObject::Find(name);
    ASSERT_NE(go, nullptr) << name;
    Vec2 p = ScreenPointOf(go);
    Input::MouseDown(p);
    world.Step(kDt);
    Input::MouseUp(p);
    world.Step(kDt);
  }
  // Gives null both for a missing object and for one without a Button, so callers can ask while a
  // scene is being replaced.
  static Button* ButtonNamed(const std::string& name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->GetComponent<Button>() : nullptr;
  }
  // No object or no text gives an empty string, so a comparison fails with a message instead of
  // crashing.
  static std::string TextOf(GameObject* go) {
    Text* t = go ? go->GetComponentInChildren<Text>(true) : nullptr;
    return t ? t->text : "";
  }

  testsupport::TempDir dir;
  Renderer renderer{{.headless = true, .width = 552, .height = 310}};
  // Declared after the folder and the renderer, so it is destroyed before both of them.
  World world;
  int drawingMenuLoads = 0;
  std::vector<std::string> opened;
};

// ---- main menus ---------------------------------------------------------------------------

struct CategoryCase {
  const char* scene;
  const char* button;
  const char* category;
};

// MenuWorld already derives from ::testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CategoryButtons : public MenuWorld, public ::testing::WithParamInterface<CategoryCase> {};

TEST_P(CategoryButtons, OpenTheDrawingMenuOnTheirCategoryAndComeBackToIt) {
  const CategoryCase& c = GetParam();
  Load(c.scene);
  Tap(c.button);
  // The stub scene counts its builds, so 1 shows that the press led to a single load. The return
  // name is the drawing menu and not c.scene, because leaving a drawing goes back to the gallery.
  EXPECT_EQ(drawingMenuLoads, 1);
  EXPECT_EQ(world.ActiveScene(), "DrawingMenu");
  EXPECT_EQ(DrawingMenuController::CategoryName, c.category);
  EXPECT_EQ(DrawingGameManager::SceneReturnName, "DrawingMenu");
}

// LetrasButton, NumerosButton and FreeModeButton exist in both scenes, so the test name joins
// scene and button to stay unique, as in GameMode_AguaButton. In the first scene several buttons
// show a member of the category rather than its name: PerroButton opens Animales.
INSTANTIATE_TEST_SUITE_P(MenusTable, CategoryButtons,
                         ::testing::Values(CategoryCase{"TottleMainMenu", "PerroButton", "Animales"},
                                           CategoryCase{"TottleMainMenu", "NenaButton", "Bebes"},
                                           CategoryCase{"TottleMainMenu", "CaballoButton", "Juguetes"},
                                           CategoryCase{"TottleMainMenu", "LetrasButton", "Letras"},
                                           CategoryCase{"TottleMainMenu", "NumerosButton", "Numeros"},
                                           CategoryCase{"TottleMainMenu", "FreeModeButton", "FreeMode"},
                                           CategoryCase{"GameMode", "AnimalesButton", "Animales"},
                                           CategoryCase{"GameMode", "AguaButton", "Agua"},
                                           CategoryCase{"GameMode", "TransportesButton", "Transportes"},
                                           CategoryCase{"GameMode", "LetrasButton", "Letras"},
                                           CategoryCase{"GameMode", "NumerosButton", "Numeros"},
                                           CategoryCase{"GameMode", "ComidasButton", "Comidas"},
                                           CategoryCase{"GameMode", "MonstruosButton", "Monstruos"},
                                           CategoryCase{"GameMode", "FreeModeButton", "FreeMode"}),
                         [](const auto& info) { return std::string(info.param.scene) + "_" + info.param.button; });

using MainMenuTest = MenuWorld;

TEST_F(MainMenuTest, ACategoryButtonActsOnceEvenWithTwoFingersInOneFrame) {
  Load("TottleMainMenu");
  Vec2 perro = ScreenPointOf(GameObject::Find("PerroButton"));
  Vec2 nena = ScreenPointOf(GameObject::Find("NenaButton"));
  // What the buttons look like just before the scene goes, at the end of the press's frame.
  bool perroLive = true, nenaLive = false;
  // The flags start at the opposite of what is expected, so a hook that never sees the buttons
  // fails the test. It runs before the scene is replaced; afterwards the lookups may find nothing
  // and the last values stay. It holds locals by reference, so the world must not be stepped once
  // the test body has returned.
  world.AddHook(FramePhase::EndOfFrame, [&] {
    if (Button* b = ButtonNamed("PerroButton")) perroLive = b->interactable;
    if (Button* b = ButtonNamed("NenaButton")) nenaLive = b->interactable;
  });
  // Both fingers go down in one frame and up in another, so two clicks compete in the same frame.
  // Finger 0 is expected to win, which the category Animales shows.
  Input::FingerDown(0, perro);
  Input::FingerDown(1, nena);
  world.Step(kDt);
  Input::FingerUp(0, perro);
  Input::FingerUp(1, nena);
  world.Step(kDt);
  EXPECT_FALSE(perroLive) << "the pressed button is off at once";
  EXPECT_TRUE(nenaLive) << "the second press did not get through";
  EXPECT_EQ(DrawingMenuController::CategoryName, "Animales");
  EXPECT_EQ(drawingMenuLoads, 1);
}

TEST_F(MainMenuTest, TheCurtainRisesOnlyWhenTheMenuIsEnteredThroughIt) {
  MainMenuBase::StartWithLoadingImage = true;  // as the colors game's back button leaves it
  Load("TottleMainMenu");
  GameObject* curtain = GameObject::Find("Courtain");
  ASSERT_NE(curtain, nullptr);
  // The closed height is 1550 / -7, about -221.4. One frame has already run in Load, so the check
  // allows a fifth of the way up: -221.4 + 0.2 * 1771.4 is about 132.9.
  const float open = 1550, closed = open / -7;
  EXPECT_FALSE(MainMenuBase::StartWithLoadingImage) << "the start uses the flag up";
  EXPECT_LT(curtain->GetTransform()->Position().y, closed + 0.2f * (open - closed)) << "starts closed";
  Run(0.4);
  float midway = curtain->GetTransform()->Position().y;
  EXPECT_GT(midway, closed);
  EXPECT_LT(midway, open);
  // With the frame in Load this makes 0.85 seconds, by which time the curtain must stand exactly
  // at its open height.
  Run(0.4);
  EXPECT_FLOAT_EQ(curtain->GetTransform()->Position().y, open);

  // Back from the drawing menu the flag is false: the menu is there at once.
  Load("TottleMainMenu");
  // Loading built the scene anew, so the curtain is looked up again; the earlier pointer belongs
  // to the scene that was left.
  curtain = GameObject::Find("Courtain");
  EXPECT_FLOAT_EQ(curtain->GetTransform()->Position().y, open);
}

TEST_F(MainMenuTest, ALanguageChangeInTheSettingsRefreshesTheMoreGamesTextsAtOnce) {
  Load("TottleMainMenu");
  // The label is fetched once and kept: the later check reads the same object, so the text has to
  // change in place without a reload of the scene.
  GameObject* label = GameObject::Find("MoreGamesButton")->GetTransform()->Find("Label")->GetGameObject();
  EXPECT_EQ(TextOf(label), "More games");
  Tap("SettingsButton");
  Run(1.5);  // the panel and its buttons grow in
  auto* dialog = GameObject::Find("Settings")->GetComponent<SettingsDialogController>();
  ASSERT_NE(dialog, nullptr);
  // The handler is called directly and no frame is stepped before the checks, so prefix and label
  // must both be updated inside this call.
  dialog->ButtonLanguage_Clicked();  // en -> es
  EXPECT_EQ(GameMaster::instance()->LanguagePrefix, "es");
  EXPECT_EQ(TextOf(label), "Más juegos") << "refreshed in the same press, not at the next visit";
}

TEST_F(MainMenuTest, TheGamesHubLeadsToTheFreeCanvasAndBackHome) {
  world.RegisterScene("FreeCanvas", [] { scenes::BuildCameraAndEvents(Color::White()); });
  Load("TottleMainMenu");
  Tap("GameModeButton");
  EXPECT_EQ(world.ActiveScene(), "GameMode");
  // The hub was loaded at the end of the tap's last frame; one more step lets its objects start
  // before the next button is pressed. The same holds for the later steps in this test.
  world.Step(kDt);
  Tap("HomeButton");
  EXPECT_EQ(world.ActiveScene(), "TottleMainMenu");
  world.Step(kDt);
  Tap("GameModeButton");
  world.Step(kDt);
  Tap("FreeCanvasButton");
  EXPECT_EQ(world.ActiveScene(), "FreeCanvas");
}

// ---- cross-promotion ----------------------------------------------------------------------

TEST_F(MainMenuTest, TheBadgeShowsWhileOffersOutnumberWhatWasSeenAndGoesWithOnePress) {
  const int offers = static_cast<int>(scenes::OfferedApps().size());
  // At least three offers keep offers - 2 above 0, so the second case differs from the first. With
  // five offers, stored 0 and 3 show the badge, 5 and 6 do not.
  ASSERT_GE(offers, 3);
  struct Case {
    int stored;
    bool badge;
  };
  for (Case c : {Case{0, true}, Case{offers - 2, true}, Case{offers, false}, Case{offers + 1, false}}) {
    // The count is stored before the scene loads, because the badge is decided while the menu
    // starts. A stored count above the number of offers, as after the list has shrunk, must not
    // show it either.
    SettingsStore::SetInt("MoreGamesCount", c.stored);
    Load("TottleMainMenu");
    auto* more = GameObject::Find("MoreGamesButton")->GetComponent<MoreGamesButtonController>();
    ASSERT_EQ(static_cast<int>(more->ButtonImages.size()), offers);
    EXPECT_EQ(more->Notification->Enabled(), c.badge) << "stored " << c.stored;
  }

  // Two offers are unseen again. The press must store the full count, which is what keeps the
  // badge away on the later visit, and hide the badge without waiting for a reload.
  SettingsStore::SetInt("MoreGamesCount", offers - 2);
  Load("TottleMainMenu");
  Tap("MoreGamesButton");
  EXPECT_EQ(GameMaster::instance()->MoreGamesCount(), offers);
  EXPECT_FALSE(GameObject::Find("Badge")->GetComponent<SpriteRenderer>()->Enabled());
  Load("TottleMainMenu");  // a later visit
  EXPECT_FALSE(GameObject::Find("Badge")->GetComponent<SpriteRenderer>()->Enabled());
}

TEST_F(MainMenuTest, ThePictureCycleHoldsEachOfferFourSecondsAndStartsAgainAfterTheLast) {
  Load("TottleMainMenu");
  auto* more = GameObject::Find("MoreGamesButton")->GetComponent<MoreGamesButtonController>();
  const int n = static_cast<int>(more->ButtonImages.size());
  EXPECT_EQ(more->CurrentPicture(), 0);
  // Counted with the frame in Load, this reaches 3.95 seconds, just short of the change at 4. The
  // 0.3 that follows lands at 4.25, a quarter second into the second picture.
  Run(3.9);
  EXPECT_EQ(more->CurrentPicture(), 0);
  EXPECT_NEAR(more->PictureRenderer->color.a, 0.0f, 0.25f) << "fading out by now";
  Run(0.3);
  EXPECT_EQ(more->CurrentPicture(), 1);
  EXPECT_EQ(more->PictureRenderer->sprite, more->ButtonImages[1]);
  // From 4.25 this goes on to 4n + 0.25 seconds; with three offers that is 12.25, just after the
  // third picture's turn has ended.
  Run(4.0 * (n - 1));
  EXPECT_EQ(more->CurrentPicture(), 0) << "after the last comes the first";
}

// A modal with its slots, fed template lists the way the scene's template data would be.
class MoreGamesModalTest : public MenuWorld {
 protected:
  void SetUp() override {
    // The base SetUp has to run first, as it prepares the world and the static state that loading
    // Blank relies on.
    MenuWorld::SetUp();
    world.RegisterScene("Blank", [] {
      scenes::BuildPersistentObjects();
      scenes::BuildCameraAndEvents(Color::White());
      scenes::BuildCanvas("Canvas");
    });
    Load("Blank");
  }
  static ObjectTemplate Offer(const std::string& id) {
    // The id is captured by value because the template is built later, when the reference passed
    // to Offer may no longer be valid.
    return ObjectTemplate(id, [id](Transform* parent) {
      GameObject* go = CreateGameObject("App_" + id, parent);
      go->AddComponent<MoreGamesModalButton>()->AndroidAppID = id;
      return go;
    });
  }
  // Makes one holder more than asked for and switches off the second, which leaves exactly the
  // wanted number active. For 4 slots the holders stand at x = 0, 100, 200, 300 and 400, and the
  // one at 100 is off. The count must be at least 1, or there is no second holder to switch off.
  MoreGamesModal* Open(int slots, const std::vector<std::string>& ids) {
    BuildScope build;
    GameObject* root = CreateGameObject("MoreGamesModal");
    auto* modal = root->AddComponent<MoreGamesModal>();
    GameObject* holders = CreateGameObject("ButtonHoldersAndroid", root->GetTransform());
    for (int i = 0; i < slots + 1; ++i) {
      GameObject* slot = CreateGameObject("Slot" + std::to_string(i), holders->GetTransform());
      slot->GetTransform()->SetPosition({100.0f * i, 50, 0});
      if (i == 1) slot->SetActive(false);  // an inactive slot is no slot
    }
    modal->ButtonHoldersAndroid = holders;
    for (const std::string& id : ids) modal->ButtonTemplates.push_back({id, Offer(id)});
    return modal;
  }
  // Entries without a button are left out, so the result lists the offers in display order without
  // marking gaps.
  static std::vector<std::string> Shown(MoreGamesModal* modal) {
    std::vector<std::string> ids;
    for (auto& b : modal->Buttons())
      if (b) ids.push_back(b->AppID());
    return ids;
  }
};

TEST_F(MoreGamesModalTest, ThisAppIsNeverOfferedAndTheOthersCloseUpIntoTheSlots) {
  const std::string own = GameConfiguration::AndroidAppID();
  // Seven ids less the own one leave six for four slots: a to d are shown in list order, e and f
  // find no place. The own id stands second, so a modal that merely hid it would leave a gap.
  MoreGamesModal* modal = Open(4, {"a", own, "b", "c", "d", "e", "f"});
  Run(1.0);
  EXPECT_EQ(Shown(modal), (std::vector<std::string>{"a", "b", "c", "d"})) << "4 slots, own app skipped";
  std::vector<float> xs;
  for (auto& b : modal->Buttons()) xs.push_back(b->GetTransform()->Position().x);
  EXPECT_EQ(xs, (std::vector<float>{0, 200, 300, 400})) << "consecutive active slots";
}

TEST_F(MoreGamesModalTest, TheAppListOfTheSceneNeverOffersThisApp) {
  bool listsOwn = false;
  for (const auto& app : scenes::MakerApps()) listsOwn |= app.AndroidAppID == GameConfiguration::AndroidAppID();
  EXPECT_TRUE(listsOwn) << "the shared list names every app of the maker; the modal leaves this one out";
  for (const auto& app : scenes::OfferedApps()) EXPECT_NE(app.AndroidAppID, GameConfiguration::AndroidAppID());
  // The badge test above counts on this lower bound when it stores offers - 2.
  EXPECT_GE(scenes::OfferedApps().size(), 3u);
  EXPECT_LE(scenes::OfferedApps().size(), 5u);
}

// ---- intro and decorative motion ----------------------------------------------------------

TEST_F(MainMenuTest, TheIntroOpensTheMainMenuAfterTheBounceAndTheWholeJingle) {
  int menuLoads = 0;
  // Registers the menu's name a second time, and this counting version has to take the place of
  // the scene from SetUp; otherwise menuLoads would stay at 0.
  world.RegisterScene("TottleMainMenu", [&] { ++menuLoads; });
  testsupport::WriteWav(dir / "jingle.wav", 3.0);
  world.RegisterScene("IntroTest", [&] {
    GameObject* hook = CreateGameObject("Hook");
    hook->GetTransform()->SetLocalScale(0.0f);
    GameObject* go = CreateGameObject("Intro");
    auto* intro = go->AddComponent<FernhookController>();
    intro->Hook = hook->GetTransform();
    intro->Source = go->AddComponent<AudioSource>();
    intro->IntroMusic = AudioClip::LoadFile(dir / "jingle.wav");
    // The jingle starts 1.5 seconds in and lasts 3.0, so the menu is due at 4.5. The checks at the
    // end lie on either side of that moment.
    intro->MusicDelay = 1.5f;
  });
  world.LoadScene("IntroTest");
  auto* source = GameObject::Find("Intro")->GetComponent<AudioSource>();
  // The intro starts in the first frame; times below are from then.
  world.Step(kDt);
  Run(1.4);
  EXPECT_LT(GameObject::Find("Hook")->GetTransform()->LocalScale().x, 1.0f);
  EXPECT_FALSE(source->IsPlaying()) << "the jingle waits for the bounce";
  Run(0.2);
  EXPECT_FLOAT_EQ(GameObject::Find("Hook")->GetTransform()->LocalScale().x, 1.0f);
  EXPECT_TRUE(source->IsPlaying());
  Run(2.85);  // 4.5 s
  EXPECT_EQ(menuLoads, 0);
  Run(0.1);  // 4.6 s
  EXPECT_EQ(menuLoads, 1);
}

struct CloudCase {
  float startX, speed;
  bool wraps;
};

class CloudDrift : public ::testing::TestWithParam<CloudCase> {};

TEST_P(CloudDrift, LeavesOnTheLeftAndComesBackJustOutsideTheRightEdge) {
  const CloudCase& c = GetParam();
  World world;
  CreateGameObject("Main Camera")->AddComponent<Camera>();  // 2208 wide without a renderer
  GameObject* cloud = CreateGameObject("Cloud");
  cloud->GetTransform()->SetPosition({c.startX, 321, 5});
  auto sprite = std::make_shared<Sprite>();
  sprite->rect = {0, 0, 400, 200};
  cloud->AddComponent<SpriteRenderer>()->sprite = sprite;
  cloud->AddComponent<IntroCloudMovement>()->Speed = c.speed;
  // Half the camera's width plus the full sprite width: 1104 + 400 = 1504. A cloud has to pass
  // -1504 before it is put back at +1504.
  const float limit = 2208 / 2 + 400;
  EXPECT_FLOAT_EQ(IntroCloudMovement::WrapDistance(400), limit);
  bool wrapped = false;
  float lastX = c.startX;
  // 200 frames cover each case: the first wraps in frame 53, and the last drifts from 1400 to
  // 2000, well past the right limit, without being moved back.
  for (int frame = 0; frame < 200; ++frame) {
    world.Step(1.0 / 60);
    Vec3 p = cloud->GetTransform()->Position();
    // Drift is at most 3 units a frame here, while a wrap moves the cloud about 3000 to the right,
    // so 100 separates the two clearly.
    if (p.x - lastX > 100) {  // a jump, not a drift
      wrapped = true;
      EXPECT_FLOAT_EQ(p.x, limit) << "re-enters just outside the right edge";
      EXPECT_FLOAT_EQ(p.y, 321) << "keeps its height";
      // The cloud started at z = 5, so this also pins that a wrap resets the depth while the
      // height is kept.
      EXPECT_FLOAT_EQ(p.z, 0);
      break;
    }
    lastX = p.x;
  }
  EXPECT_EQ(wrapped, c.wraps);
}

// At -2 a frame, 52 frames bring the first cloud from -1400 to exactly -1504, which is not yet
// past the limit; the 53rd does it. Names use the index because the minus signs and points of the
// values are not allowed in test names.
INSTANTIATE_TEST_SUITE_P(MenusTable, CloudDrift,
                         ::testing::Values(CloudCase{-1400, -2.0f, true},  // past -L after 53 frames
                                           CloudCase{-1400, 0.0f, false},  // still
                                           CloudCase{1400, 3.0f, false}),  // drifting right never wraps
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// ---- kiosk --------------------------------------------------------------------------------

TEST_F(MoreGamesModalTest, KioskQuitsOnlyOnARightAnswerAtTheGate) {
  int quits = 0;
  scenes::KioskGate kiosk([&] { ++quits; });
  kiosk.RequestQuit();
  ParentalControlDialogController* first = kiosk.OpenGate();
  ASSERT_NE(first, nullptr);
  kiosk.RequestQuit();  // the window's close again, Escape held
  EXPECT_EQ(kiosk.OpenGate(), first) << "one gate at a time";
  Run(1.2);
  first->IncorrectOption_Clicked();
  // The wrong answer is given a frame to take the gate away. After that the old pointer is not
  // used again; the second round asks OpenGate for the new dialog.
  world.Step(kDt);
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(kiosk.OpenGate(), nullptr);
  kiosk.RequestQuit();
  ASSERT_NE(kiosk.OpenGate(), nullptr);
  Run(1.2);
  kiosk.OpenGate()->CorrectOption_Clicked();
  // No frame is stepped after the right answer, so the quit callback has to run within the click
  // itself.
  EXPECT_EQ(quits, 1);
}

}  // namespace
