#include "game/monetisation/ConsentForm.h"

#include <memory>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/core/World.h"
#include "engine/platform/SettingsStore.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/dialogs/ParentalControlDialogController.h"
#include "game/helpers/UIHelper.h"
#include "game/monetisation/TemplateInstance.h"

using namespace engine;
using Assets::Helpers::UIHelper;

ConsentFormDialog* ConsentFormDialog::Create() {
  return CreateFromTemplate<ConsentFormDialog>(TemplatePath, "Consent");
}

namespace {

// One dialog at a time: on a first start the ads notice is open when consent is asked for, and
// the gate would otherwise stand over it. Asked again once nothing holds the scene, on the
// screen that asked; gone from there, it is no answer (the next main menu asks again).
Task PresentWhenAlone(std::string scene, std::function<void(bool answered)> done) {
  auto alone = [] { return UIHelper::ModalCount() == 0; };
  co_await WaitUntil(alone);
  if (SceneManager::ActiveSceneName() != scene) {
    done(false);
    co_return;
  }
  ConsentFormDialog::Present(std::move(done));
}

}  // namespace

void ConsentFormDialog::Present(std::function<void(bool answered)> done) {
  if (GameMaster* gm = GameMaster::instance(); gm && UIHelper::ModalCount() > 0) {
    gm->StartCoroutine(PresentWhenAlone(SceneManager::ActiveSceneName(), std::move(done)));
    return;
  }
  auto once = std::make_shared<std::function<void(bool)>>(std::move(done));
  auto finish = [once](bool answered) {
    if (auto f = std::exchange(*once, nullptr)) f(answered);
  };
  auto* gate = ParentalControlDialogController::Create(nullptr);
  if (!gate) return finish(false);
  // A right answer leaves the scene's buttons off for the requester (the gate gives them back
  // itself only on a wrong answer or its close): the form's end gives them back.
  gate->OnParentalControlValidated.Subscribe([finish](auto*, const EventArgs&) {
    ConsentFormDialog* form = Create();
    if (!form) return finish(false);
    form->cover = UIHelper::HideSceneForModal();
    form->done = finish;
  });
  gate->OnParentalControlClosed.Subscribe([finish](auto*, const EventArgs&) { finish(false); });
  gate->ShowDialog();
}

void ConsentFormDialog::Answer(bool agreed) {
  if (!done) return;
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  SettingsStore::SetString("ConsentPersonalisedAds", GameMaster::BoolText(agreed));
  auto f = std::exchange(done, nullptr);
  cover.Release();
  Destroy(GetGameObject());
  f(true);
}

void ConsentFormDialog::OnDestroy() {
  cover.Release();
  // Left without an answer (a scene change): no answer.
  if (auto f = std::exchange(done, nullptr)) f(false);
}
