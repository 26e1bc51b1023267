#pragma once
// The one entry point through which games, menus and dialogs use ads. It owns the ad network
// controller, keeps the banner in step with the last wish, and remembers whether the last ad
// failure happened offline: then a due interstitial becomes the app's own fallback screen.
// What it holds is one run's (AdsState); the static calls reach the current one. Taps on ads
// go through the parental gate.
#include <memory>

#include "engine/core/Event.h"
#include "game/monetisation/GoogleAdmobController.h"

class AdsState;

class AdsManager {
 public:
  using Ev = engine::Event<GoogleAdmobController>;
  // One of the facade's events, kept by the current run (nothing to subscribe to without one).
  class RunEvent {
   public:
    enum Kind { Rewarded, RewardedFailedToShow, AdClosed };
    explicit constexpr RunEvent(Kind kind) : kind_(kind) {}
    engine::SubscriptionId Subscribe(Ev::Handler handler, const engine::Object* owner = nullptr) const;
    void Unsubscribe(engine::SubscriptionId id) const;
    bool HasSubscribers() const;
    void Raise(GoogleAdmobController* sender, const engine::EventArgs& args = engine::EventArgs::Empty()) const;

   private:
    Ev* Get() const;
    Kind kind_;
  };
  static const RunEvent OnRewarded;
  static const RunEvent OnRewardedFailedToShow;
  static const RunEvent OnAdClosed;

  static void Initialize();
  static void ShowBanner(bool portrait);
  static void HideBanner();
  static void ShowInterstitial();
  static void ShowRewarded();
  static void ShowRewardedInterstitial();

  static bool showNoInternetAd();
  static GoogleAdmobController* client();
  static bool IsBannerPortrait();
  static bool IsBannerVisible();
  // Ads are on for this run and have an ad location the network rule accepts: else there is
  // no consent step, no notice, no request and no probe.
  static bool AdsWillShow();

 private:
  static void AdLoaded();
  static void AdFailedToLoad();
};

inline const AdsManager::RunEvent AdsManager::OnRewarded{AdsManager::RunEvent::Rewarded};
inline const AdsManager::RunEvent AdsManager::OnRewardedFailedToShow{AdsManager::RunEvent::RewardedFailedToShow};
inline const AdsManager::RunEvent AdsManager::OnAdClosed{AdsManager::RunEvent::AdClosed};

// One run of the ads facade: the controller (made at the first Initialize) and what the facade
// remembers. While it lives it is the current one (the one made before it comes back at its
// end). At its end the controller goes, and with it its views: in the app they went with the
// world already (their handles read empty), in a test whose world outlives it they go now.
class AdsState {
 public:
  AdsState();
  ~AdsState();
  AdsState(const AdsState&) = delete;
  AdsState& operator=(const AdsState&) = delete;
  static AdsState* Current();

 private:
  friend class AdsManager;
  AdsManager::Ev onRewarded, onRewardedFailedToShow, onAdClosed;
  std::unique_ptr<GoogleAdmobController> client;
  bool showNoInternetAd = false;
  bool isBannerPortrait = false;
  bool isBannerVisible = false;
  unsigned loads = 0;  // successful loads so far, to drop a late offline answer
  AdsState* previous = nullptr;
};
