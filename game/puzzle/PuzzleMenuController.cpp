/*
 * Drives an endless row of board cards and the ways out of the menu. Start measures the spacing
 * and ties each button to its index, and Update moves cards that drift too far from `center` to
 * the other end of the row. A chosen index travels to the puzzle scene in PuzzleGameManager's
 * static fields, and `leaving_` lets just one exit go ahead.
 */
#include "game/puzzle/PuzzleMenuController.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Ease.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "game/core/FirebaseManager.h"
#include "game/core/SoundManager.h"
#include "game/dialogs/SettingsDialogController.h"
#include "game/helpers/UIHelper.h"
#include "game/monetisation/AdsManager.h"
#include "game/puzzle/PuzzleGameManager.h"

using namespace engine;
using Assets::Helpers::UIHelper;

void PuzzleMenuController::Start() {
  bttnLength = static_cast<int>(bttn.size());
  distReposition.assign(bttnLength, 0);
  // The first two buttons stand for the whole row: at x 0 and 300 they give a spacing of 300,
  // which Update relies on for every card.
  if (bttnLength >= 2 && bttn[0] && bttn[1]) {
    float a = RectTransform::Of(bttn[0]->GetGameObject())->AnchoredPosition().x;
    float b = RectTransform::Of(bttn[1]->GetGameObject())->AnchoredPosition().x;
    bttnDistance = static_cast<int>(std::fabs(b - a));
  }
  if (bttnLength < kBoards)
    Log::Warning("Puzzle menu: " + std::to_string(bttnLength) + " buttons for 13 boards / faltan botones");
  Ref<PuzzleMenuController> self = this;
  // The button's position in `bttn` becomes the board index, so the buttons must stand in the
  // order of the puzzle scene's templates.
  for (int i = 0; i < bttnLength && i < kBoards; ++i) {
    Button* b = bttn[i].Get();
    if (!b) continue;
    Ref<Button> ref = b;
    b->onClick.AddListener([self, i, ref] {
      if (self) self->PlayPuzzle_Clicked(i, ref.Get());
    });
  }
  if (GameObject* c = Courtain.Get()) {
    courtainStartY = c->GetTransform()->Position().y;
    if (PuzzleGameManager::StartWithLoadingImage) {
      c->GetTransform()->SetPosition({0, courtainStartY / -7, 0});
      Tween::Move(c->GetTransform(), {0, courtainStartY, 0}, 0.7).SetEase(Ease::InQuad);
    }
  }
  if (auto* sm = SoundManager::instance()) sm->PlayMenuMusic();
  if (!FirebaseManager::AdsDisabled()) AdsManager::ShowBanner(false);
}

void PuzzleMenuController::Update() {
  RectTransform* mid = center.Get();
  if (!mid) return;
  const float middle = mid->GetTransform()->Position().x;
  // The length of one full turn: 13 cards 300 apart make 3900. A card too far left, with a
  // positive distance, moves right by that much, say from -2000 to 1900, and so keeps its place in
  // the spacing.
  const int ring = bttnLength * bttnDistance;
  for (int i = 0; i < bttnLength; ++i) {
    Button* b = bttn[i].Get();
    if (!b) continue;
    distReposition[i] = middle - b->GetTransform()->Position().x;
    if (distReposition[i] > kWrapDistance || distReposition[i] < -kWrapDistance) {
      RectTransform* rt = RectTransform::Of(b->GetGameObject());
      Vec2 at = rt->AnchoredPosition();
      at.x += distReposition[i] > 0 ? static_cast<float>(ring) : -static_cast<float>(ring);
      rt->SetAnchoredPosition(at);
    }
  }
}

void PuzzleMenuController::PlayPuzzle_Clicked(int puzzleIndex, Button* button) {
  if (leaving_) return;  // one board per visit: a second finger on another card does nothing
  leaving_ = true;
  SoundManager* sm = SoundManager::instance();
  if (sm) sm->PlayTick();
  UIHelper::DisableButton(button);
  // Both statics must be set before the scene loads, because the puzzle manager reads them in its
  // Start. The loading flag makes that scene open with its curtain closed, matching the one that
  // closes here.
  PuzzleGameManager::StartWithLoadingImage = true;
  PuzzleGameManager::PuzzleIndex = puzzleIndex;
  if (sm) sm->PauseMenuMusic();
  GameObject* c = Courtain.Get();
  if (!c) {
    SceneManager::LoadScene("Puzzle");
    return;
  }
  Tween::Move(c->GetTransform(), {0, courtainStartY / -7, 0}, 0.7).SetEase(Ease::OutQuad).OnComplete([] {
    SceneManager::LoadScene("Puzzle");
  });
}

void PuzzleMenuController::Back_Clicked() {
  if (leaving_) return;
  leaving_ = true;
  UIHelper::DisableButton(BackButton.Get());
  if (auto* sm = SoundManager::instance()) sm->PlayTick();
  SceneManager::LoadScene("GameMode");
  // The flag outlives the scene; cleared, it lets the next visit to this menu open without the
  // curtain movement.
  PuzzleGameManager::StartWithLoadingImage = false;
}

void PuzzleMenuController::Settings_Clicked() {
  if (auto* sm = SoundManager::instance()) sm->PlayTick();
  // The previous dialog is removed first, so repeated taps do not stack dialogs.
  if (SettingsDialogController* old = SettingsDialog.Get()) Destroy(old->GetGameObject());
  if (!SettingsTemplate) {
    Log::Error("Puzzle menu: no settings dialog template / sin plantilla de ajustes");
    return;
  }
  // Centred on the screen's middle, not on the scrolled row: the row may stand far off it.
  RectTransform* mid = center.Get();
  // Without a centre the dialog hangs on the panel, and without either it is created at the origin
  // with no parent.
  Transform* parent = mid ? mid->GetTransform() : (panel ? panel->GetTransform() : nullptr);
  GameObject* go = Instantiate(SettingsTemplate, parent ? parent->Position() : Vec3{}, 0, parent);
  auto* dialog = go ? go->GetComponent<SettingsDialogController>() : nullptr;
  if (!dialog) {
    Log::Error("Puzzle menu: the settings dialog could not be created");
    return;
  }
  SettingsDialog = dialog;
  dialog->ShowDialog();
}
