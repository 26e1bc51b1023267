#include "game/menus/DrawingGameAppDialogLocalizable.h"

#include "engine/GameObject.h"
#include "engine/Links.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/GameConfiguration.h"
#include "game/core/SoundManager.h"
#include "game/helpers/UIHelper.h"
#include "game/menus/ParentalControlDialogController.h"
#include "game/menus/StoreLinks.h"

using namespace engine;
using Assets::Helpers::UIHelper;

ObjectTemplate DrawingGameAppDialogLocalizable::LoadComponent(const std::string& path) { return LoadTemplate(path); }

void DrawingGameAppDialogLocalizable::Start() {
  if (GameObject* d = Dialog.Get()) d->GetTransform()->SetLocalScale(0.0f);
  if (Button* b = ButtonClose.Get()) b->GetTransform()->SetLocalScale(0.0f);
  UIHelper::ConfigureCanvasForModal(ModalCanvas.Get());
  UIHelper::DisableButtonsInAllCanvasForModal();
  UIHelper::EnableButtonsInComponent(GetGameObject());
  url = StoreLinks::DetailsUrl(NewAppID, GameConfiguration::AppShortName());
}

void DrawingGameAppDialogLocalizable::ShowDialog() {
  GameObject* d = Dialog.Get();
  if (!d) return;
  Ref<DrawingGameAppDialogLocalizable> self = this;
  Tween::Scale(d->GetTransform(), 1.0f, 0.5).SetEase(Ease::OutBounce).OnComplete([self] {
    if (!self) return;
    if (Button* b = self->ButtonClose.Get())
      Tween::Scale(b->GetTransform(), 1.0f, 0.5).SetEase(Ease::OutBounce).SetId("newAppDialog");
  });
}

void DrawingGameAppDialogLocalizable::ButtonClose_Clicked() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  Tween::StopAll();
  Remove();
  Resources::UnloadUnused();
  if (Renderer* r = Renderer::Current()) r->UnloadUnused();
}

void DrawingGameAppDialogLocalizable::Remove() {
  if (GameObject* d = Dialog.Get()) d->GetTransform()->SetLocalScale(0.0f);
  if (Button* b = ButtonClose.Get()) b->GetTransform()->SetLocalScale(0.0f);
  UIHelper::DisableButtonsInComponent(GetGameObject());
  UIHelper::EnableButtonsInAllCanvas();
  engine::Destroy(GetGameObject());
}

void DrawingGameAppDialogLocalizable::DownloadButton_Clicked() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  auto* dialog = ParentalControlDialogController::Create();
  if (!dialog) {
    Log::Error("Coloring app: the parental gate could not be created; nothing opens");
    return;
  }
  // This dialog keeps the screen behind it inert itself; its own buttons rest while the
  // gate asks.
  dialog->IgnoreOtherCanvas = true;
  UIHelper::DisableButtonsInComponent(GetGameObject());
  Ref<DrawingGameAppDialogLocalizable> self = this;
  dialog->OnParentalControlClosed.Subscribe(
      [self](ParentalControlDialogController*, const EventArgs&) {
        if (self) UIHelper::EnableButtonsInComponent(self->GetGameObject());
      },
      this);
  dialog->OnParentalControlValidated.Subscribe(
      [self](ParentalControlDialogController*, const EventArgs&) {
        if (!self) return;
        UIHelper::EnableButtonsInComponent(self->GetGameObject());
        self->DownloadApp();
      },
      this);
  dialog->ShowDialog();
}

void DrawingGameAppDialogLocalizable::DownloadApp() {
  if (url.empty()) {
    Log::Warning("Unable to open URL, invalid OS");
  } else {
    AnalyticsManager::LogNewAppDownload();
    Links::Open(url);
  }
  Remove();
}
