#pragma once
// One app button of the more-games modal: knows the offered app's package id, builds its
// store link and asks its listeners (the modal) to open it. Lives in the modal's tree.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Template.h"

struct RequestDownloadAppEventArgs : engine::EventArgs {
  std::string AppUrl;
};

class MoreGamesModalButton : public engine::Behaviour {
 public:
  std::string IOSAppID;      // kept with the offer; links are always built from the Android form
  std::string AndroidAppID;  // the offered app's package id
  std::string EventToLogOnClick;
  static constexpr const char* AndroidStoreURI =
      "/store/apps/details?id={0}&referrer=utm_source%3D{1}%26utm_medium%3Dbanner";
  static constexpr const char* IOSStoreURI = "itms-apps://itunes.apple.com/us/app/id{0}";
  std::string url;
  // The data is a RequestDownloadAppEventArgs (see Args).
  engine::Event<MoreGamesModalButton> OnRequestDownloadApp;

  const std::string& AppID() const { return AndroidAppID; }
  void DownloadClicked();
  static const RequestDownloadAppEventArgs& Args(const engine::EventArgs& e) {
    return static_cast<const RequestDownloadAppEventArgs&>(e);
  }

 protected:
  void Start() override;
};

// An entry of the modal's template list: the offered app's id, readable before a copy is
// made, and the builder of its button.
struct MoreGamesModalButtonTemplate {
  std::string AndroidAppID;
  engine::ObjectTemplate Object;
};
