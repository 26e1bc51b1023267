/*
 * Gives the game its remote settings through an interface, one implementation with fixed answers,
 * and a static facade that finds the installed back-end. The facade creates no back-end by itself:
 * SetInstance has to come before InitializeApp, which otherwise does nothing. Instance() can
 * return null, so code that reads a setting through it must check first; AdsDisabled and
 * InitializeApp already do.
 */
#pragma once
// The remote-settings facade: one installed back-end, read anew at every use. Integer settings
// are 64-bit. The game master installs the remote back-end (FirebaseWrapperAndroid) at start;
// FirebaseWrapperIOS answers every getter with a fixed value (tests, fallback).
#include <cstdint>
#include <memory>
#include <string>

class IFirebaseWrapper {
 public:
  virtual ~IFirebaseWrapper() = default;
  // May return before any remote value has arrived, since the Android back-end does this work on
  // the services worker. Getters must therefore have an answer from the start.
  virtual void InitializeApp() = 0;
  virtual bool AdsDisabled() = 0;
  virtual int64_t ScreensFree() = 0;
  virtual int64_t RatingFrequence() = 0;
  virtual int64_t InterstitialAdsFrequence() = 0;
  virtual bool ShowNewApp() = 0;
  virtual int64_t NoInternetAdDuration() = 0;
  virtual bool NoInternetEnabled() = 0;
  virtual std::string AdmobAppId() = 0;
  virtual std::string AdmobBannerId() = 0;
  virtual std::string AdmobInterstitialId() = 0;
  virtual std::string AdmobRewardedId() = 0;
  virtual std::string AdmobRewardedInterstitialId() = 0;
  virtual int64_t AdsFrequenceColorsGame() = 0;
  virtual int64_t RoundLenghtColorsGame() = 0;
  virtual bool ShowColoringApp() = 0;
  virtual bool UseRewardedInterstitialAds() = 0;
  virtual bool RaiseAdEventsOnMainThread() = 0;
  virtual bool AdmobDisableConsent() = 0;
  virtual bool AdmobTagForUnderAgeOfConsent() = 0;
};

// The answers are not a copy of the Android defaults: ScreensFree is 1 here and 2 there,
// ShowNewApp is true here and false there, NoInternetEnabled false here and true there. Code run
// against this back-end sees those differences.
class FirebaseWrapperIOS : public IFirebaseWrapper {
 public:
  void InitializeApp() override {}
  bool AdsDisabled() override { return false; }
  int64_t ScreensFree() override { return 1; }
  int64_t RatingFrequence() override { return 5; }
  int64_t InterstitialAdsFrequence() override { return 2; }
  bool ShowNewApp() override { return true; }
  int64_t NoInternetAdDuration() override { return 10; }
  bool NoInternetEnabled() override { return false; }
  std::string AdmobAppId() override { return "ca-app-pub-6402917358164205~3927164058"; }
  std::string AdmobBannerId() override { return "ca-app-pub-6402917358164205/7152039486"; }
  std::string AdmobInterstitialId() override { return "ca-app-pub-6402917358164205/2846150937"; }
  std::string AdmobRewardedId() override { return ""; }
  std::string AdmobRewardedInterstitialId() override { return ""; }
  int64_t AdsFrequenceColorsGame() override { return 2; }
  int64_t RoundLenghtColorsGame() override { return 3; }
  bool ShowColoringApp() override { return true; }
  bool UseRewardedInterstitialAds() override { return false; }
  bool RaiseAdEventsOnMainThread() override { return true; }
  bool AdmobDisableConsent() override { return false; }
  bool AdmobTagForUnderAgeOfConsent() override { return true; }
  // Not part of IFirebaseWrapper, so it is reachable only through the concrete type and not
  // through FirebaseManager::Instance().
  bool ShowMoreGamesButton() { return true; }
};

// The run's remote settings back-end (BackEnds).
class FirebaseManager {
 public:
  // Null until a back-end is installed at start.
  static IFirebaseWrapper* Instance();
  // Takes ownership and destroys the back-end installed before, so a pointer kept from Instance()
  // is no longer valid afterwards. With no current run the new wrapper is discarded.
  static void SetInstance(std::unique_ptr<IFirebaseWrapper> wrapper);
  // With no back-end, ads stay off.
  static bool AdsDisabled() {
    IFirebaseWrapper* remote = Instance();
    return remote ? remote->AdsDisabled() : true;
  }
  static void InitializeApp() {
    if (IFirebaseWrapper* remote = Instance()) remote->InitializeApp();
  }
};
