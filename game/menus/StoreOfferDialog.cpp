/*
 * Runs the common course of a store offer: the panel grows in, a download press asks the parental
 * gate, and a passed gate opens the link. Both the close button and a finished download end in
 * CloseOffer, where the derived dialog decides how it goes.
 */
#include "game/menus/StoreOfferDialog.h"

#include "engine/base/Log.h"
#include "engine/core/Tween.h"
#include "engine/platform/Links.h"
#include "game/core/AnalyticsManager.h"
#include "game/dialogs/ParentalControlDialogController.h"

using namespace engine;

std::vector<Transform*> StoreOfferDialog::Parts() const {
  std::vector<Transform*> parts{TransformOf(Dialog.Get()), TransformOf(ButtonClose)};
  if (GrowsDownloadButton()) parts.push_back(TransformOf(DownloadButton));
  return parts;
}

void StoreOfferDialog::ShowDialog() {
  if (!Dialog) return;
  // The numbers are places in the list from Parts: 1 is the close button, 2 the download button.
  // Both functions ask GrowsDownloadButton, so step 2 exists only when that part does.
  std::vector<Step> then{{1, 0}};
  if (GrowsDownloadButton()) then.push_back({2, 0.15});
  GrowIn(0, std::move(then), false, kTweenId);
}

void StoreOfferDialog::ButtonClose_Clicked() {
  Tick();
  Tween::StopAll();
  CloseOffer(false);
}

void StoreOfferDialog::DownloadButton_Clicked() {
  Tick();
  auto* gate = ParentalControlDialogController::Create();
  if (!gate) {
    Log::Error(std::string(OfferName()) + ": the parental gate could not be created; nothing opens");
    return;
  }
  PrepareGate(*gate);
  Ref<StoreOfferDialog> self = this;
  gate->OnParentalControlValidated.Subscribe(
      [self](ParentalControlDialogController*, const EventArgs&) {
        if (self) self->ParentalControl_OnParentalControlValidated();
      },
      this);
  gate->ShowDialog();
}

void StoreOfferDialog::DownloadApp() {
  if (url.empty()) {
    Log::Warning("Unable to open URL, invalid OS");
  } else {
    AnalyticsManager::LogNewAppDownload();
    Links::Open(url);
  }
  CloseOffer(true);
}
