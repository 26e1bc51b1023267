#pragma once
// The one entry point through which games, menus and dialogs use ads. It owns the ad network
// controller, keeps the banner in step with the last wish, and remembers whether the last ad
// failure happened offline: then a due interstitial becomes the app's own fallback screen.
// Static state for the whole run. Taps on ads go through the parental gate.
#include <memory>

#include "engine/core/Event.h"
#include "game/monetisation/GoogleAdmobController.h"

class AdsManager {
 public:
  using Ev = engine::Event<GoogleAdmobController>;
  static inline Ev OnRewarded;
  static inline Ev OnRewardedFailedToShow;
  static inline Ev OnAdClosed;

  static void Initialize();
  static void ShowBanner(bool portrait);
  static void HideBanner();
  static void ShowInterstitial();
  static void ShowRewarded();
  static void ShowRewardedInterstitial();

  static bool showNoInternetAd() { return showNoInternetAd_; }
  static GoogleAdmobController* client() { return client_; }
  static bool IsBannerPortrait() { return isBannerPortrait_; }
  static bool IsBannerVisible() { return isBannerVisible_; }
  // Ads are on for this run and have an ad location the network rule accepts: else there is
  // no consent step, no notice, no request and no probe.
  static bool AdsWillShow();
  static void Reset();  // tests: a fresh run's state, no controller

 private:
  static void AdLoaded();
  static void AdFailedToLoad();
  static inline bool showNoInternetAd_ = false;
  // Lives until Reset, never destroyed by the exit handlers: its views point into the world,
  // which is gone by then.
  static inline GoogleAdmobController* client_ = nullptr;
  static inline bool isBannerPortrait_ = false;
  static inline bool isBannerVisible_ = false;
  static inline unsigned loads_ = 0;  // successful loads so far, to drop a late offline answer
};
