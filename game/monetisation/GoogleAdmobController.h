#pragma once
// Wraps the ad network client for the rest of the app: consent, one SDK start, a preloaded
// interstitial (and, when enabled, a rewarded kind) kept fresh with growing retry waits on the
// persistent game master, and a bottom banner. Unit ids and switches come from the remote
// settings, read at every request. Owned by the ads facade; its events go to the facade.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adsdk/AdViews.h"
#include "engine/core/Event.h"
#include "game/monetisation/ConsentController.h"

struct AdClosedEventArgs : engine::EventArgs {
  bool Rewarded = false;
};
struct AdErrorEventArgs : engine::EventArgs {
  adsdk::AdError AdError;
};
struct AdLoadErrorEventArgs : engine::EventArgs {
  std::optional<adsdk::AdError> LoadError;  // the interstitial's load error, when there was one
};

class GoogleAdmobController {
 public:
  using Ev = engine::Event<GoogleAdmobController>;
  Ev OnAdLoadedEvent;
  Ev OnAdFailedToLoadEvent;
  Ev OnAdOpeningEvent;
  Ev OnAdFailedToShowEvent;
  Ev OnRewardedAdNotLoadedEvent;
  Ev OnUserEarnedRewardEvent;
  Ev OnAdClosedEvent;
  Ev OnAdLeavingApplicationEvent;  // never raised

  std::unique_ptr<adsdk::BannerView> bannerView;
  std::shared_ptr<adsdk::InterstitialAd> interstitialAd;
  std::shared_ptr<adsdk::InterstitialAd> rewardedAd;
  std::shared_ptr<adsdk::InterstitialAd> rewardedInterstitialAd;
  float timeToRetryInterstitialLoad = 0;
  float timeToRetryRewardedLoad = 0;
  float timeToRetryRewardedInterstitialLoad = 0;
  bool rewarded = false;
  bool TestMode = false;
  bool RewardedAdsActive = false;
  // The developers' test devices; none are configured for this build.
  static inline std::vector<std::string> TestDeviceID;
  std::optional<bool> _isInitialized;  // the client's start: asked (false), done (true)
  std::unique_ptr<ConsentController> _consentController;

  GoogleAdmobController();
  ~GoogleAdmobController();
  GoogleAdmobController(const GoogleAdmobController&) = delete;
  GoogleAdmobController& operator=(const GoogleAdmobController&) = delete;

  void Initialize();
  void RequestBannerAd(bool portrait);
  void ShowBanner(bool portrait);
  void HideBannerAd();
  void ShowInterstitialAd();
  void ShowRewardedAd();
  void ShowRewardedInterstitialAd();
  bool IsRewardedAdLoaded() const;
  void DestroyBannerAd();
  void DestroyInterstitialAd();
  // No keywords; non-personalised unless a grown-up agreed to personalised ads.
  adsdk::AdRequest CreateAdRequest() const;
  // The client has started and consent allows ads (obtained, or not required here).
  bool CanLoadAds() const;
  void PrintStatus(const std::string& message) const;
  void RequestAndLoadInterstitialAd();
  void RequestAndLoadRewardedAd();
  void RequestAndLoadRewardedInterstitialAd();

  static const char* const TestBannerId;
  static const char* const TestInterstitialId;
  static const char* const TestRewardedId;

 private:
  void StartSdk();
  void GatherConsent();
  // The client started and consent allows ads: the first loads, and a banner asked for before.
  void LoadsAllowed();
  void FirstLoads();
  void ResetRetryDelays();
  void Raise(Ev& event, const engine::EventArgs& args = engine::EventArgs::Empty());
  void InterstitialLoadFailed(std::optional<adsdk::AdError> error);
  void RetryLater(float& delay, float step, int kind);
  std::string BannerId() const;
  std::string InterstitialId() const;
  std::string RewardedId() const;
  std::string RewardedInterstitialId() const;
  // Read by the callbacks of loads and retry waits, which must not reach a destroyed controller.
  std::shared_ptr<GoogleAdmobController*> alive_;
  bool loadsStarted_ = false;          // the first loads ran
  std::optional<bool> pendingBanner_;  // a banner asked for before loads were allowed: portrait?
};
