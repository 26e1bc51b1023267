#pragma once
// The two ad formats the client shows: a banner strip at the bottom of the screen and a
// full-screen interstitial with a close button in the top corner that appears only after a
// short delay. Both draw in screen overlays of their own above the scene and survive scene
// changes. A handle owns its view; async callbacks never reach a destroyed handle.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "adsdk/MobileAds.h"
#include "engine/core/GameObject.h"

namespace adsdk {

enum class AdPosition { Bottom };

struct AdSize {
  int width = 0, height = 0;  // screen pixels
  static constexpr int FullWidth = -1;
  // The anchored adaptive size for a screen width: 50..90 px high, at most 15% of the screen's
  // height in that orientation.
  static AdSize GetPortraitAnchoredAdaptiveBannerAdSizeWithWidth(int width);
  static AdSize GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(int width);
  static AdSize Anchored(bool portrait, int screenWidth, int screenHeight);
};

class BannerView {
 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  std::function<void()> OnBannerAdLoaded;
  std::function<void(const AdError&)> OnBannerAdLoadFailed;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;

  void LoadAd(AdRequest request);
  // Shows an ad already at hand (a house ad kept in the app), as a finished load would.
  void LoadAd(std::shared_ptr<AdContent> content);
  void Show();
  void Hide();
  void Destroy();

  const std::string& AdUnitId() const { return unitId_; }
  const AdSize& Size() const { return size_; }
  bool IsLoaded() const { return content_ != nullptr; }
  bool IsShown() const { return shown_; }
  // The overlay root ("BannerAd"), null before the banner has loaded.
  engine::GameObject* View() const;

 private:
  void Build();
  void Apply();
  std::string unitId_;
  AdSize size_;
  std::shared_ptr<AdContent> content_;
  bool shown_ = true;  // a banner view shows itself once it has loaded
  bool impression_ = false;
  bool hiddenForClick_ = false;
  engine::Ref<engine::GameObject> view_;
  std::shared_ptr<BannerView*> self_;
};

class InterstitialAd {
 public:
  using LoadDone = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
  static void Load(const std::string& adUnitId, AdRequest request, LoadDone done);

  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AdError&)> OnAdFullScreenContentFailed;
  std::function<void()> OnAdClicked;

  bool CanShowAd() const { return content_ && !used_ && !destroyed_; }
  void Show();
  void Destroy();
  // Closes a shown ad as its close button does (no-op before the button is there).
  void Close();

  double CloseDelay() const;  // seconds of real time before the close button appears
  bool IsShowing() const;
  engine::GameObject* View() const;  // the overlay root ("InterstitialAd") while shown
  explicit InterstitialAd(std::shared_ptr<AdContent> content) : content_(std::move(content)) {}
  ~InterstitialAd();

 private:
  friend class InterstitialOverlay;
  void Closed();
  std::shared_ptr<AdContent> content_;
  bool used_ = false, destroyed_ = false;
  engine::Ref<engine::GameObject> view_;
  std::shared_ptr<InterstitialAd*> self_ = std::make_shared<InterstitialAd*>(this);
};

}  // namespace adsdk
