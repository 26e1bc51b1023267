/*
 * Connects the game's settings and push messages to the services client. InitiliazeFirebaseApp
 * starts a dependency check whose callback registers the defaults, publishes the app handle, hooks
 * up messaging and then starts the fetch; FetchComplete activates what arrived. The getters wait
 * for none of this: they ask the client through Value, which falls back to the Defaults table, and
 * the integer ones then pass through Clamped. The app handle and the record of reported values
 * live in the current BackEnds, so each run starts without them.
 */
#include "game/core/FirebaseWrapperAndroid.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/base/Log.h"
#include "game/core/BackEnds.h"

using services::ConfigVariant;
using services::RemoteConfig;
using services::TaskResult;

namespace {

// A source other than Static means the client has a value for the key, and that value is returned
// as it is. For Static the table is searched; its keys are std::string, so the comparison is by
// text and not by pointer.
services::ConfigValue Value(const char* key) {
  services::ConfigValue v = RemoteConfig::GetValue(key);
  if (v.GetSource() != services::ConfigValue::Source::Static) return v;
  // Before the defaults are registered, the table's default answers.
  for (auto& [k, def] : FirebaseWrapperAndroid::Defaults())
    if (k == key) return services::ConfigValue(def, services::ConfigValue::Source::Default);
  // Reached by a key that neither the client nor the table knows; the client's static value is
  // passed on.
  return v;
}

// The caller picks the type, not the key, so the helper a getter uses has to agree with the type
// its key has in Defaults().
bool Bool(const char* key) { return Value(key).BooleanValue(); }
int64_t Long(const char* key) { return Value(key).LongValue(); }
std::string Text(const char* key) { return Value(key).StringValue(); }

}  // namespace

// Value and InitRemoteConfig both read this one table, so a setting has the same default before
// and after registration. Entries spell out their type, int64_t{2} and not 2, S(...) and not a
// bare literal, so that the variant holds the type the getter asks for.
const std::vector<std::pair<std::string, ConfigVariant>>& FirebaseWrapperAndroid::Defaults() {
  using S = std::string;
  // Never destroyed: the services worker may still read it while the process exits.
  static const auto& defaults = *new std::vector<std::pair<std::string, ConfigVariant>>{
      {ANDROID_ADS_DISABLED_KEY, false},
      {IOS_ADS_DISABLED_KEY, false},
      {SCREENS_FREE_KEY, int64_t{2}},
      {ANDROID_RATING_FREQUENCE_KEY, int64_t{5}},
      {IOS_RATING_FREQUENCE_KEY, int64_t{5}},
      {ADS_INTERSTITIAL_FREQUENCE_KEY, int64_t{2}},
      {IOS_NEWAPP, false},
      {ANDROID_NEWAPP, false},
      {NO_INTERNET_AD_LENGHT, int64_t{10}},
      {NO_INTERNET_AD_ENABLED, true},
      {ADMOB_APPID, S("ca-app-pub-6402917358164205~3927164058")},
      {ADMOB_BANNERID, S("ca-app-pub-6402917358164205/7152039486")},
      {ADMOB_INTERSTITIALID, S("ca-app-pub-6402917358164205/2846150937")},
      {ADS_FREQUENCE_COLORS_GAME_KEY, int64_t{2}},
      {ROUND_LENGTH_COLORS_GAME_KEY, int64_t{3}},
      {ANDROID_COLORINGAPP, true},
      {SHOW_MORE_GAMES_BUTTON, true},
      {ADMOB_USE_REWARDEDINTERSTITIALS, false},
      {ADMOB_RAISEADEVENTSONMAIN, true},
      {ADMOB_DISABLECONSENT, false},
      {ADMOB_CONSENTUNDERAGE, true},
  };
  return defaults;
}

void FirebaseWrapperAndroid::DebugLog(const std::string& s) { engine::Log::Debug(s); }

void FirebaseWrapperAndroid::InitiliazeFirebaseApp() {
  // A handle means that this run has already completed its initialisation. With no run load()
  // gives null, so the work goes ahead.
  if (FirebaseApp.load()) {
    DebugLog("Firebase is already initialized");
    return;
  }
  DebugLog("Inicializando Firebase");
  // Both steps run on the services worker, the fetch after the first whatever its outcome.
  services::Client::CheckAndFixDependencies([](services::DependencyStatus status) {
    if (status == services::DependencyStatus::Available) {
      // Comes before the handle is published, so the defaults have at least been handed to the
      // client by the time FirebaseApp reads as set.
      InitRemoteConfig();
      // Goes through AppHandle::operator=, which stores the pointer in the current run. From here
      // on AnalyticsWrapperAndroid::LogEvent sends its events instead of dropping them.
      FirebaseApp = services::App::DefaultInstance();
      // Both handlers are installed before StartPolling, so a message or token that arrives at
      // once already has a receiver.
      services::Messaging::SetMessageReceived(OnMessageReceived);
      services::Messaging::SetTokenReceived(OnTokenReceived);
      DebugLog("Firebase Messaging Initialized");
      services::Messaging::RequestPermissionAsync(
          [](TaskResult task) { LogTaskCompletion(task, "RequestPermissionAsync"); });
      services::Messaging::StartPolling();
    } else {
      engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                         services::DependencyStatusName(status));
    }
    FetchDataAsync();
  });
}

