/*
 * Prepares the modal dialog at start and switches its buttons off and on around the parental gate.
 * PrepareGate disables them; they come back when the gate closes or approves, and approval goes on
 * to the download. CloseOffer disables them once more before closing, so a late press does
 * nothing.
 */
#include "game/menus/DrawingGameAppDialogLocalizable.h"

#include "engine/core/GameObject.h"
#include "game/core/GameConfiguration.h"
#include "game/core/StoreLinks.h"
#include "game/dialogs/ParentalControlDialogController.h"
#include "game/helpers/UIHelper.h"

using namespace engine;
using Assets::Helpers::UIHelper;

ObjectTemplate DrawingGameAppDialogLocalizable::LoadComponent(const std::string& path) { return LoadTemplate(path); }

void DrawingGameAppDialogLocalizable::Start() {
  HideParts();
  UIHelper::ConfigureCanvasForModal(ModalCanvas.Get());
  sceneCover_ = UIHelper::DisableSceneButtonsForModal(GetGameObject());
  url = StoreLinks::DetailsUrl(NewAppID, GameConfiguration::AppShortName());
}

void DrawingGameAppDialogLocalizable::PrepareGate(ParentalControlDialogController& gate) {
  // This dialog keeps the screen behind it inert itself; its own buttons rest while the
  // gate asks.
  gate.IgnoreOtherCanvas = true;
  UIHelper::DisableButtonsInComponent(GetGameObject());
  Ref<DrawingGameAppDialogLocalizable> self = this;
  // Without this, a gate closed unapproved would leave the dialog's buttons disabled.
  gate.OnParentalControlClosed.Subscribe(
      [self](ParentalControlDialogController*, const EventArgs&) {
        if (self) UIHelper::EnableButtonsInComponent(self->GetGameObject());
      },
      this);
}

void DrawingGameAppDialogLocalizable::ParentalControl_OnParentalControlValidated() {
  UIHelper::EnableButtonsInComponent(GetGameObject());
  DownloadApp();
}

void DrawingGameAppDialogLocalizable::CloseOffer(bool afterDownload) {
  UIHelper::DisableButtonsInComponent(GetGameObject());
  // Close gets the opposite of afterDownload: true for a plain close, false after a download.
  Close(!afterDownload);
}
