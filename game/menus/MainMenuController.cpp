/*
 * Adds the hub's own two exits to the shared menu. MainMenuBase::Start wires the category buttons
 * and then calls CreateListeners here for the other two. The free canvas opens at once, the colors
 * game after the curtain has closed.
 */
#include "game/menus/MainMenuController.h"

#include "engine/core/Ease.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "game/colors/ColorsGameManager.h"
#include "game/core/SoundManager.h"
#include "game/helpers/UIHelper.h"

using namespace engine;

void MainMenuController::CreateListeners() {
  Ref<MainMenuController> self = this;
  auto bind = [&](const Ref<Button>& button, void (MainMenuController::*handler)()) {
    if (Button* b = button.Get())
      b->onClick.AddListener([self, handler] {
        if (MainMenuController* m = self.Get()) (m->*handler)();
      });
  };
  bind(FreeCanvasButton, &MainMenuController::FreeCanvas_Clicked);
  bind(ColorsButton, &MainMenuController::Colors_Clicked);
}

void MainMenuController::Colors_Clicked() {
  // Taken before the curtain moves, so the other exits stay shut during the 0.7 seconds until the
  // scene loads.
  if (!BeginLeaving()) return;
  SoundManager* sm = SoundManager::instance();
  if (sm) sm->PlayTick();
  Assets::Helpers::UIHelper::DisableButton(ColorsButton.Get());
  ColorsGameManager::StartWithLoadingImage = true;
  MainMenuBase::StartWithLoadingImage = true;
  if (sm) sm->PauseMenuMusic();
  auto open = [] { SceneManager::LoadScene("ColorsGame"); };
  // The reverse of the move in MainMenuBase::Start: with a start height of 14 the curtain goes
  // down to -2, and the scene loads only when that move completes.
  if (Transform* curtain = Courtain.Get())
    Tween::Move(curtain, {0, courtainStartY / -7, 0}, kCurtainSeconds).SetEase(Ease::OutQuad).OnComplete(open);
  else
    open();
}
