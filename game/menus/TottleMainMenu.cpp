/*
 * Connects the six category buttons to their click handlers.
 */
#include "game/menus/TottleMainMenu.h"

using namespace engine;

void TottleMainMenu::CreateListeners() {
  Ref<TottleMainMenu> self = this;
  auto bind = [&](const Ref<Button>& button, void (TottleMainMenu::*handler)()) {
    // A button not set in the scene is skipped, and each listener checks its Ref, so a press after
    // the menu is destroyed does nothing.
    if (Button* b = button.Get())
      b->onClick.AddListener([self, handler] {
        if (TottleMainMenu* m = self.Get()) (m->*handler)();
      });
  };
  bind(PerroButton, &TottleMainMenu::Perro_Clicked);
  bind(NenaButton, &TottleMainMenu::Nena_Clicked);
  bind(CaballoButton, &TottleMainMenu::Caballo_Clicked);
  bind(LetrasButton, &TottleMainMenu::Letras_Clicked);
  bind(NumerosButton, &TottleMainMenu::Numeros_Clicked);
  bind(FreeModeButton, &TottleMainMenu::FreeMode_Clicked);
}
