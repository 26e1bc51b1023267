#pragma once
// The notice that tells a family why the app shows ads, once ever: continue stores that it was
// seen. It hides the scene's canvases while it is open and gives them back itself, also when
// it goes with its scene. Lives on the root of "prefab/WhyShowAds"; points only at its children.
#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/helpers/UIHelper.h"

class WhyShowAdsDialogController : public engine::Behaviour {
 public:
  static constexpr const char* TemplatePath = "prefab/WhyShowAds";

  engine::Ref<engine::Canvas> ModalCanvas;
  engine::Ref<engine::Button> ContinueButton;

  static engine::ObjectTemplate LoadComponent();
  // A new notice at the world origin without a parent; null when the template is missing.
  static WhyShowAdsDialogController* Create();

  void ShowDialog();
  void DismissDialog();
  void ContinueButton_Clicked();

 protected:
  void Start() override;
  void OnDestroy() override { cover_.Release(); }

 private:
  bool continued_ = false;
  Assets::Helpers::ModalCover cover_;
};
