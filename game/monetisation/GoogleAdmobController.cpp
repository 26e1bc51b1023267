/*
 * Drives the ad client from its start to a steady supply of loaded ads. Control runs from
 * Initialize through GatherConsent and StartSdk to LoadsAllowed, which sends a waiting banner
 * request and, once, the first preloads. After that the full-screen kinds keep themselves going: a
 * failed load books a retry through RetryLater, and closing a shown ad asks for the next one. Load
 * and retry callbacks reach the controller through alive_, since they can come after its end. A
 * successful load of any format sets all the retry waits back to zero.
 */
#include "game/monetisation/GoogleAdmobController.h"

#include <cmath>
#include <utility>

#include "adsdk/Consent.h"
#include "engine/base/Log.h"
#include "engine/base/Numbers.h"
#include "engine/core/Task.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/FirebaseManager.h"
#include "game/core/GameMaster.h"

namespace Log = engine::Log;

const char* const GoogleAdmobController::TestBannerId = "ca-app-pub-3940256099942544/6300978111";
const char* const GoogleAdmobController::TestInterstitialId = "ca-app-pub-3940256099942544/1033173712";
const char* const GoogleAdmobController::TestRewardedId = "ca-app-pub-3940256099942544/5224354917";

namespace {

// Tells RetryAfter which load to repeat; the values travel as int because the header, which
// declares RetryLater, does not know this enum.
enum Kind { kInterstitial, kRewarded, kRewardedInterstitial };

// A float as the platform prints numbers: 5 -> "5", 7.5 -> "7.5".
std::string NumberText(float value) { return engine::ShortestText(value); }

// Can be null, so callers test it and bring their own default: under-age tag on, events on the
// main thread, consent not switched off, the plain rewarded kind.
IFirebaseWrapper* Remote() { return FirebaseManager::Instance(); }

// The retry wait, on the persistent game master so that it survives scene changes; it ends
// quietly when the controller is gone.
engine::Task RetryAfter(float seconds, std::weak_ptr<GoogleAdmobController*> controller, int kind) {
  // The parameters are taken by value because the coroutine needs them after the wait; a reference
  // to the controller's delay or to alive_ could outlast the controller.
  co_await engine::Wait(seconds);
  auto alive = controller.lock();
  GoogleAdmobController* c = alive ? *alive : nullptr;
  if (!c) co_return;
  if (kind == kInterstitial)
    c->RequestAndLoadInterstitialAd();
  else if (kind == kRewarded)
    c->RequestAndLoadRewardedAd();
  else
    c->RequestAndLoadRewardedInterstitialAd();
}

}  // namespace

GoogleAdmobController::GoogleAdmobController() : alive_(std::make_shared<GoogleAdmobController*>(this)) {}

// Clearing the pointer covers a callback that has already locked alive_ and holds it beyond this
// point: it reads null. Later callbacks get nothing from lock(), as alive_ itself is gone. That is
// why they test both the lock and the pointer.
GoogleAdmobController::~GoogleAdmobController() { *alive_ = nullptr; }

void GoogleAdmobController::PrintStatus(const std::string& message) const { Log::Debug(message); }

void GoogleAdmobController::Raise(Ev& event, const engine::EventArgs& args) {
  if (event.HasSubscribers()) event.Raise(this, args);
}

// TestMode is looked at first, so the remote ids are not even read while it is on. The other id
// methods follow the same order.
std::string GoogleAdmobController::BannerId() const {
  return TestMode ? TestBannerId : (Remote() ? Remote()->AdmobBannerId() : "");
}
std::string GoogleAdmobController::InterstitialId() const {
  return TestMode ? TestInterstitialId : (Remote() ? Remote()->AdmobInterstitialId() : "");
}
std::string GoogleAdmobController::RewardedId() const {
  return TestMode ? TestRewardedId : (Remote() ? Remote()->AdmobRewardedId() : "");
}
// There is no separate test unit for this kind: in TestMode it shares the one of the rewarded ad.
std::string GoogleAdmobController::RewardedInterstitialId() const {
  return TestMode ? TestRewardedId : (Remote() ? Remote()->AdmobRewardedInterstitialId() : "");
}

// ---- start-up ------------------------------------------------------------------------------

