#pragma once
// A second form of the coloring-app dialog on its own modal canvas, loaded from a template
// path its caller names; it makes the screen behind it inert while it is open. Destroys
// itself on close or after the store link was opened.
#include <string>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Component.h"
#include "engine/Template.h"

class DrawingGameAppDialogLocalizable : public engine::Behaviour {
 public:
  engine::Ref<engine::Canvas> ModalCanvas;
  engine::Ref<engine::GameObject> ModalContainer;
  engine::Ref<engine::GameObject> Dialog;
  engine::Ref<engine::Button> ButtonClose;
  engine::Ref<engine::Button> DownloadButton;
  std::string iOSAppID;
  static constexpr const char* NewAppID = "com.fernhook.dabbly.coloring.book.kids.learn.painting";
  static constexpr const char* AndroidRatingURI = "/store/apps/details?id={0}&referrer=utm_source%3D{1}%26utm_medium%3Dbanner";
  static constexpr const char* iOSRatingURI = "itms-apps://itunes.apple.com/us/app/id{0}";
  std::string url;

  static engine::ObjectTemplate LoadComponent(const std::string& path);
  void ShowDialog();
  void ButtonClose_Clicked();
  void DownloadButton_Clicked();

 protected:
  void Start() override;

 private:
  void DownloadApp();
  void Remove();
};
