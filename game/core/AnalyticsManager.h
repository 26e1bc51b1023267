/*
 * Callers report events through the static functions of AnalyticsManager, which fetch the back-end
 * from Wrapper() and pass their arguments on unchanged. The back-end is looked up anew for each
 * event, so after SetInstance the next event goes to the new one. SetDefaultFactory matters only
 * if it runs before the first event of a run, because that event makes the back-end that the run
 * then keeps.
 */
#pragma once
// The analytics facade: one back-end, created on first use, with one forwarding operation per
// reported event. The default back-end sends (AnalyticsWrapperAndroid); AnalyticsWrapperIOS
// reports nothing and logs three kinds of event (tests, fallback).
#include <functional>
#include <memory>
#include <string>

// The reporting operations are pure virtual, so a new event does not compile until each concrete
// back-end, test fakes included, implements it. The facade needs its own forwarding function as
// well.
class IAnalyticsWrapper {
 public:
  // Back-ends are owned and deleted through std::unique_ptr<IAnalyticsWrapper>, which needs the
  // destructor to be virtual.
  virtual ~IAnalyticsWrapper() = default;
  virtual void LogGameStart() = 0;
  virtual void LogScreenDisplayed(int screenCount) = 0;
  virtual void LogLevelStart(const std::string& levelName) = 0;
  virtual void LogLevelWrongAnswer(const std::string& levelName) = 0;
  virtual void LogAdRewardPrompt(const std::string& adUnitId) = 0;
  virtual void LogAdRewardImpression(const std::string& adUnitId) = 0;
  virtual void LogLevelEnd(const std::string& levelName) = 0;
  // Attempts come before seconds. Both are int, so swapping them still compiles and only shows up
  // as wrong figures in the reports.
  virtual void LogLevelSuccess(const std::string& levelName, int numberOfAttemps, int elapsedTimeInSec,
                               bool hintUsed) = 0;
  virtual void LogLevelFail(const std::string& levelName, int numberOfAttempts, int elapsedTimeInSec,
                            bool hintUsed) = 0;
  virtual void LogGameComplete(int numberOfCorrectAnswers) = 0;
  // Although named as a setter, it is sent by the Android back-end as an event of its own with the
  // name as its parameter.
  virtual void SetScreenName(const std::string& screenName) = 0;
  virtual void LogNewAppClicked() = 0;
  virtual void LogNewAppDownload() = 0;
  virtual void LogAdLoadRequest() = 0;
  virtual void LogAdLoadFailed() = 0;
  virtual void LogAdLoadSuceeed() = 0;
  virtual void LogAdLoadNoInternet() = 0;
  virtual void LogAdLoadDismiss() = 0;
  virtual void LogAdView() = 0;
  virtual void LogNewColoringAppClicked() = 0;
  virtual void LogNewColoringAppDownload() = 0;
  // Takes a free-form name. The Android back-end drops the event, with a debug line, while its app
  // handle is not yet set, so callers cannot count on delivery early in a run.
  virtual void LogEvent(const std::string& eventName) = 0;
};

// Keeps no state, so one shared object can serve all callers; Wrapper() hands out a static one
// when there is no run.
class AnalyticsWrapperIOS : public IAnalyticsWrapper {
 public:
  void LogGameStart() override {}
  void LogScreenDisplayed(int) override {}
  void LogLevelStart(const std::string&) override {}
  void LogLevelWrongAnswer(const std::string&) override {}
  void LogAdRewardPrompt(const std::string&) override {}
  void LogAdRewardImpression(const std::string&) override {}
  void LogLevelEnd(const std::string&) override {}
  void LogLevelSuccess(const std::string&, int, int, bool) override {}
  void LogLevelFail(const std::string&, int, int, bool) override {}
  void LogGameComplete(int) override {}
  void SetScreenName(const std::string&) override {}
  void LogNewAppClicked() override {}
  void LogNewAppDownload() override {}
  void LogAdLoadRequest() override {}
  void LogAdLoadFailed() override {}
  void LogAdLoadSuceeed() override {}
  void LogAdLoadNoInternet() override {}
  void LogAdLoadDismiss() override {}
  void LogAdView() override {}
  // These three are defined in AnalyticsManager.cpp, which keeps the log header out of this one.
  void LogNewColoringAppClicked() override;
  void LogNewColoringAppDownload() override;
  void LogEvent(const std::string& eventName) override;
};

