/*
 * Asks an addition question and reports the result through one of two events. Create makes the
 * dialog and Start prepares it: it covers the scene's buttons, sets the layers and pictures, and
 * builds the question with its click handlers. ShowDialog grows the parts in. A click then ends in
 * CorrectOption_Clicked or Cancel, which share the answered_ flag, raise their event and close the
 * dialog.
 */
#include "game/dialogs/ParentalControlDialogController.h"

#include <random>

#include "engine/base/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/helpers/RandomHelper.h"
#include "game/helpers/UIHelper.h"

using namespace engine;
using Assets::Helpers::RandomHelper;
using Assets::Helpers::UIHelper;

namespace {

void SetText(GameObject* holder, const std::string& text) {
  if (!holder) return;
  if (auto* t = holder->GetComponentInChildren<Text>(true)) t->text = text;
}

void SetLayer(GameObject* holder, const char* layer) {
  if (!holder) return;
  if (auto* c = holder->GetComponentInChildren<Canvas>(true)) c->SetSortingLayerName(layer);
}

}  // namespace

ObjectTemplate ParentalControlDialogController::LoadComponent() { return LoadTemplate(TemplatePath); }

ParentalControlDialogController* ParentalControlDialogController::Create(Transform* parent) {
  return CreateFrom<ParentalControlDialogController>(TemplatePath, "Parental gate", "ParentalControlDialogController",
                                                     Vec3{}, parent);
}

void ParentalControlDialogController::Start() {
  UIHelper::ConfigureCanvasForModal(ModalCanvas.Get());
  // Opened inside one of the scene's canvases (over the rating prompt), its own buttons stay on.
  if (!IgnoreOtherCanvas) sceneCover_ = UIHelper::DisableSceneButtonsForModal(GetGameObject());
  // Set after ConfigureCanvasForModal, so this layer name is the one that stays. The message
  // buttons and question get the same layer in ConfigureImages.
  if (ModalCanvas) ModalCanvas->SetSortingLayerName("modal2");
  ConfigureImages();
  GenerateRandomOperation();
  HideParts();
}

std::vector<Transform*> ParentalControlDialogController::Parts() const {
  // The order is a contract with ShowDialog: 0 is the panel, 1 the message, 2 the close button and
  // 3 onwards the answers. Missing parts stay in as null so that the later positions do not shift.
  std::vector<Transform*> parts{TransformOf(Dialog), TransformOf(Message), TransformOf(ButtonClose)};
  for (auto& option : Options) parts.push_back(TransformOf(option));
  return parts;
}

void ParentalControlDialogController::ConfigureImages() {
  // When no sprite is found, the message keeps the picture it has from the template.
  if (GameMaster* gm = GameMaster::instance(); gm && Message)
    if (auto sprite = gm->GetLocatedSprite("parentalControl/control-parental")) Message->sprite = std::move(sprite);
  for (auto& option : Options)
    if (option) SetLayer(option->GetGameObject(), "modal2");
  SetLayer(QuestionText.Get(), "modal2");
}

void ParentalControlDialogController::GenerateRandomOperation() {
  // A fresh generator per question, seeded from the system (or from --seed, to replay a run).
  std::mt19937 rng{RandomHelper::HasFixedSeed() ? RandomHelper::NewSeed() : std::random_device{}()};
  // The upper bound is left out: the distribution includes both ends, hence max - 1, and range(5,
  // 10) gives 5 to 9. min must be below max.
  auto range = [&rng](int min, int max) { return std::uniform_int_distribution<int>(min, max - 1)(rng); };
  const int a = range(5, 10);
  const int b = range(5, 10);
  const int sum = a + b;
  // The wrong answers lie 1 to 4 above and below the sum, so the three numbers always differ. For
  // 7 + 8 = 15 they fall in 16 to 19 and 11 to 14. The smallest sum is 10, so low is at least 6.
  const int high = sum + range(1, 5);
  const int low = sum - range(1, 5);

  // The buttons are shuffled, not the numbers, so the handlers below can rely on index 0 being the
  // right answer. This has to come before the loop that fills them in.
  RandomHelper::Randomize(Options);
  SetText(QuestionText.Get(), std::to_string(a) + " + " + std::to_string(b) + " =");

  // The listeners hold a Ref, so a click that arrives after the dialog is gone does nothing.
  Ref<ParentalControlDialogController> self = this;
  const int shown[3] = {sum, high, low};
  for (size_t i = 0; i < Options.size(); ++i) {
    Button* option = Options[i].Get();
    if (!option) continue;
    SetText(option->GetGameObject(), std::to_string(shown[i]));
    // Clears what an earlier question attached, since after a new shuffle the same button may
    // change between right and wrong.
    option->onClick.RemoveAllListeners();
    if (i == 0)
      option->onClick.AddListener([self] {
        if (self) self->CorrectOption_Clicked();
      });
    else
      option->onClick.AddListener([self] {
        if (self) self->IncorrectOption_Clicked();
      });
  }
}

void ParentalControlDialogController::ShowDialog() {
  // Unscaled, so the gate opens while the game's time is paused; the message grows plainly.
  if (Transform* t = TransformOf(Message)) Tween::Scale(t, 1, kGrowSeconds).SetUnscaled();
  if (!Dialog) return;
  // The positions are those of Parts(). The close button starts as soon as the panel is done, the
  // answers 0.15, 0.30 and 0.45 seconds after it. With 0.5 seconds of growth each, the last answer
  // is at full size about 1.45 seconds after the call.
  std::vector<Step> then{{2, 0}};
  for (size_t i = 0; i < Options.size(); ++i) then.push_back({3 + i, 0.15 * static_cast<double>(i + 1)});
  GrowIn(0, std::move(then), true);
}

void ParentalControlDialogController::CorrectOption_Clicked() {
  // The flag is shared with Cancel, so the first press decides and just one of the two events is
  // raised per dialog.
  if (answered_) return;
  answered_ = true;
  Tick();
  // The scene's buttons are still off while the requester goes on with its action (a dialog
  // of its own takes them over by its own cover); they come back with the gate.
  OnParentalControlValidated.Raise(this);
  Close(false);
}

void ParentalControlDialogController::IncorrectOption_Clicked() { Cancel(false); }

void ParentalControlDialogController::ButtonClose_Clicked() { Cancel(true); }

// Ends the gate without approval, for a wrong answer as well as for the close button; only the
// close button also stops the running tweens. The dialog's buttons are disabled before the event
// is raised, so they are already off while the listeners run.
void ParentalControlDialogController::Cancel(bool stopTweens) {
  if (answered_) return;
  answered_ = true;
  Tick();
  UIHelper::DisableButtonsInComponent(GetGameObject());
  OnParentalControlClosed.Raise(this);
  if (stopTweens) Tween::StopAll();
  Close(false);
}