void GoogleAdmobController::Initialize() {
  adsdk::MobileAds::SetiOSAppPauseOnBackground(true);
  if (!Remote() || Remote()->RaiseAdEventsOnMainThread()) adsdk::MobileAds::RaiseAdEventsOnUnityMainThread(true);
  adsdk::RequestConfiguration configuration;
  configuration.TestDeviceIds.push_back("SIMULATOR");
  for (const std::string& id : TestDeviceID) configuration.TestDeviceIds.push_back(id);
  configuration.tagForUnderAgeOfConsent = Remote() ? Remote()->AdmobTagForUnderAgeOfConsent() : true;
  // Set before StartSdk, so the under-age tag and the test devices are in place before the first
  // ad request.
  adsdk::MobileAds::SetRequestConfiguration(configuration);
  // Starting early only saves time. With consent switched off remotely the client may start
  // without an answer, but CanLoadAds still holds the loads back until the consent controller
  // allows requests.
  if ((Remote() && Remote()->AdmobDisableConsent()) || (_consentController && _consentController->CanRequestAds()))
    StartSdk();
  // Runs after an early start as well: the consent information is updated on each Initialize, and
  // loads held back by the early start are released from its callback.
  GatherConsent();
}

void GoogleAdmobController::GatherConsent() {
  PrintStatus("Google Mobile Ads gathering consent.");
  if (!_consentController) return;
  std::weak_ptr<GoogleAdmobController*> weak = alive_;
  _consentController->GatherConsent(
      [weak](std::optional<std::string> error) {
        auto alive = weak.lock();
        GoogleAdmobController* self = alive ? *alive : nullptr;
        if (!self) return;
        if (error)
          self->PrintStatus("Failed to gather consent with error: " + *error);
        else
          self->PrintStatus("Google Mobile Ads consent updated: " + adsdk::ConsentStatusName());
        // An error does not end the matter by itself. The module may allow requests although this
        // update failed, so CanRequestAds alone decides whether to go on.
        if (!self->_consentController->CanRequestAds()) return;
        // Started early (consent switched off remotely), its loads waited for this answer.
        if (_isInitialized == true)
          self->LoadsAllowed();
        else
          self->StartSdk();
      },
      TestDeviceID);
}

void GoogleAdmobController::StartSdk() {
  // Any value, false or true, means that the start was already asked for. Initialize and the
  // consent callback can both come here in one run; the second call then does nothing, and if the
  // start is still under way, its completion leads to LoadsAllowed.
  if (_isInitialized.has_value()) return;
  _isInitialized = false;
  PrintStatus("Google Mobile Ads Initializing.");
  std::weak_ptr<GoogleAdmobController*> weak = alive_;
  adsdk::MobileAds::Initialize([weak](std::optional<adsdk::InitializationStatus> status) {
    auto alive = weak.lock();
    GoogleAdmobController* self = alive ? *alive : nullptr;
    if (!status) {
      Log::Debug("Google Mobile Ads initialization failed.");
      _isInitialized.reset();
      return;
    }
    // The controller is looked up again inside the posted call, because it can be destroyed
    // between this callback and the call's turn on the main thread.
    adsdk::MobileAds::RunOnMainThread([weak] {
      auto again = weak.lock();
      if (GoogleAdmobController* c = again ? *again : nullptr) c->LoadsAllowed();
    });
    if (self) self->PrintStatus("Google Mobile Ads initialization complete.");
    _isInitialized = true;
  });
}

bool GoogleAdmobController::CanLoadAds() const {
  // Comparing the optional with true makes both "not asked" and "still starting" count as no.
  // Consent is asked afresh at each call instead of being remembered; without a consent controller
  // the start alone decides.
  return _isInitialized == true && (!_consentController || _consentController->CanRequestAds());
}

adsdk::AdRequest GoogleAdmobController::CreateAdRequest() const {
  // Personalised only when a grown-up agreed on the consent form.
  adsdk::AdRequest request;
  // Read at each request, so an answer stored by the consent form counts from the next load on;
  // ads already loaded keep the request they were made with.
  request.NonPersonalized =
      !GameMaster::ParseBool(engine::SettingsStore::GetString("ConsentPersonalisedAds", ""), false);
  return request;
}

void GoogleAdmobController::LoadsAllowed() {
  // Where consent is required, nothing is asked for before it is given, whatever the remote
  // consent switch says.
  if (!CanLoadAds()) {
    PrintStatus("Ads wait for consent.");
    return;
  }
  // Can be reached from both the client's start and the consent answer. Each exchange marks its
  // work as taken before doing it, so a second pass neither repeats the waiting banner nor starts
  // the preloads again.
  if (auto portrait = std::exchange(pendingBanner_, std::nullopt)) RequestBannerAd(*portrait);
  if (!std::exchange(loadsStarted_, true)) FirstLoads();
}