void FirebaseWrapperAndroid::InitRemoteConfig() {
  // The callback only logs and nothing waits for it, because Value answers from the same table in
  // the meantime.
  RemoteConfig::SetDefaultsAsync(Defaults(), [] { DebugLog("RemoteConfig configured and ready!"); });
}

void FirebaseWrapperAndroid::FetchDataAsync() {
  DebugLog("Fetching data...");
  RemoteConfig::FetchAsync(0, FetchComplete);
}

// The first switch only reports how the task ended. The second acts on the client's own record of
// the last fetch, so activation depends on LastFetchStatus and not on fetchTask.
void FirebaseWrapperAndroid::FetchComplete(const TaskResult& fetchTask) {
  switch (fetchTask.status) {
    case TaskResult::Status::Canceled:
      DebugLog("Fetch canceled.");
      break;
    case TaskResult::Status::Faulted:
      DebugLog("Fetch encountered an error.");
      break;
    case TaskResult::Status::Completed:
      DebugLog("Fetch completed successfully!");
      break;
  }
  services::ConfigInfo info = RemoteConfig::Info();
  switch (info.LastFetchStatus) {
    case services::FetchStatus::Success: {
      std::string line = "Remote data loaded and ready (last fetch time " + services::FormatTime(info.FetchTime) + ").";
      DebugLog(line);
      // The line is captured by value because the callback may run after this function has
      // returned. It is logged once before activation and again when activation calls back.
      RemoteConfig::ActivateAsync([line](TaskResult, bool) { DebugLog(line); });
      UpdateRemoteConfigLocally();
      break;
    }
    // Nothing is activated on this path, so the getters go on answering from what the client
    // already holds or from the table.
    case services::FetchStatus::Failure:
      if (info.LastFetchFailure == services::FetchFailure::Throttled)
        DebugLog("Fetch throttled until " + services::FormatTime(info.ThrottledEndTime));
      else if (info.LastFetchFailure == services::FetchFailure::Error)
        DebugLog("Fetch failed for unknown reason");
      break;
    case services::FetchStatus::Pending:
      DebugLog("Latest Fetch call still pending.");
      break;
  }
}

void FirebaseWrapperAndroid::UpdateRemoteConfigLocally() {
  std::vector<std::string> keys = RemoteConfig::Keys();
  for (const char* key : {ADMOB_APPID, ADMOB_BANNERID, ADMOB_INTERSTITIALID}) {
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
      DebugLog("Admob keys retrieved by firebase, reinitializing AdmobController");
      return;
    }
  }
}

// Each part of a message is optional: a missing notification, an empty field or an empty data map
// writes no line.
void FirebaseWrapperAndroid::OnMessageReceived(const services::FirebaseMessage& message) {
  DebugLog("Received a new message");
  if (message.Notification) {
    DebugLog("title: " + message.Notification->Title);
    DebugLog("body: " + message.Notification->Body);
  }
  if (!message.From.empty()) DebugLog("from: " + message.From);
  if (!message.Link.empty()) DebugLog("link: " + message.Link);
  if (!message.Data.empty()) {
    DebugLog("data:");
    for (auto& [key, value] : message.Data) DebugLog("  " + key + ": " + value);
  }
}

void FirebaseWrapperAndroid::OnTokenReceived(const std::string&) {
  // The token identifies the device to a push service: never in the log.
  DebugLog("Received a registration token");
}

// True only for a completed task. The operation name starts the outcome line, so different tasks
// can share this function and still be told apart in the log.
bool FirebaseWrapperAndroid::LogTaskCompletion(const TaskResult& task, const std::string& operation) {
  switch (task.status) {
    case TaskResult::Status::Canceled:
      DebugLog(operation + " canceled.");
      return false;
    case TaskResult::Status::Faulted:
      DebugLog(operation + " encounted an error.");
      // One line per error. An error from the client gets its code name in front: codeName
      // "Denied" with text "no" gives "Error.Denied: no", while another error gives just its text.
      for (const services::ServiceError& e : task.errors)
        DebugLog((e.fromClient ? "Error." + e.codeName + ": " : std::string()) + e.text);
      return false;
    case TaskResult::Status::Completed:
      DebugLog(operation + " completed");
      return true;
  }
  // Gives the function a result for a status value outside the three cases.
  return false;
}

