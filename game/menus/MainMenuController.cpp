#include "game/menus/MainMenuController.h"

#include "engine/Ease.h"
#include "engine/Tween.h"
#include "engine/World.h"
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
  bind(AnimalesButton, &MainMenuController::Animales_Clicked);
  bind(AguaButton, &MainMenuController::Agua_Clicked);
  bind(TransportesButton, &MainMenuController::Transportes_Clicked);
  bind(LetrasButton, &MainMenuController::Letras_Clicked);
  bind(NumerosButton, &MainMenuController::Numeros_Clicked);
  bind(ComidasButton, &MainMenuController::Comidas_Clicked);
  bind(MonstruosButton, &MainMenuController::Monstruos_Clicked);
  bind(FreeModeButton, &MainMenuController::FreeMode_Clicked);
  bind(FreeCanvasButton, &MainMenuController::FreeCanvas_Clicked);
  bind(ColorsButton, &MainMenuController::Colors_Clicked);
}

void MainMenuController::Colors_Clicked() {
  if (!BeginLeaving()) return;
  SoundManager* sm = SoundManager::instance();
  if (sm) sm->PlayTick();
  Assets::Helpers::UIHelper::DisableButton(ColorsButton.Get());
  ColorsGameManager::StartWithLoadingImage = true;
  MainMenuBase::StartWithLoadingImage = true;
  if (sm) sm->PauseMenuMusic();
  auto open = [] { SceneManager::LoadScene("ColorsGame"); };
  if (Transform* curtain = Courtain.Get())
    Tween::Move(curtain, {0, courtainStartY / -7, 0}, kCurtainSeconds).SetEase(Ease::OutQuad).OnComplete(open);
  else
    open();
}
