#pragma once
// The new-app dialog of the main menus: presents the maker's sibling puzzle app with a
// download button that leads, after the parental gate, to its store page. Created from
// "prefab/NewApp" under the menu's canvas; the menu stays live behind it. Destroys itself.
#include <string>

#include "engine/core/Template.h"
#include "game/menus/StoreOfferDialog.h"

class NewAppDialogController : public StoreOfferDialog {
 public:
  static constexpr const char* kTemplatePath = "prefab/NewApp";
  static constexpr const char* kButtonPicture = "menus/newapp/btn";

  std::string iOSAppID = "1634567890";  // kept with the offer; links use the Android form
  static constexpr const char* AndroidRatingURI =
      "/store/apps/details?id={0}&referrer=utm_source%3D{1}%26utm_medium%3Dbanner";
  static constexpr const char* NewAppID = "com.fernhook.jigsy";
  static constexpr const char* iOSRatingURI = "itms-apps://itunes.apple.com/us/app/id{0}";

  static engine::ObjectTemplate LoadComponent();

 protected:
  void Start() override;
  const char* OfferName() const override { return "New app"; }
  // The gate left the scene's buttons off for its requester: the store page gives them back.
  void CloseOffer(bool) override { Close(false); }
};
