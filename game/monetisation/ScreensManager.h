#pragma once
// Turns the flow of play into a rhythm of rating prompts and interstitials: every game screen
// is counted (the count survives restarts) and, past the free screens, may bring the prompt or
// an ad at remotely tuned frequencies. Lives on a persistent object; a duplicate destroys
// itself. Holds no state besides the instance.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "game/dialogs/RatingDialogController.h"

class ScreensManager : public engine::Behaviour {
 public:
  static ScreensManager* instance() { return instance_.Get(); }

  std::string RatingTemplatePath = RatingDialogController::TemplatePath;

  void NewScreenDisplayed() { NewScreenDisplayed(false); }
  void NewScreenDisplayed(bool bannerEnabled);
  void ShowRatingDialog();
  void ShowAds();

  // n is a multiple of frequency; a frequency of 0 never matches (64-bit remainders).
  static bool IsSlot(int64_t n, int64_t frequency) { return frequency != 0 && n % frequency == 0; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<ScreensManager> instance_;
};
