#include "game/menus/NewAppDialogController.h"

#include "engine/GameObject.h"
#include "engine/Links.h"
#include "engine/Log.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/GameConfiguration.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/helpers/UIHelper.h"
#include "game/menus/ParentalControlDialogController.h"
#include "game/menus/StoreLinks.h"

using namespace engine;
using Assets::Helpers::UIHelper;

ObjectTemplate NewAppDialogController::LoadComponent() { return LoadTemplate(kTemplatePath); }

void NewAppDialogController::Start() {
  if (Button* b = DownloadButton.Get())
    if (auto* sr = b->GetGameObject()->GetComponentInChildren<SpriteRenderer>(true))
      if (GameMaster* gm = GameMaster::instance())
        if (auto sprite = gm->GetLocatedSprite(kButtonPicture)) sr->sprite = sprite;
  Hide();
  url = StoreLinks::DetailsUrl(NewAppID, GameConfiguration::AppShortName());
}

void NewAppDialogController::Hide() {
  if (GameObject* d = Dialog.Get()) d->GetTransform()->SetLocalScale(0.0f);
  if (Button* b = ButtonClose.Get()) b->GetTransform()->SetLocalScale(0.0f);
  if (Button* b = DownloadButton.Get()) b->GetTransform()->SetLocalScale(0.0f);
}

void NewAppDialogController::ShowDialog() {
  GameObject* d = Dialog.Get();
  if (!d) return;
  Ref<NewAppDialogController> self = this;
  Tween::Scale(d->GetTransform(), 1.0f, 0.5).SetEase(Ease::OutBounce).OnComplete([self] {
    if (!self) return;
    if (Button* b = self->ButtonClose.Get())
      Tween::Scale(b->GetTransform(), 1.0f, 0.5).SetEase(Ease::OutBounce).SetId("newAppDialog");
    if (Button* b = self->DownloadButton.Get())
      Tween::Scale(b->GetTransform(), 1.0f, 0.5).SetEase(Ease::OutBounce).SetDelay(0.15).SetId("newAppDialog");
  });
}

void NewAppDialogController::ButtonClose_Clicked() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  Tween::StopAll();
  Hide();
  engine::Destroy(GetGameObject());
}

void NewAppDialogController::DownloadButton_Clicked() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  auto* dialog = ParentalControlDialogController::Create();
  if (!dialog) {
    Log::Error("New app: the parental gate could not be created; nothing opens");
    return;
  }
  Ref<NewAppDialogController> self = this;
  dialog->OnParentalControlValidated.Subscribe(
      [self](ParentalControlDialogController*, const EventArgs&) {
        if (self) self->ParentalControl_OnParentalControlValidated();
      },
      this);
  dialog->ShowDialog();
}

void NewAppDialogController::ParentalControl_OnParentalControlValidated() { DownloadApp(); }

void NewAppDialogController::DownloadApp() {
  UIHelper::EnableButtonsInAllCanvas();
  if (url.empty()) {
    Log::Warning("Unable to open URL, invalid OS");
  } else {
    AnalyticsManager::LogNewAppDownload();
    Links::Open(url);
  }
  Hide();
  engine::Destroy(GetGameObject());
}
