#pragma once
// The new-app dialog of the main menus: presents the maker's sibling puzzle app with a
// download button that leads, after the parental gate, to its store page. Created from
// "prefab/NewApp" under the menu's canvas; the menu stays live behind it. Destroys itself.
#include <string>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Template.h"

class NewAppDialogController : public engine::Behaviour {
 public:
  static constexpr const char* kTemplatePath = "prefab/NewApp";
  static constexpr const char* kButtonPicture = "menus/newapp/btn";

  engine::Ref<engine::GameObject> Dialog;
  engine::Ref<engine::Button> DownloadButton;
  engine::Ref<engine::Button> ButtonClose;
  std::string iOSAppID = "1634567890";  // kept with the offer; links use the Android form
  static constexpr const char* AndroidRatingURI = "/store/apps/details?id={0}&referrer=utm_source%3D{1}%26utm_medium%3Dbanner";
  static constexpr const char* NewAppID = "com.fernhook.jigsy";
  static constexpr const char* iOSRatingURI = "itms-apps://itunes.apple.com/us/app/id{0}";
  std::string url;

  static engine::ObjectTemplate LoadComponent();
  void ShowDialog();
  void ButtonClose_Clicked();
  void DownloadButton_Clicked();

 protected:
  void Start() override;

 private:
  void Hide();
  void ParentalControl_OnParentalControlValidated();
  void DownloadApp();
};
