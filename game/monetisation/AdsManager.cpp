#include "game/monetisation/AdsManager.h"

// Until the ad network controller exists, calls only record the banner wish.
void AdsManager::ShowBanner(bool) { isBannerVisible_ = true; }
void AdsManager::HideBanner() { isBannerVisible_ = false; }
void AdsManager::ShowInterstitial() {}
void AdsManager::Reset() {
  isBannerPortrait_ = false;
  isBannerVisible_ = false;
}
