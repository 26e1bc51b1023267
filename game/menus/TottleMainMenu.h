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

  void Perro_Clicked() { ShowMenu(PerroButton.Get(), "Animales"); }
  void Nena_Clicked() { ShowMenu(NenaButton.Get(), "Bebes"); }
  void Caballo_Clicked() { ShowMenu(CaballoButton.Get(), "Juguetes"); }
  void Letras_Clicked() { ShowMenu(LetrasButton.Get(), "Letras"); }
  void Numeros_Clicked() { ShowMenu(NumerosButton.Get(), "Numeros"); }
  void FreeMode_Clicked() { ShowMenu(FreeModeButton.Get(), "FreeMode"); }

 protected:
  void CreateListeners() override;
};
