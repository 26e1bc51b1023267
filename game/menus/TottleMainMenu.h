#pragma once
// The toddler main menu: six big picture buttons, each opening the drawing menu on one
// category, and a button to the games hub. A scene component; the buttons are its scene's.
#include "game/menus/MainMenuBase.h"

class TottleMainMenu : public MainMenuBase {
 public:
  engine::Ref<engine::Button> PerroButton;
  engine::Ref<engine::Button> NenaButton;
  engine::Ref<engine::Button> CaballoButton;
  engine::Ref<engine::Button> LetrasButton;
  engine::Ref<engine::Button> NumerosButton;
  engine::Ref<engine::Button> FreeModeButton;

 protected:
  std::vector<Category> Categories() const override {
    return {{&PerroButton, "Animales"}, {&NenaButton, "Bebes"},      {&CaballoButton, "Juguetes"},
            {&LetrasButton, "Letras"},  {&NumerosButton, "Numeros"}, {&FreeModeButton, "FreeMode"}};
  }
};