// Needs lowest <= highest, as std::clamp is undefined otherwise. With limits 1 and 100, a remote 0
// returns 1 and warns; reading 0 again returns 1 silently; a later 250 returns 100 with a new
// warning.
int64_t FirebaseWrapperAndroid::Clamped(const char* key, int64_t value, int64_t lowest, int64_t highest) {
  int64_t c = std::clamp(value, lowest, highest);
  BackEnds* run = BackEnds::Current();
  // Values in range leave before the mutex is taken. Without a run there is nowhere to remember
  // what was reported, so the value is still clamped but no warning is written.
  if (c == value || !run) return c;
  // Covers the lookup and the write together, so two threads that read the same bad value at once
  // produce one warning and not two.
  std::lock_guard lock(run->warnedMutex);
  auto it = run->warned.find(key);
  if (it == run->warned.end() || it->second != value) {
    // Only the last reported value of a key is kept, so the sequence 0, 250, 0 against limits 1
    // and 100 warns three times.
    run->warned[key] = value;
    engine::Log::Warning(std::string("Remote value ") + key + " = " + std::to_string(value) +
                         " is out of range; using " + std::to_string(c));
  }
  return c;
}

// AppHandle has no data of its own: each load looks up the current run, so the handle reads as
// null again once that run has ended and none is current.
services::App* FirebaseWrapperAndroid::AppHandle::load() const {
  BackEnds* run = BackEnds::Current();
  return run ? run->firebaseApp.load() : nullptr;
}

// Can be const, as the constexpr FirebaseApp requires, because it changes the run and not this
// object. With no run the pointer is dropped.
const FirebaseWrapperAndroid::AppHandle& FirebaseWrapperAndroid::AppHandle::operator=(services::App* app) const {
  if (BackEnds* run = BackEnds::Current()) run->firebaseApp = app;
  return *this;
}

bool FirebaseWrapperAndroid::AdsDisabled() { return Bool(ANDROID_ADS_DISABLED_KEY); }
// The key is passed twice: Long reads the value with it, and Clamped uses it to name the setting
// in a warning and to remember what was reported.
int64_t FirebaseWrapperAndroid::ScreensFree() { return Clamped(SCREENS_FREE_KEY, Long(SCREENS_FREE_KEY), 0, 1000); }
int64_t FirebaseWrapperAndroid::RatingFrequence() {
  return Clamped(ANDROID_RATING_FREQUENCE_KEY, Long(ANDROID_RATING_FREQUENCE_KEY), 0, 1000);
}
int64_t FirebaseWrapperAndroid::InterstitialAdsFrequence() {
  return Clamped(ADS_INTERSTITIAL_FREQUENCE_KEY, Long(ADS_INTERSTITIAL_FREQUENCE_KEY), 0, 1000);
}
bool FirebaseWrapperAndroid::ShowNewApp() { return Bool(ANDROID_NEWAPP); }
int64_t FirebaseWrapperAndroid::NoInternetAdDuration() {
  // The lower limit is 1, as in RoundLenghtColorsGame, whereas the frequency settings accept 0. A
  // remote 90 comes back as 60.
  return Clamped(NO_INTERNET_AD_LENGHT, Long(NO_INTERNET_AD_LENGHT), 1, 60);
}
bool FirebaseWrapperAndroid::NoInternetEnabled() { return Bool(NO_INTERNET_AD_ENABLED); }
std::string FirebaseWrapperAndroid::AdmobAppId() { return Text(ADMOB_APPID); }
std::string FirebaseWrapperAndroid::AdmobBannerId() { return Text(ADMOB_BANNERID); }
std::string FirebaseWrapperAndroid::AdmobInterstitialId() { return Text(ADMOB_INTERSTITIALID); }
int64_t FirebaseWrapperAndroid::AdsFrequenceColorsGame() {
  return Clamped(ADS_FREQUENCE_COLORS_GAME_KEY, Long(ADS_FREQUENCE_COLORS_GAME_KEY), 0, 1000);
}
int64_t FirebaseWrapperAndroid::RoundLenghtColorsGame() {
  return Clamped(ROUND_LENGTH_COLORS_GAME_KEY, Long(ROUND_LENGTH_COLORS_GAME_KEY), 1, 100);
}
bool FirebaseWrapperAndroid::ShowColoringApp() { return Bool(ANDROID_COLORINGAPP); }
bool FirebaseWrapperAndroid::UseRewardedInterstitialAds() { return Bool(ADMOB_USE_REWARDEDINTERSTITIALS); }
bool FirebaseWrapperAndroid::RaiseAdEventsOnMainThread() { return Bool(ADMOB_RAISEADEVENTSONMAIN); }
bool FirebaseWrapperAndroid::AdmobDisableConsent() { return Bool(ADMOB_DISABLECONSENT); }
bool FirebaseWrapperAndroid::AdmobTagForUnderAgeOfConsent() { return Bool(ADMOB_CONSENTUNDERAGE); }
// Not an override, since the interface has no such getter; callers need this concrete type.
bool FirebaseWrapperAndroid::ShowMoreGamesButton() { return Bool(SHOW_MORE_GAMES_BUTTON); }
