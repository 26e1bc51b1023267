#pragma once
// What the store-offer dialogs share (the new-app dialog and the two coloring-app dialogs):
// a panel with close and download buttons that grow in after it; download asks the parental
// gate and, once it is passed, opens the offer's store page; either way the dialog goes.
// The derived dialogs say where the scene's buttons stand and what else they show.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/dialogs/DialogBase.h"

class ParentalControlDialogController;

class StoreOfferDialog : public DialogBase {
 public:
  static constexpr const char* kTweenId = "newAppDialog";

  engine::Ref<engine::GameObject> Dialog;
  engine::Ref<engine::Button> DownloadButton;
  engine::Ref<engine::Button> ButtonClose;
  std::string url;

  void ShowDialog();
  void ButtonClose_Clicked();
  void DownloadButton_Clicked();

 protected:
  std::vector<engine::Transform*> Parts() const override;
  // The start of every log line about this offer ("New app", "Coloring app").
  virtual const char* OfferName() const = 0;
  // The download button is hidden and grows in with the close button.
  virtual bool GrowsDownloadButton() const { return true; }
  // Before the gate shows.
  virtual void PrepareGate(ParentalControlDialogController&) {}
  // The gate was passed: by default the store page opens.
  virtual void ParentalControl_OnParentalControlValidated() { DownloadApp(); }
  // Closed by its button (afterDownload false) or after the store page was opened.
  virtual void CloseOffer(bool afterDownload) = 0;
  void DownloadApp();
};
