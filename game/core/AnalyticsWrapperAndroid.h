/*
 * Declares the event and parameter names and the back-end that sends them. Operations with
 * parameters, and the game start, are defined in the source file and go straight to the client;
 * those with only a name are forwarded here to LogEvent, which checks readiness first.
 */
#pragma once
// The analytics back-end on our services client: each facade operation becomes one named
// event with its parameters. The guarded route drops events (with a debug line) until the
// client is ready; the interstitial count lives in the settings store and reports milestones.
// Stateless.
#include <string>

#include "game/core/AnalyticsManager.h"
#include "services/Analytics.h"

// Holds no data of its own, so replacing one instance with another loses nothing; the ad count
// outlives both.
class AnalyticsWrapperAndroid : public IAnalyticsWrapper {
 public:
  // These strings are what the receiving side sees. Changing one makes later events arrive under a
  // different name from those already collected, even though the code still compiles.
  static constexpr const char* EVENT_AD_REWARD_PROMPT = "ad_reward_prompt";
  static constexpr const char* EVENT_AD_REWARD_IMPRESSION = "ad_reward_impression";
  static constexpr const char* EVENT_LEVEL_FAIL = "level_fail";
  static constexpr const char* EVENT_LEVEL_SUCCESS = "level_success";
  static constexpr const char* EVENT_LEVEL_WRONG_ANSWER = "level_wrong_answer";
  static constexpr const char* EVENT_GAME_START = "game_start";
  static constexpr const char* EVENT_GAME_COMPLETE = "game_complete";
  static constexpr const char* EVENT_NEW_APP_CLICKED = "new_app_clicked";
  static constexpr const char* EVENT_NEW_APP_DOWNLOAD = "new_app_download";
  static constexpr const char* EVENT_LOAD_AD_REQ = "load_ad_request";
  static constexpr const char* EVENT_LOAD_AD_FAIL = "load_ad_fail";
  static constexpr const char* EVENT_LOAD_AD_SUC = "load_ad_succeed";
  static constexpr const char* EVENT_LOAD_AD_NO_INTERNET = "load_ad_no_internet";
  static constexpr const char* EVENT_LOAD_AD_DISMISS = "load_ad_dismiss";
  static constexpr const char* EVENT_NEW_COLORING_APP_CLICKED = "new_app_coloring_clicked";
  static constexpr const char* EVENT_NEW_COLORING_APP_DOWNLOAD = "new_app_coloring_download";
  // A prefix, not a whole event name: LogAdView appends an underscore and the count, as in
  // "ads_count_10".
  static constexpr const char* EVENT_ADS_COUNT = "ads_count";
  // Shared by the two reward events, so prompts and impressions can be matched by ad unit.
  static constexpr const char* PARAM_AD_UNIT_ID = "ad_unit_id";
  // Whole seconds, sent with the outcome of a level along with the attempts and the hint flag.
  static constexpr const char* PARAM_ELAPSED_TIME_SEC = "elapsed_time_sec";
  // Sent as 1 or 0, not as text.
  static constexpr const char* PARAM_HINT_USED = "hint_used";
  static constexpr const char* PARAM_NUMBER_OF_ATTEMPTS = "number_of_attempts";
  static constexpr const char* PARAM_NUMBER_OF_CORRECT_ANSWERS = "number_of_correct_answers";
  static constexpr const char* SCREEN_MAIN = "main";
  static constexpr const char* SCREEN_GAME = "game";
  // The client's standard level events and their level-name parameter.
  static constexpr const char* EVENT_LEVEL_START = "level_start";
  static constexpr const char* EVENT_LEVEL_END = "level_end";
  static constexpr const char* PARAM_LEVEL_NAME = "level_name";

  void LogGameStart() override;
  void LogScreenDisplayed(int screenCount) override;
  void LogLevelStart(const std::string& levelName) override;
  void LogLevelWrongAnswer(const std::string& levelName) override;
  void LogAdRewardPrompt(const std::string& adUnitId) override;
  void LogAdRewardImpression(const std::string& adUnitId) override;
  void LogLevelEnd(const std::string& levelName) override;
  // The int arguments are widened to 64 bits before they are sent.
  void LogLevelSuccess(const std::string& levelName, int numberOfAttemps, int elapsedTimeInSec, bool hintUsed) override;
  void LogLevelFail(const std::string& levelName, int numberOfAttempts, int elapsedTimeInSec, bool hintUsed) override;
  void LogGameComplete(int numberOfCorrectAnswers) override;
  // Sends an event of its own and stores nothing, so later events do not carry the screen's name.
  void SetScreenName(const std::string& screenName) override;
  // The one-line overrides from here on carry no parameters and take the guarded route, so an ad
  // event raised before the client is ready is lost rather than delayed.
  void LogNewAppClicked() override { LogEvent(EVENT_NEW_APP_CLICKED); }
  void LogNewAppDownload() override { LogEvent(EVENT_NEW_APP_DOWNLOAD); }
  void LogAdLoadRequest() override { LogEvent(EVENT_LOAD_AD_REQ); }
  void LogAdLoadFailed() override { LogEvent(EVENT_LOAD_AD_FAIL); }
  void LogAdLoadSuceeed() override { LogEvent(EVENT_LOAD_AD_SUC); }
  void LogAdLoadNoInternet() override { LogEvent(EVENT_LOAD_AD_NO_INTERNET); }
  void LogAdLoadDismiss() override { LogEvent(EVENT_LOAD_AD_DISMISS); }
  // Not a plain forward like its neighbours: each call raises the stored count by one, so call it
  // once per ad shown.
  void LogAdView() override;
  void LogNewColoringAppClicked() override { LogEvent(EVENT_NEW_COLORING_APP_CLICKED); }
  void LogNewColoringAppDownload() override { LogEvent(EVENT_NEW_COLORING_APP_DOWNLOAD); }
  // The guarded route.
  void LogEvent(const std::string& eventName) override;

  // Whether the n-th interstitial is reported.
  static bool IsAdsMilestone(int n);
};
