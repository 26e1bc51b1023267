#pragma once
// The parental gate: a modal addition question (two numbers from 5 to 9) with three answer
// buttons, in front of every way out of the app. A right answer raises
// OnParentalControlValidated, a wrong one or close raises OnParentalControlClosed; either way
// the dialog goes. Lives on the root of "prefab/ParentalControl"; points only at its children.
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/dialogs/DialogBase.h"

class ParentalControlDialogController : public DialogBase {
 public:
  static constexpr const char* TemplatePath = "prefab/ParentalControl";

  engine::Ref<engine::GameObject> Dialog;
  engine::Ref<engine::SpriteRenderer> Message;
  engine::Ref<engine::Button> ButtonClose;
  engine::Ref<engine::Canvas> ModalCanvas;
  // The answer buttons, each with a Text and a Canvas below it. Shuffled by every question:
  // afterwards Options[0] holds the right answer.
  std::array<engine::Ref<engine::Button>, 3> Options;
  engine::Ref<engine::GameObject> QuestionText;  // a Canvas, with the Text below it
  engine::Event<ParentalControlDialogController> OnParentalControlValidated;
  engine::Event<ParentalControlDialogController> OnParentalControlClosed;
  // Set before the dialog starts: leave the buttons of the scene's canvases alone.
  bool IgnoreOtherCanvas = false;

  static engine::ObjectTemplate LoadComponent();
  // A new gate at the world origin under parent (null: at the top level); null when the
  // template is missing. The caller subscribes and then calls ShowDialog at once.
  static ParentalControlDialogController* Create(engine::Transform* parent = nullptr);

  void ShowDialog();
  void ButtonClose_Clicked();
  void CorrectOption_Clicked();
  void IncorrectOption_Clicked();

 protected:
  void Start() override;
  std::vector<engine::Transform*> Parts() const override;

 private:
  void ConfigureImages();
  void GenerateRandomOperation();
  void Cancel(bool stopTweens);
  bool answered_ = false;  // one answer per dialog, even if two presses land in one frame
};
