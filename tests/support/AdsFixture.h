#pragma once
// Shared pieces of the ads and cadence tests: remote values a test sets field by field, an
// analytics back-end that records what it is told, and a log recorder of every line.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adsdk/Consent.h"
#include "adsdk/MobileAds.h"
#include "app/run/RunContext.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/platform/WebRequest.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/FirebaseManager.h"
#include "game/monetisation/AdsManager.h"
#include "game/monetisation/NetworkManager.h"
#include "services/ConfigFile.h"

namespace testsupport {

// The remote defaults (as the remote back-end registers them), each one settable.
struct RemoteValues : FirebaseWrapperIOS {
  bool adsDisabled = false, noInternetEnabled = true, disableConsent = false, underAge = true, onMain = true;
  int64_t screensFree = 2, ratingFrequence = 5, interstitialFrequence = 2, noInternetDuration = 10;
  int64_t colorsGameFrequence = 2, colorsGameRoundLength = 3;
  std::string bannerId = "banner-unit", interstitialId = "interstitial-unit";
  bool AdsDisabled() override { return adsDisabled; }
  int64_t ScreensFree() override { return screensFree; }
  int64_t RatingFrequence() override { return ratingFrequence; }
  int64_t InterstitialAdsFrequence() override { return interstitialFrequence; }
  int64_t NoInternetAdDuration() override { return noInternetDuration; }
  int64_t AdsFrequenceColorsGame() override { return colorsGameFrequence; }
  int64_t RoundLenghtColorsGame() override { return colorsGameRoundLength; }
  bool NoInternetEnabled() override { return noInternetEnabled; }
  std::string AdmobBannerId() override { return bannerId; }
  std::string AdmobInterstitialId() override { return interstitialId; }
  bool RaiseAdEventsOnMainThread() override { return onMain; }
  bool AdmobDisableConsent() override { return disableConsent; }
  bool AdmobTagForUnderAgeOfConsent() override { return underAge; }
};

struct RecordedAnalytics : AnalyticsWrapperIOS {
  std::vector<int> screens;
  int adViews = 0, noInternet = 0, dismiss = 0;
  void LogScreenDisplayed(int n) override { screens.push_back(n); }
  void LogAdView() override { ++adViews; }
  void LogAdLoadNoInternet() override { ++noInternet; }
  void LogAdLoadDismiss() override { ++dismiss; }
};

// Installs both as the app's back-ends; the facades own them, the test keeps the pointers.
inline void InstallFakeServices(RemoteValues*& values, RecordedAnalytics*& recorded) {
  auto remote = std::make_unique<RemoteValues>();
  values = remote.get();
  FirebaseManager::SetInstance(std::move(remote));
  auto analytics = std::make_unique<RecordedAnalytics>();
  recorded = analytics.get();
  AnalyticsManager::SetInstance(std::move(analytics));
}

// What a new process would hold of the engine's side of ads: no transfer or answer pending,
// no config. (The ads' own state is the test's fresh run context.)
inline void ForgetAdsRun() {
  engine::WebRequest::Shutdown();
  engine::MainThread::Clear();
  services::ConfigFile::Clear();
}

// Every log line of every level, in order.
class LogLines {
 public:
  LogLines() {
    engine::Log::SetHook([this](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
  }
  ~LogLines() { engine::Log::SetHook(nullptr); }
  int Count(std::string_view needle) const {
    int n = 0;
    for (auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }
  // Index of the first line containing needle at or after from, -1 when none.
  int Find(std::string_view needle, int from = 0) const {
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
      if (lines[i].find(needle) != std::string::npos) return i;
    return -1;
  }
  std::vector<std::string> lines;
};

}  // namespace testsupport
