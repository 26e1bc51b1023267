/*
 * Builds the puzzle game's two scenes out of one board catalog. The catalog is read and filtered
 * once, on the first call to PuzzleBoards, and both scene builders walk that same list in the same
 * order: one turns each entry into a template for the game manager, the other into a card on a
 * wrapping row. The templates are closures with their own copies of the data, so they do not
 * depend on the caller's strings and entries staying alive. Clicks and drags reach the manager and
 * the menu controller through weak handles that are tested before use.
 */
#include "scenes/puzzle/PuzzleScenes.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/ScrollRect.h"
#include "game/dialogs/SettingsDialogController.h"
#include "game/intro/ButtonClickEffect.h"
#include "game/puzzle/Baloon.h"
#include "game/puzzle/BaloonCelebration.h"
#include "game/puzzle/PieceArt.h"
#include "game/puzzle/PuzzleGameManager.h"
#include "game/puzzle/PuzzleMenuController.h"
#include "scenes/common/PersistentObjects.h"
#include "scenes/common/SceneKit.h"

using namespace engine;
using Assets::Scripts::Effects::ButtonClickEffect;

namespace scenes {
namespace {

std::vector<PuzzleBoardEntry> LoadBoards() {
  std::vector<PuzzleBoardEntry> out;
  auto text = Resources::LoadText("puzzle/boards.json");
  auto json = text ? ParseJson(*text, "puzzle/boards.json") : std::nullopt;
  // Text that is missing, text that does not parse and a catalog without a Boards array all end
  // here, and the caller gets an empty list.
  if (!json || !json->contains("Boards") || !(*json)["Boards"].is_array()) {
    Log::Error("Puzzle boards: puzzle/boards.json missing or broken / catalogo de puzzles ausente");
    return out;
  }
  for (const auto& b : (*json)["Boards"]) {
    PuzzleBoardEntry board;
    board.Name = b.value("Name", "");
    board.SoundsPath = b.value("SoundsPath", "puzzle/[]/sounds");
    board.Background = b.value("Background", "");
    board.LightSilhouettes = b.value("Silhouettes", "dark") == "light";
    if (b.contains("Pieces") && b["Pieces"].is_array())
      for (const auto& p : b["Pieces"]) {
        PuzzlePieceEntry piece;
        piece.Name = p.value("Name", "");
        piece.Glyph = p.value("Glyph", "");
        piece.AudioFile = p.value("AudioFile", "");
        piece.X = p.value("X", 0.0f);
        piece.Y = p.value("Y", 0.0f);
        // A piece lacking a name or a glyph is left out without a log line, while an empty
        // AudioFile is let through.
        if (piece.Name.empty() || piece.Glyph.empty()) continue;
        board.Pieces.push_back(piece);
      }
    // This test comes after the piece filter, so a board whose pieces were all dropped goes too.
    // The menu relies on that when it takes a board's front piece for the card.
    if (board.Name.empty() || board.Pieces.empty()) {
      Log::Warning("Puzzle boards: a board without name or pieces skipped / tablero omitido");
      continue;
    }
    out.push_back(std::move(board));
  }
  return out;
}

// A short golden burst where a piece lands.
ObjectTemplate SparkleTemplate() {
  return ObjectTemplate("Sparkle", [](Transform* parent) {
    GameObject* go = CreateGameObject("Sparkle", parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->loop = false;
    ps->duration = 1;
    ps->startLifetime = {0.5f, 0.9f};
    ps->startSpeed = {250, 650};
    ps->startSize = {18, 44};
    ps->startColor = {Color::FromBytes(255, 214, 10), Color::White()};
    ps->gravityModifier = 0.25f;
    ps->simulationSpace = ParticleSpace::World;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0, 46}};
    ps->shape.type = ParticleShapeType::Circle;
    ps->shape.radius = 60;
    ps->sizeOverLifetime.enabled = true;
    ps->colorOverLifetime.enabled = true;
    ps->SetSortingLayerName("Effects");
    return go;
  });
}

ObjectTemplate BalloonTemplate(const std::string& color) {
  return ObjectTemplate("Baloon_" + color, [color](Transform* parent) {
    GameObject* go = CreateGameObject("Baloon", parent);
    auto* sr = go->AddComponent<SpriteRenderer>();
    // Big enough for a small finger, small enough that 200 in flight stay cheap to draw.
    sr->sprite = Picture("puzzle/balloon_" + color, 170, 255);
    sr->SetSortingLayerName("Effects");
    sr->SetSortingOrder(10);
    // The knot and string are not the balloon: the box covers the round part.
    auto* box = go->AddComponent<BoxCollider2D>();
    // With the offset of 27 the box reaches from -64.5 to 118.5 in height, so on a 255-high
    // picture centred on the object the lowest 63 units do not react.
    box->size = {153, 183};
    box->offset = {0, 27};
    auto* body = go->AddComponent<Rigidbody2D>();
    body->bodyType = RigidbodyType2D::Kinematic;
    go->AddComponent<Baloon>();
    return go;
  });
}

Button* AddPressButton(const std::string& name, Transform* parent, const std::string& picture, Vec2 at, float size,
                       std::function<void()> onClick) {
  Button* b = AddPictureButton(name, parent, picture, at, {size, size}, std::move(onClick));
  b->GetGameObject()->AddComponent<ButtonClickEffect>();
  return b;
}

}  // namespace

