/*
 * Runs a main menu scene from entry to exit. Start plays the music, raises the curtain if asked
 * to, wires the buttons listed by Categories() and then calls CreateListeners for the derived
 * menu's own. ShowMenu and OpenScene both pass BeginLeaving first, so one press wins per visit.
 * The settings and new-app handlers open dialogs under SceneCanvas and leave the menu in place.
 */
#include "game/menus/MainMenuBase.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/FirebaseManager.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/dialogs/SettingsDialogController.h"
#include "game/draw/DrawingGameManager.h"
#include "game/draw/DrawingMenuController.h"
#include "game/helpers/UIHelper.h"
#include "game/localization/LocalizationManager.h"
#include "game/menus/MoreGamesButtonController.h"
#include "game/menus/NewAppDialogController.h"
#include "game/monetisation/AdsManager.h"
#include "game/monetisation/WhyShowAdsDialogController.h"

using namespace engine;
using Assets::Helpers::UIHelper;

namespace {
void Tick() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
}
}  // namespace

void MainMenuBase::Start() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayMenuMusic();
  AnalyticsManager::LogGameStart();
  AdsManager::Initialize();
  if (Transform* curtain = Courtain.Get()) {
    // Recorded before the curtain is moved, and also when it is not, since MainMenuController
    // computes its closing move from this height.
    courtainStartY = curtain->Position().y;
    if (StartWithLoadingImage) {
      StartWithLoadingImage = false;
      // With a start height of 14 the curtain is put at y = -2 and rises to 14 in 0.7 seconds.
      curtain->SetPosition({0, courtainStartY / -7, 0});
      Tween::Move(curtain, {0, courtainStartY, 0}, kCurtainSeconds).SetEase(Ease::InQuad);
    }
  } else {
    // The request is used up even without a curtain, so it cannot carry over to a later menu.
    StartWithLoadingImage = false;
  }
  // The notice explains ads, so a run that shows none (ads off, no ad source) never shows it.
  if (GameMaster* gm = GameMaster::instance(); gm && gm->WhyShowAdsEnabled && AdsManager::AdsWillShow())
    if (auto* notice = WhyShowAdsDialogController::Create()) notice->ShowDialog();
  if (MoreGamesButtonController* more = MoreGamesButton.Get()) {
    // The remote back-end is installed at the game master's first frame; its fixed
    // defaults show the button.
    IFirebaseWrapper* remote = FirebaseManager::Instance();
    more->GetGameObject()->SetActive(remote ? remote->ShowNewApp() : true);
  }
  Ref<MainMenuBase> self = this;
  for (const Category& c : Categories()) {
    Button* b = c.button ? c.button->Get() : nullptr;
    if (!b) continue;
    // Categories() returns a temporary list, so the listener keeps its own copy of the name and
    // its own handle to the button.
    Ref<Button> button = b;
    std::string name = c.categoryName;
    b->onClick.AddListener([self, button, name] {
      if (self) self->ShowMenu(button.Get(), name);
    });
  }
  CreateListeners();
  AdsManager::HideBanner();
}

void MainMenuBase::ShowMenu(Button* button, const std::string& categoryName) {
  if (!BeginLeaving()) return;
  Tick();
  UIHelper::DisableButton(button);
  // These statics are the hand-over to the next scene, so they are set before it loads. A second
  // press is turned away above and cannot change the category.
  DrawingGameManager::SceneReturnName = "DrawingMenu";
  DrawingMenuController::CategoryName = categoryName;
  SceneManager::LoadScene("DrawingMenu");
}

void MainMenuBase::OpenScene(Button* button, const std::string& sceneName) {
  if (!BeginLeaving()) return;
  Tick();
  UIHelper::DisableButton(button);
  SceneManager::LoadScene(sceneName);
}

void MainMenuBase::Settings_Clicked() {
  Tick();
  ObjectTemplate t = SettingsDialogController::LoadComponent();
  Canvas* canvas = SceneCanvas.Get();
  Transform* parent = canvas ? canvas->GetTransform() : nullptr;
  GameObject* go = t ? Instantiate(t, parent ? parent->Position() : Vec3{}, 0, parent) : nullptr;
  auto* dialog = go ? go->GetComponent<SettingsDialogController>() : nullptr;
  if (!dialog) {
    Log::Error("Main menu: the settings dialog could not be created");
    return;
  }
  Ref<MainMenuBase> self = this;
  // Subscribed before the dialog is shown, so no language change is missed.
  dialog->OnLanguageChanged.Subscribe(
      [self](SettingsDialogController* sender, const EventArgs&) {
        if (self) self->SettingsDialog_OnLanguageChanged(sender);
      },
      this);
  dialog->ShowDialog();
}

// Refreshes the texts under the more-games button alone. ResolveTexts only reads the tables, so
// the new language must be loaded before this event is raised.
void MainMenuBase::SettingsDialog_OnLanguageChanged(SettingsDialogController*) {
  if (MoreGamesButtonController* more = MoreGamesButton.Get())
    LocalizationManager::instance().ResolveTexts(more->GetGameObject());
}

void MainMenuBase::NewApp_Clicked() {
  Tick();
  AnalyticsManager::LogNewAppClicked();
  ObjectTemplate t = NewAppDialogController::LoadComponent();
  Canvas* canvas = SceneCanvas.Get();
  Transform* parent = canvas ? canvas->GetTransform() : nullptr;
  GameObject* go = t ? Instantiate(t, parent ? parent->Position() : Vec3{}, 0, parent) : nullptr;
  if (auto* dialog = go ? go->GetComponent<NewAppDialogController>() : nullptr)
    dialog->ShowDialog();
  else
    Log::Error("Main menu: the new-app dialog could not be created");
}