// Has static functions only. The back-end belongs to the current BackEnds, so it is destroyed with
// that run and the next run makes its own.
class AnalyticsManager {
 public:
  // The back-end in use; the default one is made on first use and kept for the run
  // (BackEnds). With no run, one that records nothing.
  static IAnalyticsWrapper& Wrapper();
  // Replaces the back-end (tests, fallback).
  static void SetInstance(std::unique_ptr<IAnalyticsWrapper> wrapper);
  // Unlike Wrapper(), this creates nothing and gives no warning, so asking does not change the
  // state. It is false both when there is no run and when the run has not needed a back-end yet.
  static bool HasInstance();
  // What Wrapper() creates when nothing is installed.
  static void SetDefaultFactory(std::function<std::unique_ptr<IAnalyticsWrapper>()> factory);

  // Any of these forwarding calls may be the one that creates the back-end, so the first event of
  // a run also pays for running the factory.
  static void LogGameStart() { Wrapper().LogGameStart(); }
  static void LogScreenDisplayed(int screenCount) { Wrapper().LogScreenDisplayed(screenCount); }
  static void LogLevelStart(const std::string& levelName) { Wrapper().LogLevelStart(levelName); }
  static void LogLevelWrongAnswer(const std::string& levelName) { Wrapper().LogLevelWrongAnswer(levelName); }
  static void LogAdRewardPrompt(const std::string& adUnitId) { Wrapper().LogAdRewardPrompt(adUnitId); }
  static void LogAdRewardImpression(const std::string& adUnitId) { Wrapper().LogAdRewardImpression(adUnitId); }
  static void LogLevelEnd(const std::string& levelName) { Wrapper().LogLevelEnd(levelName); }
  static void LogLevelSuccess(const std::string& levelName, int attempts, int seconds, bool hintUsed) {
    Wrapper().LogLevelSuccess(levelName, attempts, seconds, hintUsed);
  }
  static void LogLevelFail(const std::string& levelName, int attempts, int seconds, bool hintUsed) {
    Wrapper().LogLevelFail(levelName, attempts, seconds, hintUsed);
  }
  static void LogGameComplete(int numberOfCorrectAnswers) { Wrapper().LogGameComplete(numberOfCorrectAnswers); }
  static void SetScreenName(const std::string& screenName) { Wrapper().SetScreenName(screenName); }
  static void LogNewAppClicked() { Wrapper().LogNewAppClicked(); }
  static void LogNewAppDownload() { Wrapper().LogNewAppDownload(); }
  static void LogAdLoadRequest() { Wrapper().LogAdLoadRequest(); }
  static void LogAdLoadFailed() { Wrapper().LogAdLoadFailed(); }
  static void LogAdLoadSuceeed() { Wrapper().LogAdLoadSuceeed(); }
  static void LogAdLoadNoInternet() { Wrapper().LogAdLoadNoInternet(); }
  static void LogAdLoadDismiss() { Wrapper().LogAdLoadDismiss(); }
  static void LogAdView() { Wrapper().LogAdView(); }
  static void LogNewColoringAppClicked() { Wrapper().LogNewColoringAppClicked(); }
  static void LogNewColoringAppDownload() { Wrapper().LogNewColoringAppDownload(); }
  static void LogEvent(const std::string& eventName) { Wrapper().LogEvent(eventName); }
  // A new back-end from the default factory.
  static std::unique_ptr<IAnalyticsWrapper> MakeDefault();
};
