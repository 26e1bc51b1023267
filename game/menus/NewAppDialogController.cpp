/*
 * Sets up the store offer for one fixed app: the button's picture, the hidden parts and the link
 * its base class opens.
 */
#include "game/menus/NewAppDialogController.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameConfiguration.h"
#include "game/core/GameMaster.h"
#include "game/core/StoreLinks.h"

using namespace engine;

ObjectTemplate NewAppDialogController::LoadComponent() { return LoadTemplate(kTemplatePath); }

void NewAppDialogController::Start() {
  // If the button, its renderer, GameMaster or the sprite is missing, the template's picture
  // stays.
  if (Button* b = DownloadButton.Get())
    if (auto* sr = b->GetGameObject()->GetComponentInChildren<SpriteRenderer>(true))
      if (GameMaster* gm = GameMaster::instance())
        if (auto sprite = gm->GetLocatedSprite(kButtonPicture)) sr->sprite = sprite;
  HideParts();
  url = StoreLinks::DetailsUrl(NewAppID, GameConfiguration::AppShortName());
}
