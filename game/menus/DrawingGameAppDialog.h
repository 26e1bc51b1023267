#pragma once
// The coloring-app dialog of the drawing menu: presents the maker's sibling coloring app
// with a download button that leads, after the parental gate, to its store page. Created
// from "prefab/DrawingGameAppDialog" under the drawing menu's canvas; destroys itself.
#include <string>

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/SpriteRenderer.h"
#include "engine/Template.h"

class DrawingMenuController;

class DrawingGameAppDialog : public engine::Behaviour {
 public:
  static constexpr const char* kTemplatePath = "prefab/DrawingGameAppDialog";
  static constexpr const char* kButtonPicture = "menus/drawingGameApp/btn";
  static constexpr const char* kMessagePicture = "menus/drawingGameApp/modal_txt";
  static constexpr const char* ColoringAppAndroidID = "com.fernhook.dabbly.coloring.book.kids.learn.painting";

  engine::Ref<engine::GameObject> Dialog;
  engine::Ref<engine::SpriteRenderer> Message;
  engine::Ref<engine::Button> DownloadButton;
  engine::Ref<engine::Button> ButtonClose;
  static constexpr const char* AndroidRatingURI = "/store/apps/details?id={0}&referrer=utm_source%3D{1}%26utm_medium%3Dbanner";
  static constexpr const char* iOSRatingURI = "itms-apps://itunes.apple.com/us/app/id{0}";
  std::string url;

  static engine::ObjectTemplate LoadComponent();
  // What the drawing menu's coloring-app button does: tick, report, open the dialog under
  // the menu's canvas and show it. Null when the template is missing.
  static DrawingGameAppDialog* OpenFrom(DrawingMenuController& menu);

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
