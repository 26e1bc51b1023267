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

  void Animales_Clicked() { ShowMenu(AnimalesButton.Get(), "Animales"); }
  void Agua_Clicked() { ShowMenu(AguaButton.Get(), "Agua"); }
  void Transportes_Clicked() { ShowMenu(TransportesButton.Get(), "Transportes"); }
  void Letras_Clicked() { ShowMenu(LetrasButton.Get(), "Letras"); }
  void Numeros_Clicked() { ShowMenu(NumerosButton.Get(), "Numeros"); }
  void Comidas_Clicked() { ShowMenu(ComidasButton.Get(), "Comidas"); }
  void Monstruos_Clicked() { ShowMenu(MonstruosButton.Get(), "Monstruos"); }
  void FreeMode_Clicked() { ShowMenu(FreeModeButton.Get(), "FreeMode"); }
  void FreeCanvas_Clicked() { OpenScene(FreeCanvasButton.Get(), "FreeCanvas"); }
  // Opens the colors game behind the closing curtain; the way back raises the menu's.
  void Colors_Clicked();

 protected:
  void CreateListeners() override;
};
