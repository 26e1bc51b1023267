/*
 * Builds the menu scenes in code and registers them with the world by name. Each builder starts
 * with the persistent objects and the camera, then adds its own pictures and the controller that
 * runs the scene. In the two menus, BuildMenuBase makes the controller first, and the builder then
 * stores buttons and a curtain in its fields. Presses wired here go through weak Ref handles that
 * are tested before the controller is called. The "DrawingMenu" registration wraps the drawing
 * game's builder and adds one handler to what it made.
 */
#include "scenes/menus/MenuScenes.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Font.h"
#include "engine/ui/Text.h"
#include "game/draw/DrawingMenuController.h"
#include "game/intro/ButtonClickEffect.h"
#include "game/intro/FernhookController.h"
#include "game/intro/IntroCloudMovement.h"
#include "game/intro/TestSceneController.h"
#include "game/localization/LocalizationManager.h"
#include "game/menus/DrawingGameAppDialog.h"
#include "game/menus/MainMenuController.h"
#include "game/menus/MoreGamesButtonController.h"
#include "game/menus/TottleMainMenu.h"
#include "scenes/common/PersistentObjects.h"
#include "scenes/common/SceneKit.h"
#include "scenes/draw/DrawScenes.h"

using namespace engine;
using Assets::Scripts::Effects::ButtonClickEffect;

