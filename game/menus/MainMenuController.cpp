#include "game/menus/MainMenuController.h"

using namespace engine;

void MainMenuController::CreateListeners() {
  Ref<MainMenuController> self = this;
  if (Button* b = FreeCanvasButton.Get())
    b->onClick.AddListener([self] {
      if (self) self->FreeCanvas_Clicked();
    });
}
