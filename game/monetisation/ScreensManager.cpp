/*
 * Decides after each counted screen which single thing may follow it: a rating prompt, an
 * interstitial, a banner or nothing. NewScreenDisplayed stores the new count through GameMaster,
 * then tests the cases in a fixed order and stops at the first match. The frequencies are read
 * from the remote settings on each call, so a changed value counts from the next screen.
 */
#include "game/monetisation/ScreensManager.h"

#include <climits>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/FirebaseManager.h"
#include "game/core/GameMaster.h"
#include "game/monetisation/AdsManager.h"

using namespace engine;

namespace {
// The remote defaults, for a run without a remote back-end.
int64_t ScreensFree() { return FirebaseManager::Instance() ? FirebaseManager::Instance()->ScreensFree() : 2; }
int64_t RatingFrequence() { return FirebaseManager::Instance() ? FirebaseManager::Instance()->RatingFrequence() : 5; }
int64_t InterstitialAdsFrequence() {
  return FirebaseManager::Instance() ? FirebaseManager::Instance()->InterstitialAdsFrequence() : 2;
}
}  // namespace

void ScreensManager::Awake() {
  // A duplicate leaves before it registers or is made persistent, so the first instance stays the
  // one in use.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(GetGameObject());
    return;
  }
  instance_ = this;
  engine::DontDestroyOnLoad(GetGameObject());
}

void ScreensManager::OnDestroy() {
  // A duplicate destroyed by Awake passes through here too and must not clear the real instance.
  if (instance_.Get() == this) instance_.Reset();
}

void ScreensManager::NewScreenDisplayed(bool bannerEnabled) {
  GameMaster* gm = GameMaster::instance();
  // Without a GameMaster the count is not kept, so each screen is number 1 and no rating prompt is
  // shown.
  const int stored = gm ? gm->ScreenCount() : 0;
  // The stored count is 32-bit: it stops at its largest value instead of wrapping negative.
  const int n = stored < INT_MAX ? stored + 1 : INT_MAX;
  if (gm) gm->SetScreenCount(n);
  AnalyticsManager::LogScreenDisplayed(n);
  Log::Debug("Screens Count: " + std::to_string(n));

  // With the defaults 2, 5 and 2, screens 1 and 2 bring nothing, 3 at most a banner, 4 an
  // interstitial and 5 the prompt. Screen 10 fits both rhythms: the prompt wins until the app is
  // rated, then the interstitial takes the slot.
  if (ScreensFree() >= n) return;
  if (gm && !gm->IsAppRated && IsSlot(n, RatingFrequence())) {
    ShowRatingDialog();
    return;
  }
  // Tested after the rating slot, so switching ads off remotely does not stop the prompts.
  if (FirebaseManager::AdsDisabled()) {
    Log::Debug("Ads disabled by firebase remote config, no ads to print");
    return;
  }
  if (IsSlot(n, InterstitialAdsFrequence())) {
    ShowAds();
    return;
  }
  if (bannerEnabled) AdsManager::ShowBanner(false);
}

// Puts the prompt under the first active root canvas, at that canvas's position. When the canvas
// or the template is missing it logs and gives up, and the caller still shows no ad for that
// screen.
void ScreensManager::ShowRatingDialog() {
  Log::Debug("ScreensManager.ShowRatingDialog");
  Canvas* first = nullptr;
  for (Canvas* c : Canvas::All())
    if (c && c->IsRootCanvas() && c->GetGameObject()->ActiveInHierarchy()) {
      first = c;
      break;
    }
  if (!first) {
    Log::Warning("ScreensManager: no UI canvas for the rating prompt");
    return;
  }
  ObjectTemplate t = LoadTemplate(RatingTemplatePath);
  if (!t) {
    Log::Warning("ScreensManager: no rating prompt at " + RatingTemplatePath);
    return;
  }
  Transform* parent = first->GetTransform();
  GameObject* go = Instantiate(t, parent->Position(), 0, parent);
  if (auto* prompt = go ? go->GetComponent<RatingDialogController>() : nullptr) prompt->ShowDialog();
}

void ScreensManager::ShowAds() {
  // The banner goes first, so it is not left up along with the interstitial.
  AdsManager::HideBanner();
  Log::Debug("ScreensManager.ShowAds");
  AdsManager::ShowInterstitial();
}
