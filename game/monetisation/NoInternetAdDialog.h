#pragma once
// The offline fallback screen that takes an interstitial's place: a full-screen notice that
// freezes the game's time, pauses the effects and hides the scene's canvases, and lets itself
// be closed only after a countdown in real time. Lives on the root of "prefab/NoInternetAd";
// points only at its children.
#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/helpers/UIHelper.h"

class NoInternetAdDialog : public engine::Behaviour {
 public:
  static constexpr const char* TemplatePath = "prefab/NoInternetAd";

  engine::Ref<engine::Button> CloseButton;
  engine::Ref<engine::Text> CloseText;
  engine::Ref<engine::SpriteRenderer> Text1, Text2, Text3;
  engine::Ref<engine::SpriteRenderer> CloseImage;
  bool closeEnabled = false;
  float timeLeft = 10;

  static engine::ObjectTemplate LoadComponent();
  // A new screen at the world origin; null when the template is missing.
  static NoInternetAdDialog* Create();

  void ShowDialog();
  void Close_Clicked();
  void CloseDialog();
  void ConfigureImages();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool frozen_ = false;                // this screen froze the game and must give it back
  Assets::Helpers::ModalCover cover_;  // the scene's canvases, hidden behind it
};
