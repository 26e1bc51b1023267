#pragma once
// What the two main menus share: the menu music, the curtain that rises when the menu is
// entered through it, the settings, new-app and more-games buttons, and opening the drawing
// menu on a category. A scene component; its fields are objects of its own scene.
#include <string>
#include <utility>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Component.h"
#include "engine/Transform.h"

class MoreGamesButtonController;
class SettingsDialogController;

class MainMenuBase : public engine::Behaviour {
 public:
  // Set before loading a main menu that should open behind a rising curtain; the menu's
  // start clears it.
  static inline bool StartWithLoadingImage = false;

  engine::Ref<engine::Button> NewAppButton;
  engine::Ref<engine::Canvas> SceneCanvas;  // dialogs opened by the menu go under it
  engine::Ref<MoreGamesButtonController> MoreGamesButton;
  engine::Ref<engine::Transform> Courtain;
  float courtainStartY = 0;

  static constexpr double kCurtainSeconds = 0.7;

  void Settings_Clicked();
  void NewApp_Clicked();
  void SettingsDialog_OnLanguageChanged(SettingsDialogController* sender);
  // Tick, the button acts once, and the scene opens (the games hub, the free canvas, home).
  void OpenScene(engine::Button* button, const std::string& sceneName);

 protected:
  void Start() override;
  virtual void CreateListeners() {}
  // Opens the drawing menu on a category; every category handler is this with its own
  // button and category name.
  void ShowMenu(engine::Button* button, const std::string& categoryName);
  // One way out per visit, even from two buttons in one frame: false once taken.
  bool BeginLeaving() { return !std::exchange(leaving_, true); }

 private:
  bool leaving_ = false;
};