float PuzzleRingFirstX(float viewWidth, float spacing, float card) {
  if (spacing <= 0) return 0;
  const float half = viewWidth / 2;
  // Card centres lie at one phase modulo the spacing; both edges sit the same distance u past
  // a centre when 2u = viewWidth (mod spacing). Of the two phases that do so, take the one that
  // puts the edges nearer the middle of their cards.
  const float r = std::fmod(viewWidth, spacing);
  // For a view of 2208, spacing 440 and card 400, r is 8, so u is 4 or 224. The first lies 4 from
  // its nearest centre and the second 216, so 4 stays.
  float u = r / 2;
  const float other = u + spacing / 2;
  if (std::min(other, spacing - other) < std::min(u, spacing - u)) u = other;
  // With the same numbers the phase is 1100, the card cut by the right edge. A whole card needs
  // its centre at -904 or more, and stepping left from 1100 by floor(2004 / 440) = 4 spacings
  // gives -660; the card at -1100 is the one the left edge cuts.
  const float phase = half - u;  // a card centre
  // The leftmost card that shows whole.
  return phase - spacing * std::floor((phase - (-half + card / 2)) / spacing);
}

const std::vector<PuzzleBoardEntry>& PuzzleBoards() {
  // The list is kept for the rest of the run, so the returned reference stays valid; an empty list
  // from a failed load is kept as well and not tried again.
  static const std::vector<PuzzleBoardEntry> boards = LoadBoards();
  return boards;
}

ObjectTemplate PuzzleBoardTemplate(const PuzzleBoardEntry& board) {
  return ObjectTemplate("Puzzle_" + board.Name, [board](Transform* parent) {
    GameObject* root = CreateGameObject("Puzzle_" + board.Name, parent);
    auto* puzzle = root->AddComponent<Puzzle>();
    puzzle->PuzzleName = board.Name;
    puzzle->SoundsPath = board.SoundsPath;
    puzzle->BackgroundSound = Resources::Load<AudioClip>("sounds/gamemusic");
    Transform* t = root->GetTransform();
    Vec3 origin = t->Position();
    // Sorting orders stack the board from back to front: background -20, silhouettes -10, tray -5,
    // pieces 0.
    AddCoverBackground(t, board.Background, origin, -20, kBledArtHeight);
    SpriteRenderer* tray =
        AddSprite("PiecesTray", t, Picture("puzzle/tray", 460, 460), origin + Vec3{kTrayX, kTrayY, 0}, -5);
    tray->GetGameObject()->AddComponent<BoxCollider2D>()->size = {kTraySize, kTraySize};
    puzzle->PiecesTray = tray->GetGameObject();
    ObjectTemplate sparkle = SparkleTemplate();
    for (const PuzzlePieceEntry& p : board.Pieces) {
      Vec3 place = origin + Vec3{p.X, p.Y, 0};
      SpriteRenderer* silhouette =
          AddSprite(p.Name + "Silhouette", t, PieceArt::SilhouetteSprite(p.Glyph, kPieceSize, board.LightSilhouettes),
                    place, -10);
      // All pieces start stacked at the tray's centre, not at their places; the silhouette made
      // just before becomes the piece's target.
      SpriteRenderer* sr = AddSprite(p.Name + "Piece", t, PieceArt::StickerSprite(p.Glyph, kPieceSize),
                                     origin + Vec3{kTrayX, kTrayY, 0}, 0);
      // The touch area is the whole picture, white edge included.
      Rect local = sr->LocalRect();
      auto* box = sr->GetGameObject()->AddComponent<BoxCollider2D>();
      // Small pictures still get at least 200 units to touch each way: a 150 by 280 picture has a
      // 200 by 280 box.
      box->size = {std::max(local.width, 200.0f), std::max(local.height, 200.0f)};
      auto* piece = sr->GetGameObject()->AddComponent<Piece>();
      piece->target = silhouette->GetGameObject();
      piece->AudioFile = p.AudioFile;
      piece->PiecesTrayScale = 0.8f;
      piece->sparkleTemplate = sparkle;
      // At zero scale the piece cannot be seen until other code grows it.
      piece->GetTransform()->SetLocalScale(0.0f);
      puzzle->Pieces.push_back(piece);
    }
    return root;
  });
}

