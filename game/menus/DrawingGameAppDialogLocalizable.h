#pragma once
// A second form of the coloring-app dialog on its own modal canvas, loaded from a template
// path its caller names; it makes the screen behind it inert while it is open. Destroys
// itself on close or after the store link was opened.
#include <string>

#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "game/menus/StoreOfferDialog.h"

class DrawingGameAppDialogLocalizable : public StoreOfferDialog {
 public:
  engine::Ref<engine::Canvas> ModalCanvas;
  engine::Ref<engine::GameObject> ModalContainer;
  std::string iOSAppID;
  static constexpr const char* NewAppID = "com.fernhook.dabbly.coloring.book.kids.learn.painting";
  static constexpr const char* AndroidRatingURI =
      "/store/apps/details?id={0}&referrer=utm_source%3D{1}%26utm_medium%3Dbanner";
  static constexpr const char* iOSRatingURI = "itms-apps://itunes.apple.com/us/app/id{0}";

  static engine::ObjectTemplate LoadComponent(const std::string& path);

 protected:
  void Start() override;
  const char* OfferName() const override { return "Coloring app"; }
  // Its download button shows from the start.
  bool GrowsDownloadButton() const override { return false; }
  void PrepareGate(ParentalControlDialogController& gate) override;
  void ParentalControl_OnParentalControlValidated() override;
  void CloseOffer(bool afterDownload) override;
};
