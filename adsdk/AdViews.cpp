/*
 * Builds the banner and the interstitial from the engine's UI objects and turns presses on them
 * into callbacks. A request goes through MobileAds::LoadContent, whose answer either fills a
 * banner's view at once or becomes an interstitial that waits for Show. Each handle keeps a shared
 * pointer to its own address and the lambdas hold only weak copies of it, so an answer or a press
 * that outlives the handle finds nothing and stops. Whether a banner is visible is decided in
 * Apply alone, from the flags the other methods set.
 */
#include "adsdk/AdViews.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Picture.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Render.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace adsdk {
namespace {

constexpr int kBannerOrder = 900;         // above every scene overlay
constexpr int kInterstitialOrder = 1000;  // above the banner
// In seconds. An ad that asks for less, or for nothing, still keeps its close button back this
// long.
constexpr double kShortestCloseDelay = 2;

// Null without a renderer, a picture or a texture. The views are then built all the same, with an
// image that has no sprite.
std::shared_ptr<Sprite> SpriteOf(const std::shared_ptr<Picture>& picture) {
  Renderer* r = Renderer::Current();
  if (!r || !picture) return nullptr;
  auto texture = r->CreateTexture(*picture);
  return texture ? Sprite::FromTexture(texture) : nullptr;
}

// Without a renderer a 1280 x 720 screen is assumed, so the size sums below still have a screen to
// work on.
int ScreenWidth() { return Renderer::Current() ? Renderer::Current()->Width() : 1280; }
int ScreenHeight() { return Renderer::Current() ? Renderer::Current()->Height() : 720; }

// A root overlay canvas in screen pixels, kept across scene changes.
GameObject* Overlay(const std::string& name, int order) {
  BuildScope build;
  GameObject* root = CreateGameObject(name);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::ScreenSpaceOverlay;
  canvas->SetSortingOrder(order);
  DontDestroyOnLoad(root);
  return root;
}

// Anchors are fractions of the parent: {0, 0} to {1, 1} with a zero size fills it, as the
// interstitial's cover does.
RectTransform* Box(const std::string& name, Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size,
                   Vec2 position = {0, 0}) {
  GameObject* go = CreateGameObject(name, parent);
  RectTransform* rt = RectTransform::Of(go);
  rt->SetAnchors(anchorMin, anchorMax);
  rt->SetPivot(pivot);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
  return rt;
}

}  // namespace

// ---- sizes ---------------------------------------------------------------------------------

AdSize AdSize::Anchored(bool portrait, int screenWidth, int screenHeight) {
  // The orientation asked for decides which side is the width, not how the screen is turned now.
  // Landscape on 320 x 480 gives width 480, 480 * 50 / 320 = 75 high, then the cap of 15% of 320
  // brings it to 48. Portrait on 1080 x 1920 gives 169, clamped to 90, well under its cap of 288.
  // The cap can go below 50 but not below 32.
  const int shortSide = std::min(screenWidth, screenHeight), longSide = std::max(screenWidth, screenHeight);
  const int width = portrait ? shortSide : longSide;
  const int tall = portrait ? longSide : shortSide;
  int height = std::clamp(static_cast<int>(std::lround(width * 50.0 / 320.0)), 50, 90);
  height = std::min(height, std::max(32, static_cast<int>(tall * 0.15)));
  return {width, height};
}

// A width of the caller's own replaces only the width; the height stays that of the full-width
// strip.
AdSize AdSize::GetPortraitAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
  AdSize s = Anchored(true, ScreenWidth(), ScreenHeight());
  if (width != FullWidth) s.width = width;
  return s;
}

AdSize AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
  AdSize s = Anchored(false, ScreenWidth(), ScreenHeight());
  if (width != FullWidth) s.width = width;
  return s;
}

// ---- banner --------------------------------------------------------------------------------

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition)
    : unitId_(std::move(adUnitId)), size_(size), self_(std::make_shared<BannerView*>(this)) {}

// The address is cleared before Destroy swaps self_ for a new pointer. A click lambda may still
// hold the old one locked while the lambda inside it runs, and that one has to read null.
BannerView::~BannerView() {
  *self_ = nullptr;
  Destroy();
}

GameObject* BannerView::View() const { return view_.Get(); }

void BannerView::LoadAd(AdRequest request) {
  std::weak_ptr<BannerView*> weak = self_;
  // The banner's size goes along as the size to decode the creative for.
  MobileAds::LoadContent(unitId_, request, {size_.width, size_.height},
                         [weak](std::shared_ptr<AdContent> content, std::optional<AdError> error) {
                           auto self = weak.lock();
                           BannerView* banner = self ? *self : nullptr;
                           if (!banner) return;
                           // A failed load leaves the content and the view of an earlier one in
                           // place.
                           if (error) {
                             if (banner->OnBannerAdLoadFailed) banner->OnBannerAdLoadFailed(*error);
                             return;
                           }
                           banner->LoadAd(std::move(content));
                         });
}

