#include "game/monetisation/AdsManager.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "adsdk/Consent.h"
#include "adsdk/MobileAds.h"
#include "engine/base/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/platform/Links.h"
#include "game/core/FirebaseManager.h"
#include "game/core/GameMaster.h"
#include "game/dialogs/ParentalControlDialogController.h"
#include "game/monetisation/ConsentForm.h"
#include "game/monetisation/NetworkManager.h"
#include "game/monetisation/NoInternetAdDialog.h"
#include "services/ConfigFile.h"

namespace Log = engine::Log;

namespace {

// A tap on an ad never leaves the app by itself: a grown-up answers the gate first, and only
// then does the allow-listed opener see the link. The gate switches the scene's buttons off
// while it is open and gives them back itself as it goes.
void AdClicked(const std::string& link, std::function<void()> done) {
  auto* gate = ParentalControlDialogController::Create(nullptr);
  if (!gate) {
    if (done) done();
    return;
  }
  auto finished = std::make_shared<std::function<void()>>(std::move(done));
  gate->OnParentalControlValidated.Subscribe([link, finished](auto*, const engine::EventArgs&) {
    engine::Links::Open(link);
    if (auto f = std::exchange(*finished, nullptr)) f();
  });
  gate->OnParentalControlClosed.Subscribe([finished](auto*, const engine::EventArgs&) {
    if (auto f = std::exchange(*finished, nullptr)) f();
  });
  gate->ShowDialog();
}

// Ads turned off for this run (bought, a school, a kiosk), or no ad location to come from:
// the network never starts, so the screens' requests end here; a failed banner would
// otherwise probe the network and make the offline fallback screen stand in for ads nobody
// wants.
bool AdsOffForTheRun() { return !AdsManager::AdsWillShow(); }

void Forward(const AdsManager::RunEvent& to, GoogleAdmobController* sender, const engine::EventArgs& args) {
  if (to.HasSubscribers()) to.Raise(sender, args);
}

AdsState*& CurrentState() {
  static AdsState* current = nullptr;
  return current;
}

// The current run's facade state; null (said once per call) with none.
AdsState* Run(const char* call) {
  AdsState* state = CurrentState();
  if (!state && call) {
    static std::vector<std::string> said;
    if (std::find(said.begin(), said.end(), call) == said.end()) {
      said.emplace_back(call);
      Log::Warning(std::string("Ads: AdsManager::") + call + " with no ads state (no run); it does nothing");
    }
  }
  return state;
}

}  // namespace

AdsState::AdsState() : previous(std::exchange(CurrentState(), this)) {}

AdsState::~AdsState() {
  client.reset();  // while the state is still current: its views' ends may ask the facade
  if (CurrentState() == this) CurrentState() = previous;
}

AdsState* AdsState::Current() { return CurrentState(); }

AdsManager::Ev* AdsManager::RunEvent::Get() const {
  AdsState* s = CurrentState();
  if (!s) return nullptr;
  return kind_ == Rewarded               ? &s->onRewarded
         : kind_ == RewardedFailedToShow ? &s->onRewardedFailedToShow
                                         : &s->onAdClosed;
}

engine::SubscriptionId AdsManager::RunEvent::Subscribe(Ev::Handler handler, const engine::Object* owner) const {
  Ev* ev = Get();
  if (!ev) return Run("event subscription"), 0;
  return ev->Subscribe(std::move(handler), owner);
}

void AdsManager::RunEvent::Unsubscribe(engine::SubscriptionId id) const {
  if (Ev* ev = Get()) ev->Unsubscribe(id);
}

bool AdsManager::RunEvent::HasSubscribers() const {
  Ev* ev = Get();
  return ev && ev->HasSubscribers();
}

void AdsManager::RunEvent::Raise(GoogleAdmobController* sender, const engine::EventArgs& args) const {
  if (Ev* ev = Get()) ev->Raise(sender, args);
}

bool AdsManager::showNoInternetAd() {
  AdsState* s = Run(nullptr);
  return s && s->showNoInternetAd;
}

GoogleAdmobController* AdsManager::client() {
  AdsState* s = Run(nullptr);
  return s ? s->client.get() : nullptr;
}

bool AdsManager::IsBannerPortrait() {
  AdsState* s = Run(nullptr);
  return s && s->isBannerPortrait;
}

bool AdsManager::IsBannerVisible() {
  AdsState* s = Run(nullptr);
  return s && s->isBannerVisible;
}