void BuildPuzzleScene() {
  BuildPersistentObjects();
  BuildCameraAndEvents(Color::FromBytes(191, 232, 255));
  GameObject* spawn = CreateGameObject("PuzzleSpawnPoint");

  GameObject* celebrationObject = CreateGameObject("BaloonCelebration");
  RectTransform* area = RectTransform::Of(celebrationObject);
  area->SetSize({2000, 10});
  // On a view 1242 units high the bottom edge is at -621, so this strip lies below the screen.
  celebrationObject->GetTransform()->SetPosition({0, -820, 0});
  auto* celebration = celebrationObject->AddComponent<BaloonCelebration>();
  for (const char* color : {"red", "yellow", "blue", "green"})
    celebration->BaloonTemplates.push_back(BalloonTemplate(color));

  // Order 20 on the Effects layer puts the buttons above the balloons, which use order 10 on the
  // same layer.
  Canvas* canvas = BuildCanvas("Canvas", "Effects", 20);
  Transform* ui = canvas->GetTransform();
  GameObject* managerObject = CreateGameObject("PuzzleGameManager");
  auto* manager = managerObject->AddComponent<PuzzleGameManager>();
  // The click handlers hold this weak handle rather than the pointer, so a click after the manager
  // is destroyed does nothing.
  Ref<PuzzleGameManager> ref = manager;
  Button* back = AddPressButton("BackButton", ui, "ui/back", {-970, 490}, 170, [ref] {
    if (ref) ref->BackButton_Clicked();
  });
  Button* next = AddPressButton("NextButton", ui, "ui/next", {990, -510}, 200, [ref] {
    if (ref) ref->NextButton_Clicked();
  });
  manager->Celebration = celebration;
  manager->BackButton = back->GetGameObject();
  manager->NextButton = next->GetGameObject();
  manager->puzzleSpawnPoint = spawn;
  for (const PuzzleBoardEntry& board : PuzzleBoards()) manager->puzzlesTemplates.push_back(PuzzleBoardTemplate(board));
  manager->Courtain = BuildCurtain()->GetGameObject();
}