void BannerView::LoadAd(std::shared_ptr<AdContent> content) {
  if (!content) return;
  content_ = std::move(content);
  // The loaded callback comes between building and Apply, so a Hide called from it takes effect
  // before an impression is recorded. A Destroy called from it leaves no view, and Apply then does
  // nothing.
  Build();
  if (OnBannerAdLoaded) OnBannerAdLoaded();
  Apply();
}

void BannerView::Build() {
  if (GameObject* old = view_.Get()) engine::Destroy(old);
  GameObject* root = Overlay("BannerAd", kBannerOrder);
  BuildScope build;
  // The strip spans the bottom edge whatever size_.width is; only the height is taken from the
  // size.
  RectTransform* strip = Box("BannerAdView", root->GetTransform(), {0, 0}, {1, 0}, {0.5f, 0}, {0, float(size_.height)});
  auto* back = strip->GetGameObject()->AddComponent<Image>();
  back->color = Color::FromBytes(250, 250, 250);
  auto* button = strip->GetGameObject()->AddComponent<Button>();
  RectTransform* picture = Box("Creative", strip->GetTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
  auto* image = picture->GetGameObject()->AddComponent<Image>();
  image->sprite = SpriteOf(content_->creative);
  image->preserveAspect = true;
  // Presses pass the picture by and reach the strip's button, which also covers the space beside
  // it.
  image->raycastTarget = false;
  std::weak_ptr<BannerView*> weak = self_;
  button->onClick.AddListener([weak] {
    auto self = weak.lock();
    BannerView* banner = self ? *self : nullptr;
    if (!banner || !banner->content_) return;
    if (banner->OnAdClicked) banner->OnAdClicked();
    // Kept apart from shown_, so a Hide called while the link is open still holds when the click
    // is done. With no click handler set, the inner lambda runs at once and the banner is back
    // before this one returns.
    banner->hiddenForClick_ = true;
    banner->Apply();
    if (banner->OnAdFullScreenContentOpened) banner->OnAdFullScreenContentOpened();
    MobileAds::Click(banner->content_->link, [weak] {
      auto again = weak.lock();
      BannerView* b = again ? *again : nullptr;
      if (!b) return;
      b->hiddenForClick_ = false;
      b->Apply();
      if (b->OnAdFullScreenContentClosed) b->OnAdFullScreenContentClosed();
    });
  });
  view_ = root;
}

void BannerView::Apply() {
  GameObject* view = view_.Get();
  if (!view) return;
  const bool visible = shown_ && !hiddenForClick_;
  view->SetActive(visible);
  if (visible && !impression_) {
    // Raised once per handle, at the first moment the banner is visible; hiding, showing or
    // loading again does not repeat it.
    impression_ = true;
    if (OnAdImpressionRecorded) OnAdImpressionRecorded();
  }
}

// Before a load there is no view, so Show and Hide only set the flag, which the load's Apply then
// follows.
void BannerView::Show() {
  shown_ = true;
  Apply();
}

void BannerView::Hide() {
  shown_ = false;
  Apply();
}

// The handle can be loaded again afterwards: the new self_ serves later loads, and shown_ keeps
// its last value.
void BannerView::Destroy() {
  if (GameObject* view = view_.Get()) engine::Destroy(view);
  view_ = nullptr;
  content_.reset();
  // Loads still running report to nobody.
  self_ = std::make_shared<BannerView*>(this);
}

// ---- interstitial --------------------------------------------------------------------------

// Counts the close delay in real time (the game's time may be frozen) and shows the button.
class InterstitialOverlay : public Behaviour {
 public:
  Ref<GameObject> closeButton;
  // Show replaces this with the ad's own CloseDelay.
  double delay = kShortestCloseDelay;
  double shownFor = 0;

 protected:
  void Update() override {
    shownFor += Time::UnscaledDeltaTime();
    if (GameObject* close = closeButton.Get(); close && !close->ActiveSelf() && shownFor >= delay)
      close->SetActive(true);
  }
};

// Nothing appears on screen yet: done receives either an ad ready for Show or an error. It is
// called without a check, so it must not be empty.
void InterstitialAd::Load(const std::string& adUnitId, AdRequest request, LoadDone done) {
  // Shown over the whole screen, at most.
  MobileAds::LoadContent(adUnitId, request, {ScreenWidth(), ScreenHeight()},
                         [done = std::move(done)](std::shared_ptr<AdContent> content, std::optional<AdError> error) {
                           if (error)
                             done(nullptr, error);
                           else
                             done(std::make_shared<InterstitialAd>(std::move(content)), std::nullopt);
                         });
}

InterstitialAd::~InterstitialAd() {
  *self_ = nullptr;
  // An ad dropped while on screen takes its view along, without the closed callback.
  if (GameObject* view = view_.Get()) engine::Destroy(view);
}

// An ad with 0 seconds waits 2, one with 5 waits 5.
double InterstitialAd::CloseDelay() const {
  return std::max(kShortestCloseDelay, content_ ? content_->minDisplaySeconds : 0.0);
}

// Also true while the overlay is switched off for a click, as the view still exists then.
bool InterstitialAd::IsShowing() const { return view_.Get() != nullptr; }
GameObject* InterstitialAd::View() const { return view_.Get(); }

void InterstitialAd::Show() {
  if (!CanShowAd()) {
    if (OnAdFullScreenContentFailed) OnAdFullScreenContentFailed(AdError{"The ad cannot be shown"});
    return;
  }
  // One ad is shown once: a second Show ends in the failed callback, even after the first was
  // closed.
  used_ = true;
  GameObject* root = Overlay("InterstitialAd", kInterstitialOrder);
  std::weak_ptr<InterstitialAd*> weak = self_;
  {
    BuildScope build;
    // A dark cover that takes every press meant for the game below.
    RectTransform* cover = Box("InterstitialAdCover", root->GetTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    cover->GetGameObject()->AddComponent<Image>()->color = Color::FromBytes(20, 20, 28);
    RectTransform* view = Box("InterstitialAdView", root->GetTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    auto* image = view->GetGameObject()->AddComponent<Image>();
    image->sprite = SpriteOf(content_->creative);
    image->preserveAspect = true;
    // The root is held by a Ref because the ad may be closed or destroyed before the click is
    // done; the inner lambda then finds no overlay to bring back.
    view->GetGameObject()->AddComponent<Button>()->onClick.AddListener([weak, root = Ref<GameObject>(root)] {
      auto self = weak.lock();
      InterstitialAd* ad = self ? *self : nullptr;
      if (!ad || !root) return;
      if (ad->OnAdClicked) ad->OnAdClicked();
      root->SetActive(false);
      MobileAds::Click(ad->content_->link, [root] {
        if (GameObject* r = root.Get()) r->SetActive(true);
      });
    });
    // Top right, about a finger wide, away from where a toddler plays.
    const float side = std::clamp(std::min(ScreenWidth(), ScreenHeight()) * 0.09f, 44.0f, 96.0f);
    // On a 1280 x 720 screen the side is 64.8 and the gap to both edges 19.44. A short side of 400
    // would give 36, raised to 44.
    RectTransform* close = Box("InterstitialAdClose", root->GetTransform(), {1, 1}, {1, 1}, {1, 1}, {side, side},
                               {-side * 0.3f, -side * 0.3f});
    auto* closeLook = close->GetGameObject()->AddComponent<Image>();
    if (Renderer* r = Renderer::Current()) closeLook->sprite = r->LoadSprite("ui/dialogs/close", int(side), int(side));
    // Without the sprite a plain light square still marks where to press.
    if (!closeLook->sprite) closeLook->color = Color::FromBytes(235, 235, 235);
    close->GetGameObject()->AddComponent<Button>()->onClick.AddListener([weak] {
      auto self = weak.lock();
      if (InterstitialAd* ad = self ? *self : nullptr) ad->Close();
    });
    // Starts hidden; InterstitialOverlay switches it on once the delay is over.
    close->GetGameObject()->SetActive(false);
    auto* overlay = root->AddComponent<InterstitialOverlay>();
    overlay->closeButton = close->GetGameObject();
    overlay->delay = CloseDelay();
  }
  // Set before the opened callback, so that IsShowing, View and Destroy already work from inside
  // it.
  view_ = root;
  if (OnAdFullScreenContentOpened) OnAdFullScreenContentOpened();
}

void InterstitialAd::Close() {
  GameObject* root = view_.Get();
  if (!root) return;
  auto* overlay = root->GetComponent<InterstitialOverlay>();
  // The same limit that brings up the button, so a call from code cannot end the ad sooner than a
  // press could.
  if (!overlay || overlay->shownFor < overlay->delay) return;
  Closed();
}

void InterstitialAd::Closed() {
  if (GameObject* root = view_.Get()) engine::Destroy(root);
  view_ = nullptr;
  // The owner may drop this ad from its closed callback: nothing here is touched after it.
  auto closed = OnAdFullScreenContentClosed;
  if (closed) closed();
}

// Also bars an ad not yet shown from Show. Unlike Close it ignores the delay and raises no closed
// callback.
void InterstitialAd::Destroy() {
  destroyed_ = true;
  if (GameObject* view = view_.Get()) engine::Destroy(view);
  view_ = nullptr;
}

}  // namespace adsdk