void GoogleAdmobController::FirstLoads() {
  if (FirebaseManager::AdsDisabled()) return;
  RequestAndLoadInterstitialAd();
  if (RewardedAdsActive) {
    // Only one of the two rewarded kinds is preloaded. IsRewardedAdLoaded reads the same remote
    // switch, so the two must stay in step.
    if (Remote() && Remote()->UseRewardedInterstitialAds())
      RequestAndLoadRewardedInterstitialAd();
    else
      RequestAndLoadRewardedAd();
  }
}

// One success is taken as a sign for all kinds. If the interstitial wait stood at 15 and the
// rewarded one at 20, a loaded banner clears both, and their next failures wait 5 and 10 seconds.
void GoogleAdmobController::ResetRetryDelays() {
  timeToRetryInterstitialLoad = 0;
  timeToRetryRewardedLoad = 0;
  timeToRetryRewardedInterstitialLoad = 0;
}

void GoogleAdmobController::RetryLater(float& delay, float step, int kind) {
  // The delay is the caller's own field, so it grows by one step with each failure in a row: with
  // a step of 5 the interstitial waits 5, then 10, then 15 seconds. There is no upper limit; only
  // ResetRetryDelays brings it down.
  delay += step;
  PrintStatus("Waiting " + NumberText(delay) + " seconds to retry Ad loading");
  if (GameMaster* gm = GameMaster::instance())
    gm->StartCoroutine(RetryAfter(delay, alive_, kind));
  else
    Log::Warning("Ads: no game master to wait on; the ad load is not retried");
}

// ---- banner --------------------------------------------------------------------------------

void GoogleAdmobController::RequestBannerAd(bool portrait) {
  if (!CanLoadAds()) {
    PrintStatus("Banner ad waits until ads may load (the client started, consent given).");
    // Only the last wish is kept: a portrait request followed by a landscape one leaves false
    // here, and LoadsAllowed then asks for one landscape banner.
    pendingBanner_ = portrait;  // asked for once loads are allowed
    return;
  }
  std::string id = BannerId();
  PrintStatus("Requesting Banner with AdUnitID: " + id);
  // The old view must go first. The assignment below would build the new view before deleting the
  // old one, and two banners would exist for a moment.
  DestroyBannerAd();
  auto size = portrait ? adsdk::AdSize::GetPortraitAnchoredAdaptiveBannerAdSizeWithWidth(adsdk::AdSize::FullWidth)
                       : adsdk::AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(adsdk::AdSize::FullWidth);
  bannerView = std::make_unique<adsdk::BannerView>(id, size, adsdk::AdPosition::Bottom);
  adsdk::BannerView* view = bannerView.get();
  // The callbacks can hold plain this, unlike those of the loads, because the controller owns the
  // view and takes it along at its end.
  view->OnBannerAdLoaded = [this] {
    PrintStatus("Banner ad loaded.");
    ResetRetryDelays();
    Raise(OnAdLoadedEvent);
  };
  view->OnBannerAdLoadFailed = [this](const adsdk::AdError& error) {
    PrintStatus("Banner ad failed to load with error: " + error.GetMessage());
    // A failed banner books no retry here; the event is all that follows.
    Raise(OnAdFailedToLoadEvent);
  };
  view->OnAdImpressionRecorded = [this] { PrintStatus("Banner ad recorded an impression."); };
  view->OnAdClicked = [this] { PrintStatus("Banner ad recorded a click."); };
  view->OnAdFullScreenContentOpened = [this] {
    PrintStatus("Banner ad opening.");
    Raise(OnAdOpeningEvent);
  };
  view->OnAdFullScreenContentClosed = [this] {
    PrintStatus("Banner ad closed.");
    Raise(OnAdClosedEvent);
  };
  // Comes last, so that the handlers are attached before any result of the load can arrive.
  view->LoadAd(CreateAdRequest());
}

void GoogleAdmobController::ShowBanner(bool portrait) {
  if (FirebaseManager::AdsDisabled()) return;
  // An existing view is shown as it was built; portrait matters only when a new one has to be
  // requested.
  if (bannerView)
    bannerView->Show();
  else
    RequestBannerAd(portrait);
  PrintStatus("SHOW BANNER");
}

void GoogleAdmobController::HideBannerAd() {
  // Done before the view is checked, since a waiting request usually has no view yet. Otherwise a
  // banner hidden before loads were allowed would still appear once they are.
  pendingBanner_.reset();
  if (!bannerView) return;
  PrintStatus("HIDE BANNER");
  bannerView->Hide();
}

void GoogleAdmobController::DestroyBannerAd() { bannerView.reset(); }

