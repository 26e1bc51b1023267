#pragma once
// The puzzle menu: an endless ring of board buttons the child scrolls with a finger (a button
// that scrolls more than 2200 units off one side moves to the other end of the row). A button
// closes the curtain and opens that board; Back returns to the games hub. One per menu scene;
// holds weak handles to the scene objects it drives.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

class SettingsDialogController;

class PuzzleMenuController : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> panel;
  std::vector<engine::Ref<engine::Button>> bttn;
  engine::Ref<engine::RectTransform> center;
  engine::Ref<engine::GameObject> Courtain;
  engine::Ref<engine::Button> BackButton;
  engine::ObjectTemplate SettingsTemplate;
  engine::Ref<SettingsDialogController> SettingsDialog;
  std::vector<float> distReposition;
  int bttnDistance = 0;
  int bttnLength = 0;
  float courtainStartY = 0;

  static constexpr int kBoards = 13;
  static constexpr float kWrapDistance = 2200;

  void PlayPuzzle_Clicked(int puzzleIndex, engine::Button* button);
  void Back_Clicked();
  void Settings_Clicked();
  void StartDrag() { dragging_ = true; }
  void EndDrag() { dragging_ = false; }
  bool Dragging() const { return dragging_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  bool dragging_ = false;
  bool leaving_ = false;
};
