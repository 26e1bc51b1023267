#include "game/menus/MainMenuController.h"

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
}
