#pragma once
// The rating prompt: a picture with the question and yes/no buttons. Yes goes through the
// parental gate to the app's store page and marks the app as rated for good; no just closes
// it, so it comes back at the next rating slot. Lives on the root of the rating template and
// points only at its children and, while it is open, at the gate it opened (weakly).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "game/core/GameConfiguration.h"
#include "game/dialogs/DialogBase.h"
#include "game/dialogs/ParentalControlDialogController.h"

class RatingDialogController : public DialogBase {
 public:
  static constexpr const char* TemplatePath = "prefab/RatingDialog";

  engine::Ref<engine::Button> ButtonYes;
  engine::Ref<engine::Button> ButtonNo;
  engine::Ref<engine::SpriteRenderer> Message;
  // The app's own package id; the store address is made from it at start.
  std::string PackageId = GameConfiguration::AppId();
  // The store page, worked out at start; empty when there is no package id.
  std::string url;

  static engine::ObjectTemplate LoadComponent();
  // A new prompt at the parent's position, as its child; null when the template is missing.
  static RatingDialogController* Create(engine::Transform* parent);

  void ShowDialog();
  void ButtonYes_Clicked();
  void ButtonNo_Clicked();

  // The gate opened by the last yes, while it is on screen.
  ParentalControlDialogController* Gate() const { return gate_.Get(); }

 protected:
  void Start() override;
  std::vector<engine::Transform*> Parts() const override;

 private:
  void RateApp();
  void ParentalControl();
  engine::Ref<ParentalControlDialogController> gate_;
};
