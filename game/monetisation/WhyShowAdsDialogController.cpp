/*
 * Runs a modal notice whose only way out is its continue button. Start prepares the canvas and
 * shrinks the button to nothing, ShowDialog hides the scene and grows the button back, and
 * ContinueButton_Clicked stores the choice and tears the notice down.
 */
#include "game/monetisation/WhyShowAdsDialogController.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/helpers/UIHelper.h"
#include "game/monetisation/TemplateInstance.h"

using namespace engine;
using Assets::Helpers::UIHelper;

ObjectTemplate WhyShowAdsDialogController::LoadComponent() { return LoadTemplate(TemplatePath); }

WhyShowAdsDialogController* WhyShowAdsDialogController::Create() {
  return CreateFromTemplate<WhyShowAdsDialogController>(TemplatePath, "Ads notice");
}

void WhyShowAdsDialogController::ShowDialog() {
  cover_ = UIHelper::HideSceneForModal();
  if (Button* b = ContinueButton.Get()) Tween::Scale(b->GetTransform(), 1, 0.35).SetEase(Ease::OutBounce);
}

void WhyShowAdsDialogController::Start() {
  if (Canvas* c = ModalCanvas.Get()) UIHelper::ConfigureCanvasForModal(c);
  DismissDialog();
}

// Despite its name this closes nothing: it only scales the button to 0, the state from which
// ShowDialog's tween brings it to 1.
void WhyShowAdsDialogController::DismissDialog() {
  if (Button* b = ContinueButton.Get()) b->GetTransform()->SetLocalScale(0);
}

void WhyShowAdsDialogController::ContinueButton_Clicked() {
  // Lets the teardown run once, even if a second click arrives before the object is gone.
  if (continued_) return;
  continued_ = true;
  UIHelper::DisableButtonsInComponent(GetGameObject());
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  // Without a GameMaster nothing is stored, but the notice still closes.
  if (GameMaster* gm = GameMaster::instance()) {
    gm->WhyShowAdsEnabled = false;
    gm->SaveSettings();
  }
  Tween::StopAll();
  cover_.Release();
  Destroy(GetGameObject());
  Resources::UnloadUnused();
  if (Renderer* r = Renderer::Current()) r->UnloadUnused();
}