// ---- interstitial --------------------------------------------------------------------------

void GoogleAdmobController::RequestAndLoadInterstitialAd() {
  std::string id = InterstitialId();
  PrintStatus("Requesting Interstitial with AdUnitID: " + id);
  // Drops the held ad before asking for the next, so ShowInterstitialAd reports "not ready" until
  // the new one arrives.
  DestroyInterstitialAd();
  std::weak_ptr<GoogleAdmobController*> weak = alive_;
  adsdk::InterstitialAd::Load(
      id, CreateAdRequest(), [weak](std::shared_ptr<adsdk::InterstitialAd> ad, std::optional<adsdk::AdError> error) {
        auto alive = weak.lock();
        GoogleAdmobController* self = alive ? *alive : nullptr;
        if (!self) return;
        if (error) {
          self->PrintStatus("Interstitial ad failed to load with error: " + error->GetMessage());
          self->InterstitialLoadFailed(error);
          return;
        }
        // Neither an ad nor an error counts as a failure too; LoadError then stays empty in the
        // event.
        if (!ad) {
          self->PrintStatus("Interstitial ad failed to load.");
          self->InterstitialLoadFailed(std::nullopt);
          return;
        }
        self->PrintStatus("Interstitial ad loaded.");
        self->ResetRetryDelays();
        // Raised before the ad is stored, so a handler must not expect to find this ad in
        // interstitialAd yet.
        self->Raise(self->OnAdLoadedEvent);
        self->interstitialAd = ad;
        ad->OnAdFullScreenContentOpened = [self] {
          self->PrintStatus("Interstitial ad opening.");
          self->Raise(self->OnAdOpeningEvent);
        };
        ad->OnAdFullScreenContentClosed = [self] {
          self->PrintStatus("Interstitial ad closed.");
          // The next load is asked for before the closed event goes out, so handlers run with the
          // replacement already requested.
          self->RequestAndLoadInterstitialAd();
          self->Raise(self->OnAdClosedEvent);
        };
      });
}

void GoogleAdmobController::InterstitialLoadFailed(std::optional<adsdk::AdError> error) {
  // The retry is booked before the event is raised, so it does not depend on what the handlers do.
  RetryLater(timeToRetryInterstitialLoad, 5, kInterstitial);
  AdLoadErrorEventArgs args;
  args.LoadError = std::move(error);
  Raise(OnAdFailedToLoadEvent, args);
}

void GoogleAdmobController::ShowInterstitialAd() {
  if (FirebaseManager::AdsDisabled()) return;
  // Holding an ad is not enough, as it can still refuse to be shown. In either case no event is
  // raised, unlike for the rewarded kinds; the caller sees nothing happen.
  if (!interstitialAd || !interstitialAd->CanShowAd()) {
    PrintStatus("Interstitial ad is not ready yet");
    return;
  }
  interstitialAd->Show();
  AnalyticsManager::LogAdView();
}

void GoogleAdmobController::DestroyInterstitialAd() {
  if (!interstitialAd) return;
  // A shown ad keeps its overlay until it is closed; only its handle goes.
  if (!interstitialAd->IsShowing()) interstitialAd->Destroy();
  interstitialAd.reset();
}

// ---- rewarded kinds (nothing in the app asks for them) ------------------------------------

void GoogleAdmobController::RequestAndLoadRewardedAd() {
  // The earlier ad is not dropped here: rewardedAd keeps it until a successful load replaces it.
  std::string id = RewardedId();
  PrintStatus("Requesting Rewarded Ad with AdUnitID: " + id);
  std::weak_ptr<GoogleAdmobController*> weak = alive_;
  adsdk::InterstitialAd::Load(id, CreateAdRequest(),
                              [weak](std::shared_ptr<adsdk::InterstitialAd> ad, std::optional<adsdk::AdError> error) {
                                auto alive = weak.lock();
                                GoogleAdmobController* self = alive ? *alive : nullptr;
                                if (!self) return;
                                if (error || !ad) {
                                  if (error)
                                    self->PrintStatus("Rewarded ad failed to load with error: " + error->GetMessage());
                                  // The wait grows in steps of 10 seconds, and no load-failure
                                  // event is raised for this kind.
                                  self->RetryLater(self->timeToRetryRewardedLoad, 10, kRewarded);
                                  if (!error) self->PrintStatus("Rewarded ad failed to load.");
                                  return;
                                }
                                self->PrintStatus("Rewarded ad loaded.");
                                self->ResetRetryDelays();
                                self->Raise(self->OnAdLoadedEvent);
                                self->rewardedAd = ad;
                                ad->OnAdFullScreenContentOpened = [self] {
                                  self->PrintStatus("Rewarded ad opening.");
                                  self->Raise(self->OnAdOpeningEvent);
                                };
                                ad->OnAdFullScreenContentClosed = [self] {
                                  self->PrintStatus("Rewarded ad closed.");
                                  self->rewarded = true;  // watched to the end
                                  self->PrintStatus("Rewarded ad granted a reward: 1");
                                  // All kinds load as InterstitialAd, so the reward is granted
                                  // when the ad closes. The order is reward, next load, closed
                                  // event: a handler of the closed event can count on the reward
                                  // having been announced.
                                  self->Raise(self->OnUserEarnedRewardEvent);
                                  self->RequestAndLoadRewardedAd();
                                  AdClosedEventArgs args;
                                  args.Rewarded = self->rewarded;
                                  self->Raise(self->OnAdClosedEvent, args);
                                };
                                ad->OnAdFullScreenContentFailed = [self](const adsdk::AdError& e) {
                                  self->PrintStatus("Rewarded ad failed to show with error: " + e.GetMessage());
                                  AdErrorEventArgs args;
                                  args.AdError = e;
                                  self->Raise(self->OnAdFailedToShowEvent, args);
                                };
                              });
}

