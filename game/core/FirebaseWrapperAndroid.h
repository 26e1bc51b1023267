#pragma once
// The remote-settings back-end on our services client: registers every key's default, fetches
// and activates the remote document once per run, answers the getters from the client's
// current values (clamping those that would break a game), and logs push messages.
// Stateless; the client holds the values, the run's BackEnds what this learns in a run.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/core/FirebaseManager.h"
#include "services/Messaging.h"
#include "services/RemoteConfig.h"

class FirebaseWrapperAndroid : public IFirebaseWrapper {
 public:
  static constexpr const char* ANDROID_ADS_DISABLED_KEY = "android_ads_disabled";
  static constexpr const char* IOS_ADS_DISABLED_KEY = "ios_ads_disabled";
  static constexpr const char* SCREENS_FREE_KEY = "screens_free";
  static constexpr const char* ANDROID_RATING_FREQUENCE_KEY = "rating_dialog_frequence";
  static constexpr const char* IOS_RATING_FREQUENCE_KEY = "rating_dialog_frequence_ios";
  static constexpr const char* ADS_INTERSTITIAL_FREQUENCE_KEY = "ads_interstitial_frequence";
  static constexpr const char* IOS_NEWAPP = "ios_new_app";
  static constexpr const char* ANDROID_NEWAPP = "android_new_app";
  static constexpr const char* NO_INTERNET_AD_LENGHT = "no_internet_ad_lenght";
  static constexpr const char* NO_INTERNET_AD_ENABLED = "no_internet_ad_enabled";
  static constexpr const char* ADMOB_APPID = "admob_appid";
  static constexpr const char* ADMOB_BANNERID = "admob_bannerid";
  static constexpr const char* ADMOB_INTERSTITIALID = "admob_interstitialid";
  static constexpr const char* ADS_FREQUENCE_COLORS_GAME_KEY = "ads_frequence_colors_game";
  static constexpr const char* ROUND_LENGTH_COLORS_GAME_KEY = "round_length_colors_game";
  static constexpr const char* ANDROID_COLORINGAPP = "android_coloring_app";
  static constexpr const char* SHOW_MORE_GAMES_BUTTON = "show_more_games_button";
  static constexpr const char* ADMOB_USE_REWARDEDINTERSTITIALS = "admob_use_rewarded_interstitials";
  static constexpr const char* ADMOB_RAISEADEVENTSONMAIN = "admob_raise_ad_events_on_main";
  static constexpr const char* ADMOB_DISABLECONSENT = "admob_disable_consent";
  static constexpr const char* ADMOB_CONSENTUNDERAGE = "admob_consent_under_age";

  // Empty until the client is ready; set once on the services worker. The run's (BackEnds):
  // with no run it stays empty.
  struct AppHandle {
    services::App* load() const;
    const AppHandle& operator=(services::App* app) const;
  };
  static constexpr AppHandle FirebaseApp{};

  // The keys with their defaults, in registration order.
  static const std::vector<std::pair<std::string, services::ConfigVariant>>& Defaults();

  void InitializeApp() override { InitiliazeFirebaseApp(); }
  void InitiliazeFirebaseApp();
  static void InitRemoteConfig();
  static void FetchDataAsync();
  static void FetchComplete(const services::TaskResult& fetchTask);
  static void UpdateRemoteConfigLocally();
  static void OnMessageReceived(const services::FirebaseMessage& message);
  static void OnTokenReceived(const std::string& token);
  static bool LogTaskCompletion(const services::TaskResult& task, const std::string& operation);
  static void DebugLog(const std::string& s);

  bool AdsDisabled() override;
  int64_t ScreensFree() override;
  int64_t RatingFrequence() override;
  int64_t InterstitialAdsFrequence() override;
  bool ShowNewApp() override;
  int64_t NoInternetAdDuration() override;
  bool NoInternetEnabled() override;
  std::string AdmobAppId() override;
  std::string AdmobBannerId() override;
  std::string AdmobInterstitialId() override;
  std::string AdmobRewardedId() override { return ""; }
  std::string AdmobRewardedInterstitialId() override { return ""; }
  int64_t AdsFrequenceColorsGame() override;
  int64_t RoundLenghtColorsGame() override;
  bool ShowColoringApp() override;
  bool UseRewardedInterstitialAds() override;
  bool RaiseAdEventsOnMainThread() override;
  bool AdmobDisableConsent() override;
  bool AdmobTagForUnderAgeOfConsent() override;
  bool ShowMoreGamesButton();

  // The game's limits for a remote integer; out-of-range values are clamped with one warning
  // per key and value.
  static int64_t Clamped(const char* key, int64_t value, int64_t lowest, int64_t highest);
  // Back to "not started" (tests: a fresh run in the same process).
};
