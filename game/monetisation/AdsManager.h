#pragma once
// The one entry point through which games, menus and dialogs use ads. Static state for the
// whole run: the banner wish and, later, the ad network controller it owns.
class AdsManager {
 public:
  static void ShowBanner(bool portrait);
  static void HideBanner();
  static void ShowInterstitial();

  static bool IsBannerPortrait() { return isBannerPortrait_; }
  static bool IsBannerVisible() { return isBannerVisible_; }
  static void Reset();  // tests: a fresh run's state

 private:
  static inline bool isBannerPortrait_ = false;
  static inline bool isBannerVisible_ = false;
};