void BuildPuzzleMenuScene() {
  BuildPersistentObjects();
  BuildCameraAndEvents(Color::FromBytes(255, 236, 179));
  AddCoverBackground(nullptr, "menus/menu_background", {0, 0, 0}, -10, kBledArtHeight);
  Canvas* canvas = BuildCanvas("Canvas");
  Transform* ui = canvas->GetTransform();

  // The row scrolls under the finger anywhere on the screen; the buttons wrap round.
  RectTransform* viewport = AddBox("Scroll", ui, {0, -40}, {2208 * 3, 700});
  // The clear image draws nothing but gives the viewport a surface the pointer can hit, so a drag
  // may also start between the cards.
  viewport->GetGameObject()->AddComponent<Image>()->color = Color::Clear();
  RectTransform* panel = AddBox("Panel", viewport->GetTransform(), {0, 0}, {10, 10});
  auto* scroll = viewport->GetGameObject()->AddComponent<ScrollRect>();
  scroll->content = panel;
  scroll->vertical = false;
  // A ring has no end to stop at, so the content must move without limits or spring-back.
  scroll->movementType = MovementType::Unrestricted;

  GameObject* menuObject = CreateGameObject("PuzzleMenu");
  auto* menu = menuObject->AddComponent<PuzzleMenuController>();
  menu->panel = panel;
  menu->center = AddBox("Center", ui, {0, -40}, {10, 10});
  constexpr float kSpacing = 440, kCard = 400;
  const auto& boards = PuzzleBoards();
  // A card cut by each edge of the screen shows the row goes on; the first board whole at the
  // left, the last ones wrapped round before it.
  Camera* cam = Camera::Main();
  const float first = PuzzleRingFirstX(cam ? cam->VisibleWorldRect().width : 2208, kSpacing, kCard);
  const float ring = static_cast<float>(boards.size()) * kSpacing;
  for (size_t i = 0; i < boards.size(); ++i) {
    float x = first + static_cast<float>(i) * kSpacing;
    // Cards from half a ring onward move one full ring to the left. With ten boards and a first
    // card at -660 the ring is 4400 wide: the seventh card stays at 1980 and the eighth goes from
    // 2420 to -1980.
    if (x >= ring / 2) x -= ring;
    Button* b = AddPictureButton("PuzzleBoard" + std::to_string(i + 1), panel->GetTransform(), "puzzle/card", {x, 0},
                                 {kCard, kCard});
    b->GetGameObject()->AddComponent<ButtonClickEffect>();
    Transform* bt = b->GetTransform();
    RectTransform* scene = AddBox("Scene", bt, {0, 30}, {340, 191});
    auto* sceneImage = scene->GetGameObject()->AddComponent<Image>();
    // The card shows the board's 16:9 middle, without the bleed.
    if (auto art = Picture(boards[i].Background, 340, static_cast<int>(340 * kBledArtHeight / 2208 + 0.5f))) {
      auto middle = std::make_shared<Sprite>(*art);  // loaded sprites are shared
      // Half of the surplus height comes off the top and half off the bottom. What stays is about
      // 340 * 1242 / 2208 = 191 high, which fits the 340 by 191 box without stretching.
      float bleed = middle->rect.height * (1 - 1242 / kBledArtHeight) / 2;
      middle->rect.y += bleed;
      middle->rect.height -= 2 * bleed;
      sceneImage->sprite = std::move(middle);
    }
    // Neither picture on the card catches the pointer, so a press there is left to the card's
    // button.
    sceneImage->raycastTarget = false;
    RectTransform* star = AddBox("Picture", bt, {0, -40}, {230, 230});
    auto* starImage = star->GetGameObject()->AddComponent<Image>();
    starImage->sprite = PieceArt::StickerSprite(boards[i].Pieces.front().Glyph, 230);
    starImage->preserveAspect = true;
    starImage->raycastTarget = false;
    // Position i in bttn is board i, because each board adds exactly one button in list order.
    menu->bttn.push_back(b);
  }
  Ref<PuzzleMenuController> ref = menu;
  scroll->onBeginDrag.Subscribe(
      [ref](ScrollRect*, const EventArgs&) {
        if (ref) ref->StartDrag();
      },
      menu);
  scroll->onEndDrag.Subscribe(
      [ref](ScrollRect*, const EventArgs&) {
        if (ref) ref->EndDrag();
      },
      menu);
  menu->BackButton = AddPressButton("BackButton", ui, "ui/back", {-970, 490}, 170, [ref] {
    if (ref) ref->Back_Clicked();
  });
  AddPressButton("SettingsButton", ui, "ui/settings", {970, 490}, 170, [ref] {
    if (ref) ref->Settings_Clicked();
  });
  menu->SettingsTemplate = SettingsDialogController::LoadComponent();
  menu->Courtain = BuildCurtain()->GetGameObject();
}

void RegisterPuzzleScenes(World& world) {
  world.RegisterScene("Puzzle", BuildPuzzleScene);
  world.RegisterScene("PuzzleMenu", BuildPuzzleMenuScene);
}

}  // namespace scenes