void GoogleAdmobController::RequestAndLoadRewardedInterstitialAd() {
  std::weak_ptr<GoogleAdmobController*> weak = alive_;
  adsdk::InterstitialAd::Load(
      RewardedInterstitialId(), CreateAdRequest(),
      [weak](std::shared_ptr<adsdk::InterstitialAd> ad, std::optional<adsdk::AdError> error) {
        auto alive = weak.lock();
        GoogleAdmobController* self = alive ? *alive : nullptr;
        if (!self) return;
        if (error || !ad) {
          self->PrintStatus(error ? "Rewarded interstitial ad failed to load with error: " + error->GetMessage()
                                  : std::string("Rewarded interstitial ad failed to load."));
          // Has a wait of its own, so failures here do not lengthen the one of the plain rewarded
          // ad: 10, 20, 30 seconds in a row.
          self->RetryLater(self->timeToRetryRewardedInterstitialLoad, 10, kRewardedInterstitial);
          return;
        }
        self->PrintStatus("Rewarded interstitial ad loaded.");
        self->ResetRetryDelays();
        self->Raise(self->OnAdLoadedEvent);
        self->rewardedInterstitialAd = ad;
        // Opening this kind only prints a status; OnAdOpeningEvent is not raised.
        ad->OnAdFullScreenContentOpened = [self] { self->PrintStatus("Rewarded interstitial ad opening."); };
        ad->OnAdFullScreenContentClosed = [self] {
          self->PrintStatus("Rewarded interstitial ad closed.");
          self->rewarded = true;
          self->PrintStatus("Rewarded interstitial granded a reward: 1");
          self->Raise(self->OnUserEarnedRewardEvent);
          self->RequestAndLoadRewardedInterstitialAd();
          AdClosedEventArgs args;
          args.Rewarded = self->rewarded;
          self->Raise(self->OnAdClosedEvent, args);
        };
        ad->OnAdFullScreenContentFailed = [self](const adsdk::AdError& e) {
          self->PrintStatus("Rewarded interstitial ad failed to show with error: " + e.GetMessage());
          AdErrorEventArgs args;
          args.AdError = e;
          self->Raise(self->OnAdFailedToShowEvent, args);
        };
      });
}

bool GoogleAdmobController::IsRewardedAdLoaded() const {
  // Tells only that an ad object is held, not that it can be shown now; the show methods ask
  // CanShowAd as well.
  if (Remote() && Remote()->UseRewardedInterstitialAds()) return rewardedInterstitialAd != nullptr;
  return rewardedAd != nullptr;
}

void GoogleAdmobController::ShowRewardedAd() {
  if (rewardedAd && rewardedAd->CanShowAd()) {
    rewardedAd->Show();
    return;
  }
  PrintStatus("Rewarded ad is not ready yet.");
  // Lets the caller react at once when there is nothing to show; no load is started from here.
  Raise(OnRewardedAdNotLoadedEvent);
}

void GoogleAdmobController::ShowRewardedInterstitialAd() {
  if (rewardedInterstitialAd && rewardedInterstitialAd->CanShowAd()) {
    rewardedInterstitialAd->Show();
    return;
  }
  PrintStatus("Rewarded interstitial ad is not ready yet.");
  Raise(OnRewardedAdNotLoadedEvent);
}
