/*
 * Runs the rating prompt from its template to the store page. Start works out the store address,
 * asks the GameMaster for the question picture and hides the parts, which ShowDialog then grows
 * in. A yes opens the parental gate, and RateApp is reached through the gate's validated event; a
 * no closes the prompt without marking anything.
 */
#include "game/dialogs/RatingDialogController.h"

#include "engine/base/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/platform/Links.h"
#include "engine/render/Renderer.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/core/StoreLinks.h"
#include "game/dialogs/ParentalControlDialogController.h"
#include "game/helpers/UIHelper.h"

using namespace engine;
using Assets::Helpers::UIHelper;

ObjectTemplate RatingDialogController::LoadComponent() { return LoadTemplate(TemplatePath); }

RatingDialogController* RatingDialogController::Create(Transform* parent) {
  return CreateFrom<RatingDialogController>(TemplatePath, "Rating prompt", "RatingDialogController",
                                            parent ? parent->Position() : Vec3{}, parent);
}

void RatingDialogController::Start() {
  url = StoreLinks::DetailsUrl(PackageId);
  // With no GameMaster or no such picture, the sprite set in the template stays.
  if (GameMaster* gm = GameMaster::instance(); gm && Message)
    if (auto sprite = gm->GetLocatedSprite("rating/dialog")) Message->sprite = std::move(sprite);
  HideParts();
}

std::vector<Transform*> RatingDialogController::Parts() const {
  return {TransformOf(Message), TransformOf(ButtonYes), TransformOf(ButtonNo)};
}

void RatingDialogController::ShowDialog() {
  if (Message) GrowIn(0, {{1, 0}, {2, 0.25}});
}

void RatingDialogController::ButtonYes_Clicked() { ParentalControl(); }

void RatingDialogController::ParentalControl() {
  Tick();
  Canvas* root = UIHelper::FindRootCanvas();
  ParentalControlDialogController* gate =
      ParentalControlDialogController::Create(root ? root->GetTransform() : nullptr);
  // Without a gate the yes has no effect: the prompt stays open and nothing is marked or opened.
  if (!gate) return;
  gate_ = gate;
  // Only a passed gate matters: a wrong answer or close leaves the prompt as it was.
  Ref<RatingDialogController> self = this;
  // The gate may outlive the prompt, so the callback checks its weak reference first. RateApp
  // reads url from this object and therefore runs before Close.
  gate->OnParentalControlValidated.Subscribe(
      [self](ParentalControlDialogController*, const EventArgs&) {
        if (!self) return;
        self->RateApp();
        self->Close(true);
      },
      this);
  gate->ShowDialog();
}

void RatingDialogController::RateApp() {
  if (GameMaster* gm = GameMaster::instance()) gm->MarkAppAsRated(true);
  if (url.empty()) {
    Log::Warning("Unable to open URL, invalid OS");
    return;
  }
  Links::Open(url);
}

void RatingDialogController::ButtonNo_Clicked() {
  Tick();
  Close(true);
}
