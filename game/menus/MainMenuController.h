#pragma once
// The games hub's menu: eight category buttons opening the drawing menu, entries to the
// free canvas and the colors game, and a way home. A scene component; the buttons are its scene's.
#include "game/menus/MainMenuBase.h"

class MainMenuController : public MainMenuBase {
 public:
  engine::Ref<engine::Button> AnimalesButton;
  engine::Ref<engine::Button> AguaButton;
  engine::Ref<engine::Button> TransportesButton;
  engine::Ref<engine::Button> LetrasButton;
  engine::Ref<engine::Button> NumerosButton;
  engine::Ref<engine::Button> ComidasButton;
  engine::Ref<engine::Button> MonstruosButton;
  engine::Ref<engine::Button> FreeModeButton;
  engine::Ref<engine::Button> FreeCanvasButton;
  engine::Ref<engine::Button> ColorsButton;

  void FreeCanvas_Clicked() { OpenScene(FreeCanvasButton.Get(), "FreeCanvas"); }
  // Opens the colors game behind the closing curtain; the way back raises the menu's.
  void Colors_Clicked();

 protected:
  std::vector<Category> Categories() const override {
    return {{&AnimalesButton, "Animales"},   {&AguaButton, "Agua"},        {&TransportesButton, "Transportes"},
            {&LetrasButton, "Letras"},       {&NumerosButton, "Numeros"},  {&ComidasButton, "Comidas"},
            {&MonstruosButton, "Monstruos"}, {&FreeModeButton, "FreeMode"}};
  }
  void CreateListeners() override;
};
