/*
 * Turns analytics calls into named events with typed parameters and hands them to the services
 * client. Events with a fixed name go straight out through Send, while free-form ones pass through
 * LogEvent, which first checks that the Firebase app handle is set. LogAdView also keeps a stored
 * running count of ad views and reports it through LogEvent at certain milestones only.
 */
#include "game/core/AnalyticsWrapperAndroid.h"

#include <climits>

#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/FirebaseWrapperAndroid.h"
#include "game/core/GameMaster.h"

using services::Analytics;
using services::AnalyticsParams;

namespace {

// Does not look at FirebaseApp, unlike LogEvent, so these events are handed to the client even
// before the handle is set.
void Send(const char* name, const AnalyticsParams& params = {}) { Analytics::LogEvent(name, params); }

// Shared by success and failure so that both events carry the same four parameters. The integers
// are widened to int64_t, and the hint flag is sent as 1 or 0.
AnalyticsParams LevelOutcome(const std::string& levelName, int attempts, int seconds, bool hintUsed) {
  return {{AnalyticsWrapperAndroid::PARAM_LEVEL_NAME, levelName},
          {AnalyticsWrapperAndroid::PARAM_NUMBER_OF_ATTEMPTS, int64_t{attempts}},
          {AnalyticsWrapperAndroid::PARAM_ELAPSED_TIME_SEC, int64_t{seconds}},
          {AnalyticsWrapperAndroid::PARAM_HINT_USED, int64_t{hintUsed ? 1 : 0}}};
}

}  // namespace

void AnalyticsWrapperAndroid::LogGameStart() { Send(EVENT_GAME_START); }
void AnalyticsWrapperAndroid::LogScreenDisplayed(int screenCount) {
  Send("screen_views", {{"screen_count", int64_t{screenCount}}});
}
void AnalyticsWrapperAndroid::LogLevelStart(const std::string& levelName) {
  Send(EVENT_LEVEL_START, {{PARAM_LEVEL_NAME, levelName}});
}
void AnalyticsWrapperAndroid::LogLevelWrongAnswer(const std::string& levelName) {
  Send(EVENT_LEVEL_WRONG_ANSWER, {{PARAM_LEVEL_NAME, levelName}});
}
void AnalyticsWrapperAndroid::LogAdRewardPrompt(const std::string& adUnitId) {
  Send(EVENT_AD_REWARD_PROMPT, {{PARAM_AD_UNIT_ID, adUnitId}});
}
void AnalyticsWrapperAndroid::LogAdRewardImpression(const std::string& adUnitId) {
  Send(EVENT_AD_REWARD_IMPRESSION, {{PARAM_AD_UNIT_ID, adUnitId}});
}
void AnalyticsWrapperAndroid::LogLevelEnd(const std::string& levelName) {
  Send(EVENT_LEVEL_END, {{PARAM_LEVEL_NAME, levelName}});
}
void AnalyticsWrapperAndroid::LogLevelSuccess(const std::string& levelName, int attempts, int seconds, bool hintUsed) {
  Send(EVENT_LEVEL_SUCCESS, LevelOutcome(levelName, attempts, seconds, hintUsed));
}
void AnalyticsWrapperAndroid::LogLevelFail(const std::string& levelName, int attempts, int seconds, bool hintUsed) {
  Send(EVENT_LEVEL_FAIL, LevelOutcome(levelName, attempts, seconds, hintUsed));
}
void AnalyticsWrapperAndroid::LogGameComplete(int numberOfCorrectAnswers) {
  Send(EVENT_GAME_COMPLETE, {{PARAM_NUMBER_OF_CORRECT_ANSWERS, int64_t{numberOfCorrectAnswers}}});
}
void AnalyticsWrapperAndroid::SetScreenName(const std::string& screenName) {
  Send("ScreenView", {{"ScreenName", screenName}});
}

void AnalyticsWrapperAndroid::LogEvent(const std::string& eventName) {
  // The services worker sets this handle once its dependency check succeeds. Until then, and when
  // there is no run, the event is dropped, not queued.
  if (FirebaseWrapperAndroid::FirebaseApp.load()) {
    Analytics::LogEvent(eventName);
    return;
  }
  engine::Log::Debug("Event " + eventName + " not logged, firebase is not yet initialized.");
}

// Matches exact counts: 10 is reported, 11 is not, and nothing after 1000 is. This limits the
// number of distinct event names to eight.
bool AnalyticsWrapperAndroid::IsAdsMilestone(int n) {
  for (int m : {1, 5, 10, 20, 50, 100, 500, 1000})
    if (n == m) return true;
  return false;
}

void AnalyticsWrapperAndroid::LogAdView() {
  GameMaster* gm = GameMaster::instance();
  // The game master is looked up once, so the count is read and written by the same route; with no
  // game master both use the settings store under the same key.
  const int stored = gm ? gm->AdsCounter() : engine::SettingsStore::GetInt("AdsCounter", 0);
  // The stored count is 32-bit: it stops at its largest value instead of wrapping negative.
  const int n = stored < INT_MAX ? stored + 1 : INT_MAX;
  if (gm)
    gm->SetAdsCounter(n);
  else
    engine::SettingsStore::SetInt("AdsCounter", n);
  // With 4 stored, n is 5 and the name ends in "_5"; 5 is a milestone, so it is sent. The next
  // view gives 6, which only reaches the debug log.
  std::string name = std::string(EVENT_ADS_COUNT) + "_" + std::to_string(n);
  // The new count is already saved here, so a milestone that LogEvent drops is not tried again on
  // the next view.
  if (IsAdsMilestone(n)) {
    LogEvent(name);
    engine::Log::Debug("Reporting event: ads_count AdsCount:" + name);
  }
  engine::Log::Debug("LogAdView AdsCount:" + name);
}
