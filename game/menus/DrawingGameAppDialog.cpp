/*
 * Creates the coloring-app dialog for the drawing menu and prepares its pictures and store
 * address. OpenFrom instantiates the template and shows the dialog, while Start swaps in the
 * located pictures, hides the parts and builds the url. Once the parental gate approves, the
 * buttons are enabled and the download step begins.
 */
#include "game/menus/DrawingGameAppDialog.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/GameConfiguration.h"
#include "game/core/GameMaster.h"
#include "game/core/StoreLinks.h"
#include "game/draw/DrawingMenuController.h"
#include "game/helpers/UIHelper.h"

using namespace engine;
using Assets::Helpers::UIHelper;

ObjectTemplate DrawingGameAppDialog::LoadComponent() { return LoadTemplate(kTemplatePath); }

DrawingGameAppDialog* DrawingGameAppDialog::OpenFrom(DrawingMenuController& menu) {
  Tick();
  AnalyticsManager::LogNewColoringAppClicked();
  ObjectTemplate t = LoadComponent();
  if (!t) return nullptr;
  Transform* parent = menu.SceneCanvas ? menu.SceneCanvas->GetTransform() : nullptr;
  // Without a canvas the dialog is created at the origin with no parent.
  Vec3 at = parent ? parent->Position() : Vec3{0, 0, 0};
  GameObject* go = Instantiate(t, at, 0, parent);
  auto* dialog = go ? go->GetComponent<DrawingGameAppDialog>() : nullptr;
  if (dialog) dialog->ShowDialog();
  return dialog;
}

void DrawingGameAppDialog::Start() {
  GameMaster* gm = GameMaster::instance();
  // A picture is replaced only when the game master finds a located sprite; otherwise the
  // template's own stays.
  if (Button* b = DownloadButton.Get())
    if (auto* sr = b->GetGameObject()->GetComponentInChildren<SpriteRenderer>(true))
      if (auto sprite = gm ? gm->GetLocatedSprite(kButtonPicture) : nullptr) sr->sprite = sprite;
  if (SpriteRenderer* m = Message.Get())
    if (auto sprite = gm ? gm->GetLocatedSprite(kMessagePicture) : nullptr) m->sprite = sprite;
  HideParts();
  url = StoreLinks::DetailsUrl(ColoringAppAndroidID, GameConfiguration::AppShortName());
  Log::Debug("Store URL: " + url);
}

void DrawingGameAppDialog::ParentalControl_OnParentalControlValidated() {
  UIHelper::EnableButtonsInComponent(GetGameObject());
  DownloadApp();
}
