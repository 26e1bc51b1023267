/*
 * Asks the player to rate the app, with a picture and two buttons that start at scale zero and
 * grow in when ShowDialog is called. Yes leads through the parental gate to RateApp and then
 * Close; no closes at once. Create makes the prompt but does not show it, so its caller has to
 * call ShowDialog.
 */
#include "game/menus/RatingDialogController.h"

#include "engine/Links.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/helpers/UIHelper.h"
#include "game/menus/ParentalControlDialogController.h"
#include "game/menus/StoreLinks.h"

using namespace engine;
using Assets::Helpers::UIHelper;

namespace {

void Tick() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
}

template <class T>
Transform* TransformOf(const Ref<T>& ref) {
  return ref ? ref->GetTransform() : nullptr;
}

void SetScale(Transform* t, float s) {
  if (t) t->SetLocalScale(s);
}

}  // namespace

ObjectTemplate RatingDialogController::LoadComponent() { return LoadTemplate(TemplatePath); }

// Gives null when the template is missing or lacks this component; in the second case the copy is
// destroyed, so no stray object stays in the scene.
RatingDialogController* RatingDialogController::Create(Transform* parent) {
  ObjectTemplate t = LoadComponent();
  if (!t) {
    Log::Warning(std::string("Rating prompt: no template at ") + TemplatePath);
    return nullptr;
  }
  Vec3 at = parent ? parent->Position() : Vec3{};
  GameObject* go = Instantiate(t, at, 0, parent);
  auto* prompt = go ? go->GetComponent<RatingDialogController>() : nullptr;
  if (go && !prompt) {
    Log::Warning("Rating prompt: the template has no RatingDialogController");
    Destroy(go);
  }
  return prompt;
}

void RatingDialogController::Start() {
  url = StoreLinks::DetailsUrl(PackageId);
  if (GameMaster* gm = GameMaster::instance(); gm && Message)
    if (auto sprite = gm->GetLocatedSprite("rating/dialog")) Message->sprite = std::move(sprite);
  DismissDialog();
}

// The picture grows for 0.5 s and its completion starts the buttons: yes runs from 0.5 to 1.0 s,
// no from 0.75 to 1.25 s. Without a picture nothing grows, the buttons included. The callback
// holds a weak handle because the prompt may be closed before the picture is done.
void RatingDialogController::ShowDialog() {
  Transform* picture = TransformOf(Message);
  if (!picture) return;
  Ref<RatingDialogController> self = this;
  Tween::Scale(picture, 1, 0.5).SetEase(Ease::OutBounce).OnComplete([self] {
    if (!self) return;
    if (Transform* t = TransformOf(self->ButtonYes)) Tween::Scale(t, 1, 0.5).SetEase(Ease::OutBounce);
    if (Transform* t = TransformOf(self->ButtonNo)) Tween::Scale(t, 1, 0.5).SetEase(Ease::OutBounce).SetDelay(0.25);
  });
}

void RatingDialogController::DismissDialog() {
  SetScale(TransformOf(Message), 0);
  SetScale(TransformOf(ButtonYes), 0);
  SetScale(TransformOf(ButtonNo), 0);
}

void RatingDialogController::ButtonYes_Clicked() { ParentalControl(); }

void RatingDialogController::ParentalControl() {
  Tick();
  Canvas* root = UIHelper::FindRootCanvas();
  ParentalControlDialogController* gate = ParentalControlDialogController::Create(root ? root->GetTransform() : nullptr);
  // Without a gate the link is not opened, and the prompt stays up for another try.
  if (!gate) return;
  gate_ = gate;
  // Only a passed gate matters: a wrong answer or close leaves the prompt as it was.
  Ref<RatingDialogController> self = this;
  gate->OnParentalControlValidated.Subscribe(
      [self](ParentalControlDialogController*, const EventArgs&) {
        if (!self) return;
        // Runs before Close, which destroys the object that holds the url.
        self->RateApp();
        self->Close();
        // The gate left the scene's buttons off for us, its requester.
        UIHelper::EnableButtonsInAllCanvas();
      },
      this);
  gate->ShowDialog();
}

void RatingDialogController::RateApp() {
  // Recorded once the gate is passed, before the link is looked at; it does not depend on what
  // happens in the store.
  if (GameMaster* gm = GameMaster::instance()) gm->MarkAppAsRated(true);
  if (url.empty()) {
    Log::Warning("Unable to open URL, invalid OS");
    return;
  }
  Links::Open(url);
}

void RatingDialogController::ButtonNo_Clicked() {
  Tick();
  Close();
}

void RatingDialogController::Close() {
  DismissDialog();
  Destroy(GetGameObject());
  Resources::UnloadUnused();
  if (Renderer* r = Renderer::Current()) r->UnloadUnused();
}
