#pragma once
// The coloring-app dialog of the drawing menu: presents the maker's sibling coloring app
// with a download button that leads, after the parental gate, to its store page. Created
// from "prefab/DrawingGameAppDialog" under the drawing menu's canvas; destroys itself.
#include <string>

#include "engine/core/Template.h"
#include "engine/render/SpriteRenderer.h"
#include "game/menus/StoreOfferDialog.h"

class DrawingMenuController;

class DrawingGameAppDialog : public StoreOfferDialog {
 public:
  static constexpr const char* kTemplatePath = "prefab/DrawingGameAppDialog";
  static constexpr const char* kButtonPicture = "menus/drawingGameApp/btn";
  static constexpr const char* kMessagePicture = "menus/drawingGameApp/modal_txt";
  static constexpr const char* ColoringAppAndroidID = "com.fernhook.dabbly.coloring.book.kids.learn.painting";

  engine::Ref<engine::SpriteRenderer> Message;
  static constexpr const char* AndroidRatingURI =
      "/store/apps/details?id={0}&referrer=utm_source%3D{1}%26utm_medium%3Dbanner";
  static constexpr const char* iOSRatingURI = "itms-apps://itunes.apple.com/us/app/id{0}";

  static engine::ObjectTemplate LoadComponent();
  // What the drawing menu's coloring-app button does: tick, report, open the dialog under
  // the menu's canvas and show it. Null when the template is missing.
  static DrawingGameAppDialog* OpenFrom(DrawingMenuController& menu);

 protected:
  void Start() override;
  const char* OfferName() const override { return "Coloring app"; }
  void ParentalControl_OnParentalControlValidated() override;
  void CloseOffer(bool) override { Close(false); }
};
