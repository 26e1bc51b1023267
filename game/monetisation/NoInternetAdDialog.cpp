/*
 * Freezes the game behind a modal screen and gives it back on one of two paths. ShowDialog stops
 * time, effects and canvases; Update counts down and swaps the number for the close image;
 * Close_Clicked then leads to CloseDialog, which undoes the freeze and destroys the object.
 * OnDestroy undoes it when the object goes any other way, and frozen_ tells the two paths apart.
 */
#include "game/monetisation/NoInternetAdDialog.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/FirebaseManager.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/helpers/UIHelper.h"
#include "game/monetisation/TemplateInstance.h"

using namespace engine;
using Assets::Helpers::UIHelper;

namespace {
// Takes null, so a template without one of the optional parts still works.
void SetShown(Component* c, bool shown) {
  if (c) c->GetGameObject()->SetActive(shown);
}
}  // namespace

ObjectTemplate NoInternetAdDialog::LoadComponent() { return LoadTemplate(TemplatePath); }

NoInternetAdDialog* NoInternetAdDialog::Create() {
  return CreateFromTemplate<NoInternetAdDialog>(TemplatePath, "Offline screen");
}

void NoInternetAdDialog::ShowDialog() {
  AnalyticsManager::LogAdLoadNoInternet();
  if (SoundManager* sm = SoundManager::instance(); sm && sm->FXSource) sm->FXSource->Pause();
  Time::SetTimeScale(0);
  // Set together with the freeze: OnDestroy restores time and sound only while this is true, so a
  // screen that was created but never shown leaves the time scale alone.
  frozen_ = true;
  cover_ = UIHelper::HideSceneForModal();
  closeEnabled = false;
  SetShown(CloseText.Get(), true);
  SetShown(CloseImage.Get(), false);
}

// The text found under the close button, even an inactive one, replaces whatever CloseText was set
// to. Without a remote back-end the countdown starts at 10.
void NoInternetAdDialog::Start() {
  if (Button* b = CloseButton.Get())
    if (auto* text = b->GetGameObject()->GetComponentInChildren<Text>(true)) CloseText = text;
  IFirebaseWrapper* remote = FirebaseManager::Instance();
  timeLeft = static_cast<float>(remote ? remote->NoInternetAdDuration() : 10);
  ConfigureImages();
}

// A sprite is replaced only when a localised one is found; otherwise the template's own picture
// stays.
void NoInternetAdDialog::ConfigureImages() {
  GameMaster* gm = GameMaster::instance();
  if (!gm) return;
  const std::pair<SpriteRenderer*, const char*> images[] = {{Text1.Get(), "dialogs/NoInternetAd/txt1"},
                                                            {Text2.Get(), "dialogs/NoInternetAd/txt2"},
                                                            {Text3.Get(), "dialogs/NoInternetAd/txt3"}};
  for (auto [renderer, path] : images)
    if (renderer)
      if (auto sprite = gm->GetLocatedSprite(path)) renderer->sprite = std::move(sprite);
}

void NoInternetAdDialog::Update() {
  // The close opens one frame after the time runs out: the frame that takes timeLeft from 0.01 to
  // -0.01 still writes "0", and the next one enters here. closeEnabled makes the swap happen once.
  if (timeLeft < 0) {
    if (!closeEnabled) {
      closeEnabled = true;
      SetShown(CloseText.Get(), false);
      SetShown(CloseImage.Get(), true);
    }
    return;
  }
  // Unscaled time is needed because ShowDialog set the time scale to 0; scaled time would never
  // advance the countdown. The fraction is cut off, so 9.98 shows as "9".
  timeLeft -= Time::UnscaledDeltaTime();
  if (Text* t = CloseText.Get()) t->text = std::to_string(static_cast<long long>(std::trunc(timeLeft)));
}

void NoInternetAdDialog::Close_Clicked() {
  // Clicks during the countdown are dropped here, since the button itself is not disabled.
  if (!closeEnabled) return;
  AnalyticsManager::LogAdLoadDismiss();
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  CloseDialog();
}

void NoInternetAdDialog::CloseDialog() {
  Log::Debug("Cerrando modal de no internet");
  cover_.Release();
  Time::SetTimeScale(1);
  if (SoundManager* sm = SoundManager::instance(); sm && sm->FXSource) sm->FXSource->UnPause();
  // Cleared before the destroy, so OnDestroy does not reset the time scale a second time, perhaps
  // over a value set since.
  frozen_ = false;
  Destroy(GetGameObject());
  Resources::UnloadUnused();
  if (Renderer* r = Renderer::Current()) r->UnloadUnused();
}

void NoInternetAdDialog::OnDestroy() {
  cover_.Release();
  // Gone without its close (a scene change): the game must not stay frozen.
  if (!frozen_) return;
  Time::SetTimeScale(1);
  if (SoundManager* sm = SoundManager::instance(); sm && sm->FXSource) sm->FXSource->UnPause();
}
