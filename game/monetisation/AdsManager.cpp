#include "game/monetisation/AdsManager.h"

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

void Forward(AdsManager::Ev& to, GoogleAdmobController* sender, const engine::EventArgs& args) {
  if (to.HasSubscribers()) to.Raise(sender, args);
}

}  // namespace

void AdsManager::Initialize() {
  adsdk::MobileAds::SetServerUrl(services::ConfigFile::Get("AdServerUrl"));
  adsdk::MobileAds::SetClickHandler(AdClicked);
  adsdk::ConsentForm::SetFormPresenter(ConsentFormDialog::Present);
  if (!client_) {
    client_ = new GoogleAdmobController();
    client_->_consentController = std::make_unique<ConsentController>();
    client_->TestMode = false;
    client_->OnAdLoadedEvent.Subscribe([](auto*, const engine::EventArgs&) { AdLoaded(); });
    client_->OnAdFailedToLoadEvent.Subscribe([](auto*, const engine::EventArgs&) { AdFailedToLoad(); });
    client_->OnAdFailedToShowEvent.Subscribe(
        [](auto* s, const engine::EventArgs& a) { Forward(OnRewardedFailedToShow, s, a); });
    client_->OnRewardedAdNotLoadedEvent.Subscribe(
        [](auto* s, const engine::EventArgs& a) { Forward(OnRewardedFailedToShow, s, a); });
    client_->OnUserEarnedRewardEvent.Subscribe([](auto* s, const engine::EventArgs& a) { Forward(OnRewarded, s, a); });
    client_->OnAdClosedEvent.Subscribe([](auto* s, const engine::EventArgs& a) { Forward(OnAdClosed, s, a); });
  }
  // No consent step and no start without an ad location: nothing would ever show.
  if (AdsWillShow()) client_->Initialize();
}

bool AdsManager::AdsWillShow() {
  GameMaster* gm = GameMaster::instance();
  const std::string location = services::ConfigFile::Get("AdServerUrl");
  return (!gm || gm->GameWithAds) && !location.empty() && adsdk::MobileAds::AcceptsServerUrl(location);
}

void AdsManager::ShowBanner(bool portrait) {
  isBannerVisible_ = true;
  if (!client_ || AdsOffForTheRun()) return;
  if (portrait != isBannerPortrait_) {
    client_->RequestBannerAd(portrait);
    return;
  }
  client_->ShowBanner(portrait);
  Log::Debug("AdsManager.ShowBanner");
}

void AdsManager::HideBanner() {
  isBannerVisible_ = false;
  if (client_) client_->HideBannerAd();
}

void AdsManager::ShowInterstitial() {
  if (!client_ || AdsOffForTheRun()) return;
  IFirebaseWrapper* remote = FirebaseManager::Instance();
  const bool fallbackAllowed = remote ? remote->NoInternetEnabled() : true;
  if (!showNoInternetAd_ || !fallbackAllowed || NetworkManager::IsInternetAvailable()) {
    client_->ShowInterstitialAd();
    return;
  }
  Log::Debug("NO-ADS: Mostrando cartel de No Ads");
  if (NoInternetAdDialog* dialog = NoInternetAdDialog::Create()) dialog->ShowDialog();
}

void AdsManager::ShowRewarded() {
  if (client_ && !AdsOffForTheRun()) client_->ShowRewardedAd();
}

void AdsManager::ShowRewardedInterstitial() {
  if (client_ && !AdsOffForTheRun()) client_->ShowRewardedInterstitialAd();
}

void AdsManager::AdFailedToLoad() {
  // The probe answers later, off the frame; a load that succeeded meanwhile wins.
  const unsigned loadsAtFailure = loads_;
  NetworkManager::CheckAsync([loadsAtFailure](bool online) {
    if (online || loads_ != loadsAtFailure) return;
    Log::Debug("NO-ADS: Activo cartel de no ADS");
    showNoInternetAd_ = true;
  });
}

void AdsManager::AdLoaded() {
  ++loads_;
  Log::Debug("NO-ADS: Desactivo cartel de no ADS");
  showNoInternetAd_ = false;
  if (!client_) return;
  if (isBannerVisible_)
    client_->ShowBanner(isBannerPortrait_);
  else
    client_->HideBannerAd();
}

void AdsManager::Reset() {
  delete std::exchange(client_, nullptr);
  showNoInternetAd_ = false;
  isBannerPortrait_ = false;
  isBannerVisible_ = false;
  loads_ = 0;
  OnRewarded.Clear();
  OnRewardedFailedToShow.Clear();
  OnAdClosed.Clear();
  GoogleAdmobController::_isInitialized.reset();
}