namespace scenes {
namespace {

const Color kInk = Color::FromBytes(43, 45, 66);

// A big picture button with the press effect.
Button* AddBigButton(const std::string& name, Transform* parent, const std::string& picture, Vec2 at, float size,
                     std::function<void()> onClick = {}) {
  // One size serves both sides, so these buttons are square. Callers leave onClick out when the
  // button goes into a menu field, or when its listener needs the button itself and so can only be
  // added afterwards.
  Button* b = AddPictureButton(name, parent, picture, at, {size, size}, std::move(onClick));
  b->GetGameObject()->AddComponent<ButtonClickEffect>();
  return b;
}

// The more-games button: a frame, the cycling app picture, the badge and a label for the
// grown-ups, drawn above the menu on the "Effects" layer.
MoreGamesButtonController* BuildMoreGamesButton(Transform* parent, Vec2 at) {
  RectTransform* box = AddBox("MoreGamesButton", parent, at, {300, 300});
  GameObject* go = box->GetGameObject();
  // The clear image gives the button its 300 by 300 press area without a look of its own; what the
  // player sees are the sprites added below.
  go->AddComponent<Image>()->color = Color::Clear();
  auto* button = go->AddComponent<Button>();
  auto* canvas = go->AddComponent<Canvas>();
  auto* more = go->AddComponent<MoreGamesButtonController>();
  go->AddComponent<ButtonClickEffect>();
  more->Canvas = canvas;
  // The sprites are placed from the button's own position, so this must be read after the box is
  // placed. Sorting orders 0, 1 and 3 put the app picture over the frame and the badge over both,
  // 120 right and 120 up from the centre.
  Vec3 p = go->GetTransform()->Position();
  AddSprite("Frame", go->GetTransform(), Picture("menus/moregames_frame", 300, 300), p, 0, "Effects");
  // Starts without a sprite: the pictures it can show are handed over separately in ButtonImages,
  // one for each offered app.
  more->PictureRenderer = AddSprite("Picture", go->GetTransform(), nullptr, p, 1, "Effects");
  more->Notification =
      AddSprite("Badge", go->GetTransform(), Picture("menus/badge", 100, 100), p + Vec3{120, 120, 0}, 3, "Effects");
  for (const MakerApp& app : OfferedApps()) more->ButtonImages.push_back(Picture(app.Picture, 220, 220));

  // Centred 200 below the button and 90 high, the label starts 155 below the centre, just outside
  // the press area that ends at 150.
  RectTransform* label = AddBox("Label", go->GetTransform(), {0, -200}, {460, 90});
  auto* text = label->GetGameObject()->AddComponent<Text>();
  text->font = Font::DefaultBold();
  text->fontSize = 56;
  text->alignment = TextAnchor::MiddleCenter;
  text->wrapping = false;
  text->color = kInk;
  text->raycastTarget = false;
  // No text is set on the label here; the words come from this localization key.
  label->GetGameObject()->AddComponent<LocalizedText>()->Identifier = "MoreGames";

  // The listener holds a weak handle instead of the raw pointer, so a press that comes after the
  // controller is destroyed does nothing.
  Ref<MoreGamesButtonController> ref = more;
  button->onClick.AddListener([ref] {
    if (ref) ref->Button_Clicked();
  });
  return more;
}

// What both menus carry: the settings button top left and the curtain.
template <class Menu>
Menu* BuildMenuBase(Canvas* canvas) {
  // Menu can be any component with a SceneCanvas field and a Settings_Clicked method. The caller
  // fills in the rest, the curtain included, as both builders do in their last step.
  GameObject* menuObject = CreateGameObject("MainMenu", canvas->GetTransform());
  auto* menu = menuObject->AddComponent<Menu>();
  menu->SceneCanvas = canvas;
  Ref<Menu> ref = menu;
  AddBigButton("SettingsButton", canvas->GetTransform(), "ui/settings", {-970, 490}, 170, [ref] {
    if (ref) ref->Settings_Clicked();
  });
  return menu;
}

}  // namespace

// ---- "Intro" ------------------------------------------------------------------------------

void BuildIntroScene() {
  BuildPersistentObjects();
  BuildCameraAndEvents(Color::FromBytes(165, 216, 255));
  AddCoverBackground(nullptr, "menus/intro_background", {0, 0, 0}, -10, kBledArtHeight);
  struct CloudPlace {
    Vec3 at;
    float scale, speed;
  };
  // Speed falls with scale, from 1.6 at full size to 0.6 at 0.55, so the small clouds seem farther
  // away. Keep the two in step when adding a cloud. All the speeds are negative, so the clouds
  // share one direction.
  const CloudPlace clouds[] = {{{-700, 420, 0}, 1.0f, -1.6f},
                               {{300, 330, 0}, 0.7f, -0.9f},
                               {{900, 480, 0}, 0.85f, -1.25f},
                               {{-200, 520, 0}, 0.55f, -0.6f}};
  // One picture serves all the clouds; the size differences come from each object's scale.
  auto cloud = Picture("menus/cloud", 420, 220);
  for (size_t i = 0; i < std::size(clouds); ++i) {
    SpriteRenderer* sr = AddSprite("Cloud" + std::to_string(i), nullptr, cloud, clouds[i].at, -5);
    // Order -5 keeps the clouds in front of the background at -10.
    sr->GetTransform()->SetLocalScale(clouds[i].scale);
    sr->GetGameObject()->AddComponent<IntroCloudMovement>()->Speed = clouds[i].speed;
  }

  Canvas* canvas = BuildCanvas("Canvas");
  RectTransform* hook = AddBox("Hook", canvas->GetTransform(), {0, 90}, {520, 520});
  hook->GetGameObject()->AddComponent<Image>()->sprite = Picture("menus/fernhook_logo", 520, 520);
  hook->GetTransform()->SetLocalScale(0.0f);  // it bounces in
  // A child of the hook, so the zero scale hides the wordmark too and the bounce brings both in
  // together.
  RectTransform* word = AddBox("Wordmark", hook->GetTransform(), {0, -360}, {1000, 170});
  auto* text = word->GetGameObject()->AddComponent<Text>();
  text->text = "Fernhook";
  text->font = Font::DefaultBold();
  text->fontSize = 130;
  text->alignment = TextAnchor::MiddleCenter;
  text->wrapping = false;
  text->color = Color::FromBytes(43, 138, 62);
  text->raycastTarget = false;
  // Neither the logo nor the wordmark takes presses, which leaves them all to the tap area below.
  hook->GetGameObject()->GetComponent<Image>()->raycastTarget = false;

  // The intro itself is the tap area, over the whole view whatever its shape: transparent,
  // it draws nothing but takes every press.
  GameObject* intro = AddBox("Intro", canvas->GetTransform(), {0, 0}, {3 * 2208, 3 * 1242})->GetGameObject();
  // The box is 6624 by 3726, three times the 2208 by 1242 layout each way, so unusually wide or
  // tall views are still covered.
  intro->AddComponent<Image>()->color = Color::Clear();
  auto* source = intro->AddComponent<AudioSource>();
  auto* controller = intro->AddComponent<FernhookController>();
  controller->Hook = hook->GetTransform();
  controller->Source = source;
  controller->IntroMusic = Resources::Load<AudioClip>("sounds/intro");
  controller->MusicDelay = 1.2f;
}

// ---- "TottleMainMenu" ---------------------------------------------------------------------

void BuildTottleMainMenuScene() {
  BuildPersistentObjects();
  BuildCameraAndEvents(Color::FromBytes(127, 211, 255));
  AddCoverBackground(nullptr, "menus/menu_background", {0, 0, 0}, -10, kBledArtHeight);
  Canvas* canvas = BuildCanvas("Canvas");
  Transform* ui = canvas->GetTransform();
  auto* menu = BuildMenuBase<TottleMainMenu>(canvas);

  // Six big pictures, three by two.
  const float size = 400, x0 = -540, dx = 450, y0 = 170, dy = -470;
  // Columns fall at x -540, -90 and 360 and rows at y 170 and -300, leaving gaps of 50 across and
  // 70 down between the 400-unit pictures. The grid ends at x 560, clear of the column of extra
  // buttons centred on 860.
  menu->PerroButton = AddBigButton("PerroButton", ui, "ui/cat_animales", {x0, y0}, size);
  menu->NenaButton = AddBigButton("NenaButton", ui, "ui/cat_bebes", {x0 + dx, y0}, size);
  menu->CaballoButton = AddBigButton("CaballoButton", ui, "ui/cat_juguetes", {x0 + 2 * dx, y0}, size);
  menu->LetrasButton = AddBigButton("LetrasButton", ui, "ui/cat_letras", {x0, y0 + dy}, size);
  menu->NumerosButton = AddBigButton("NumerosButton", ui, "ui/cat_numeros", {x0 + dx, y0 + dy}, size);
  menu->FreeModeButton = AddBigButton("FreeModeButton", ui, "ui/cat_freemode", {x0 + 2 * dx, y0 + dy}, size);

  Ref<TottleMainMenu> ref = menu;
  // The right-hand column is packed by hand: this button's label reaches down to y 115, the
  // new-app button spans 80 to -120 and the game-mode button starts at -225. Changing one size or
  // position means checking its neighbours.
  menu->MoreGamesButton = BuildMoreGamesButton(ui, {860, 360});
  menu->NewAppButton = AddBigButton("NewAppButton", ui, "menus/newapp_button", {860, -20}, 200, [ref] {
    if (ref) ref->NewApp_Clicked();
  });
  // Made without a click handler because OpenScene wants the pressed button as an argument, and
  // that exists only once this call returns.
  Button* gameMode = AddBigButton("GameModeButton", ui, "menus/gamemode_button", {860, -370}, 290);
  Ref<Button> gameModeRef = gameMode;
  gameMode->onClick.AddListener([ref, gameModeRef] {
    if (ref) ref->OpenScene(gameModeRef.Get(), "GameMode");
  });
  menu->Courtain = BuildCurtain();
}

// ---- "GameMode" ---------------------------------------------------------------------------

void BuildGameModeScene() {
  BuildPersistentObjects();
  BuildCameraAndEvents(Color::FromBytes(255, 214, 232));
  AddCoverBackground(nullptr, "menus/gamemode_background", {0, 0, 0}, -10, kBledArtHeight);
  Canvas* canvas = BuildCanvas("Canvas");
  Transform* ui = canvas->GetTransform();
  auto* menu = BuildMenuBase<MainMenuController>(canvas);

  // Eight categories and the free canvas, three by three.
  const float size = 330, step = 380;
  // Turns an index into a grid place, row by row from the top left: 0 gives (-380, 380), 5 gives
  // (380, 0) and 8 gives (380, -380). The integer division picks the row, so i must stay from 0 to
  // 8 to keep within three rows.
  auto at = [&](int i) { return Vec2{(i % 3 - 1) * step, (1 - i / 3) * step}; };
  menu->AnimalesButton = AddBigButton("AnimalesButton", ui, "ui/cat_animales", at(0), size);
  menu->AguaButton = AddBigButton("AguaButton", ui, "ui/cat_agua", at(1), size);
  menu->TransportesButton = AddBigButton("TransportesButton", ui, "ui/cat_transportes", at(2), size);
  menu->LetrasButton = AddBigButton("LetrasButton", ui, "ui/cat_letras", at(3), size);
  menu->NumerosButton = AddBigButton("NumerosButton", ui, "ui/cat_numeros", at(4), size);
  menu->ComidasButton = AddBigButton("ComidasButton", ui, "ui/cat_comidas", at(5), size);
  menu->MonstruosButton = AddBigButton("MonstruosButton", ui, "ui/cat_monstruos", at(6), size);
  menu->FreeModeButton = AddBigButton("FreeModeButton", ui, "ui/cat_freemode", at(7), size);
  menu->FreeCanvasButton = AddBigButton("FreeCanvasButton", ui, "ui/game_freecanvas", at(8), size);
  // Outside the grid, which ends at x 545; this button's left edge is at 685. The puzzle button
  // sits 370 below it, which leaves a gap of 40.
  menu->ColorsButton = AddBigButton("ColorsButton", ui, "ui/game_colors", {850, 330}, size);

  Ref<MainMenuController> ref = menu;
  // The puzzles, beside the coloring categories: two presses from the main menu.
  Button* puzzle = AddBigButton("PuzzleButton", ui, "ui/game_puzzle", {850, -40}, 330);
  Ref<Button> puzzleRef = puzzle;
  puzzle->onClick.AddListener([ref, puzzleRef] {
    if (ref) ref->OpenScene(puzzleRef.Get(), "PuzzleMenu");
  });
  // Directly under the settings button that BuildMenuBase places at y 490: the centres are 230
  // apart, so the two 170-unit buttons have 60 between them.
  Button* home = AddBigButton("HomeButton", ui, "ui/home", {-970, 260}, 170);
  Ref<Button> homeRef = home;
  home->onClick.AddListener([ref, homeRef] {
    if (ref) ref->OpenScene(homeRef.Get(), "TottleMainMenu");
  });
  menu->Courtain = BuildCurtain();
}

// ---- "TestScene" --------------------------------------------------------------------------

void BuildTestScene() {
  BuildPersistentObjects();
  BuildCameraAndEvents(Color::FromBytes(240, 240, 240));
  const char* pictures[] = {"menus/offers/jigsy", "menus/offers/bubbly", "menus/offers/choochoo"};
  for (int i = 0; i < 3; ++i) {
    // World sprites with box colliders instead of canvas buttons, as this scene builds no canvas.
    // They stand at x -500, 0 and 500, with 200 free between the 300-unit pictures.
    SpriteRenderer* sr =
        AddSprite("Target" + std::to_string(i), nullptr, Picture(pictures[i], 300, 300), {(i - 1) * 500.0f, 0, 0});
    sr->GetGameObject()->AddComponent<BoxCollider2D>();
  }
  CreateGameObject("TestSceneController")->AddComponent<TestSceneController>();
}

// ---- registration -------------------------------------------------------------------------

void RegisterMenuScenes(World& world) {
  RegisterMenuTemplates();
  world.RegisterScene("Intro", BuildIntroScene);
  world.RegisterScene("TottleMainMenu", BuildTottleMainMenuScene);
  world.RegisterScene("GameMode", BuildGameModeScene);
  world.RegisterScene("TestScene", BuildTestScene);
  // The drawing menu as the drawing game builds it, with its coloring-app button opening
  // the cross-promotion's dialog.
  world.RegisterScene("DrawingMenu", [] {
    // Has to run before the lookup, which finds the menu by its object name. Should the object or
    // its controller not be there, the scene stays as built and only the dialog wiring is skipped.
    BuildDrawingMenuScene();
    GameObject* go = GameObject::Find("DrawingMenu");
    auto* menu = go ? go->GetComponent<DrawingMenuController>() : nullptr;
    if (!menu) return;
    Ref<DrawingMenuController> ref = menu;
    // This is an assignment to the controller's handler, not an added listener. The weak handle is
    // tested first because OpenFrom takes the menu by reference and so needs a live one.
    menu->DrawingGameButton_Clicked = [ref] {
      if (ref) DrawingGameAppDialog::OpenFrom(*ref.Get());
    };
  });
}

}  // namespace scenes
