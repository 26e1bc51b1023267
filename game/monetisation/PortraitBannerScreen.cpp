#include "game/monetisation/PortraitBannerScreen.h"

#include "game/monetisation/AdsManager.h"

using namespace engine;

void PortraitBannerScreen::Start() {
  // No room is kept for a banner that can never come.
  if (AdsManager::AdsWillShow())
    ShowBanner();
  else
    isBannerVisible_ = false;
}

void PortraitBannerScreen::ShowBanner() {
  if (!keepHeight_)
    if (RectTransform* content = Content.Get()) {
      const float height = Banner ? Banner->Size().y : 0;
      // With no placeholder assigned the height is 0; the left offset becomes 0 either way.
      content->SetOffsetMin({0, height});
    }
  AdsManager::ShowBanner(true);
  isBannerVisible_ = true;
}
