#pragma once
// Makes room for a portrait banner at the bottom of a screen and asks for one: when the
// screen starts with ads on for this run, the content's bottom edge moves up by the height of
// a banner placeholder and the ads facade is asked for a portrait banner. The remote ads
// switch is not consulted: the space is reserved in every case. Placed on screens that reserve
// a banner area (none of this app's screens does today); points only at the screen's own
// layout boxes, set in the scene.
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

class PortraitBannerScreen : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> Content;  // the screen's content area
  engine::Ref<engine::RectTransform> Banner;   // a placeholder as high as the banner

  bool IsBannerVisible() const { return isBannerVisible_; }
  // Do not move the content's bottom edge; false, and nothing in the app sets it.
  bool KeepHeight() const { return keepHeight_; }
  void SetKeepHeight(bool value) { keepHeight_ = value; }

  void ShowBanner();

 protected:
  void Start() override;

 private:
  bool isBannerVisible_ = false;
  bool keepHeight_ = false;
};