void AdsManager::Initialize() {
  adsdk::MobileAds::SetServerUrl(services::ConfigFile::Get("AdServerUrl"));
  adsdk::MobileAds::SetClickHandler(AdClicked);
  adsdk::ConsentForm::SetFormPresenter(ConsentFormDialog::Present);
  AdsState* s = Run("Initialize");
  if (!s) return;
  if (!s->client) {
    s->client = std::make_unique<GoogleAdmobController>();
    GoogleAdmobController* client = s->client.get();
    client->_consentController = std::make_unique<ConsentController>();
    client->TestMode = false;
    client->OnAdLoadedEvent.Subscribe([](auto*, const engine::EventArgs&) { AdLoaded(); });
    client->OnAdFailedToLoadEvent.Subscribe([](auto*, const engine::EventArgs&) { AdFailedToLoad(); });
    client->OnAdFailedToShowEvent.Subscribe(
        [](auto* s, const engine::EventArgs& a) { Forward(OnRewardedFailedToShow, s, a); });
    client->OnRewardedAdNotLoadedEvent.Subscribe(
        [](auto* s, const engine::EventArgs& a) { Forward(OnRewardedFailedToShow, s, a); });
    client->OnUserEarnedRewardEvent.Subscribe([](auto* s, const engine::EventArgs& a) { Forward(OnRewarded, s, a); });
    client->OnAdClosedEvent.Subscribe([](auto* s, const engine::EventArgs& a) { Forward(OnAdClosed, s, a); });
  }
  // No consent step and no start without an ad location: nothing would ever show.
  if (AdsWillShow()) s->client->Initialize();
}

bool AdsManager::AdsWillShow() {
  GameMaster* gm = GameMaster::instance();
  const std::string location = services::ConfigFile::Get("AdServerUrl");
  return (!gm || gm->GameWithAds) && !location.empty() && adsdk::MobileAds::AcceptsServerUrl(location);
}

void AdsManager::ShowBanner(bool portrait) {
  AdsState* s = Run("ShowBanner");
  if (!s) return;
  s->isBannerVisible = true;
  if (!s->client || AdsOffForTheRun()) return;
  if (portrait != s->isBannerPortrait) {
    s->client->RequestBannerAd(portrait);
    return;
  }
  s->client->ShowBanner(portrait);
  Log::Debug("AdsManager.ShowBanner");
}

void AdsManager::HideBanner() {
  AdsState* s = Run("HideBanner");
  if (!s) return;
  s->isBannerVisible = false;
  if (s->client) s->client->HideBannerAd();
}

void AdsManager::ShowInterstitial() {
  AdsState* s = Run("ShowInterstitial");
  if (!s || !s->client || AdsOffForTheRun()) return;
  IFirebaseWrapper* remote = FirebaseManager::Instance();
  const bool fallbackAllowed = remote ? remote->NoInternetEnabled() : true;
  if (!s->showNoInternetAd || !fallbackAllowed || NetworkManager::IsInternetAvailable()) {
    s->client->ShowInterstitialAd();
    return;
  }
  Log::Debug("NO-ADS: Mostrando cartel de No Ads");
  if (NoInternetAdDialog* dialog = NoInternetAdDialog::Create()) dialog->ShowDialog();
}

void AdsManager::ShowRewarded() {
  AdsState* s = Run("ShowRewarded");
  if (s && s->client && !AdsOffForTheRun()) s->client->ShowRewardedAd();
}

void AdsManager::ShowRewardedInterstitial() {
  AdsState* s = Run("ShowRewardedInterstitial");
  if (s && s->client && !AdsOffForTheRun()) s->client->ShowRewardedInterstitialAd();
}

void AdsManager::AdFailedToLoad() {
  // The probe answers later, off the frame; a load that succeeded meanwhile wins.
  AdsState* s = Run("AdFailedToLoad");
  if (!s) return;
  const unsigned loadsAtFailure = s->loads;
  NetworkManager::CheckAsync([s, loadsAtFailure](bool online) {
    // The probe answers only while its run lasts; this state ends after the probe.
    if (online || AdsState::Current() != s || s->loads != loadsAtFailure) return;
    Log::Debug("NO-ADS: Activo cartel de no ADS");
    s->showNoInternetAd = true;
  });
}

void AdsManager::AdLoaded() {
  AdsState* s = Run("AdLoaded");
  if (!s) return;
  ++s->loads;
  Log::Debug("NO-ADS: Desactivo cartel de no ADS");
  s->showNoInternetAd = false;
  if (!s->client) return;
  if (s->isBannerVisible)
    s->client->ShowBanner(s->isBannerPortrait);
  else
    s->client->HideBannerAd();
}
