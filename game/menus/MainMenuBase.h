#pragma once
// What the two main menus share: the menu music, the curtain that rises when the menu is
// entered through it, the settings, new-app and more-games buttons, and opening the drawing
// menu on a category. A scene component; its fields are objects of its own scene.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/core/MainMenuHandOver.h"

class MoreGamesButtonController;
class SettingsDialogController;

// StartWithLoadingImage comes from MainMenuHandOver.
class MainMenuBase : public engine::Behaviour, public MainMenuHandOver {
 public:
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
  // One category button of a menu: the field that holds it and the category it opens.
  struct Category {
    const engine::Ref<engine::Button>* button;
    const char* categoryName;
  };
  void Start() override;
  // The menu's category buttons, in its own fields; each press opens the drawing menu on
  // its category. A new category is one more field and one more line here.
  virtual std::vector<Category> Categories() const { return {}; }
  // The menu's other wiring.
  virtual void CreateListeners() {}
  // Opens the drawing menu on a category: the one handler of every category button.
  void ShowMenu(engine::Button* button, const std::string& categoryName);
  // One way out per visit, even from two buttons in one frame: false once taken.
  bool BeginLeaving() { return !std::exchange(leaving_, true); }

 private:
  bool leaving_ = false;
};
