#include "game/menus/DrawingGameAppDialog.h"

#include "engine/GameObject.h"
#include "engine/Links.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/GameConfiguration.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/draw/DrawingMenuController.h"
#include "game/helpers/UIHelper.h"
#include "game/menus/ParentalControlDialogController.h"
#include "game/menus/StoreLinks.h"

using namespace engine;
using Assets::Helpers::UIHelper;

ObjectTemplate DrawingGameAppDialog::LoadComponent() { return LoadTemplate(kTemplatePath); }

DrawingGameAppDialog* DrawingGameAppDialog::OpenFrom(DrawingMenuController& menu) {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  AnalyticsManager::LogNewColoringAppClicked();
  ObjectTemplate t = LoadComponent();
  if (!t) return nullptr;
  Transform* parent = menu.SceneCanvas ? menu.SceneCanvas->GetTransform() : nullptr;
  Vec3 at = parent ? parent->Position() : Vec3{0, 0, 0};
  GameObject* go = Instantiate(t, at, 0, parent);
  auto* dialog = go ? go->GetComponent<DrawingGameAppDialog>() : nullptr;
  if (dialog) dialog->ShowDialog();
  return dialog;
}

void DrawingGameAppDialog::Start() {
  GameMaster* gm = GameMaster::instance();
  if (Button* b = DownloadButton.Get())
    if (auto* sr = b->GetGameObject()->GetComponentInChildren<SpriteRenderer>(true))
      if (auto sprite = gm ? gm->GetLocatedSprite(kButtonPicture) : nullptr) sr->sprite = sprite;
  if (SpriteRenderer* m = Message.Get())
    if (auto sprite = gm ? gm->GetLocatedSprite(kMessagePicture) : nullptr) m->sprite = sprite;
  Hide();
  url = StoreLinks::DetailsUrl(ColoringAppAndroidID, GameConfiguration::AppShortName());
  Log::Debug("Store URL: " + url);
}

void DrawingGameAppDialog::Hide() {
  if (GameObject* d = Dialog.Get()) d->GetTransform()->SetLocalScale(0.0f);
  if (Button* b = ButtonClose.Get()) b->GetTransform()->SetLocalScale(0.0f);
  if (Button* b = DownloadButton.Get()) b->GetTransform()->SetLocalScale(0.0f);
  UIHelper::EnableButtonsInAllCanvas();
}

void DrawingGameAppDialog::ShowDialog() {
  GameObject* d = Dialog.Get();
  if (!d) return;
  Ref<DrawingGameAppDialog> self = this;
  Tween::Scale(d->GetTransform(), 1.0f, 0.5).SetEase(Ease::OutBounce).OnComplete([self] {
    if (!self) return;
    if (Button* b = self->ButtonClose.Get())
      Tween::Scale(b->GetTransform(), 1.0f, 0.5).SetEase(Ease::OutBounce).SetId("newAppDialog");
    if (Button* b = self->DownloadButton.Get())
      Tween::Scale(b->GetTransform(), 1.0f, 0.5).SetEase(Ease::OutBounce).SetDelay(0.15).SetId("newAppDialog");
  });
}

void DrawingGameAppDialog::ButtonClose_Clicked() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  Tween::StopAll();
  Hide();
  engine::Destroy(GetGameObject());
}

void DrawingGameAppDialog::DownloadButton_Clicked() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  auto* dialog = ParentalControlDialogController::Create();
  if (!dialog) {
    Log::Error("Coloring app: the parental gate could not be created; nothing opens");
    return;
  }
  Ref<DrawingGameAppDialog> self = this;
  dialog->OnParentalControlValidated.Subscribe(
      [self](ParentalControlDialogController*, const EventArgs&) {
        if (self) self->ParentalControl_OnParentalControlValidated();
      },
      this);
  dialog->ShowDialog();
}

void DrawingGameAppDialog::ParentalControl_OnParentalControlValidated() {
  UIHelper::EnableButtonsInComponent(GetGameObject());
  DownloadApp();
}

void DrawingGameAppDialog::DownloadApp() {
  if (url.empty()) {
    Log::Warning("Unable to open URL, invalid OS");
  } else {
    AnalyticsManager::LogNewAppDownload();
    Links::Open(url);
  }
  Hide();
  engine::Destroy(GetGameObject());
}
