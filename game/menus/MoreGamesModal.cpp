/*
 * Fills the slots of a panel with app buttons and takes a press on one of them through the
 * parental gate to its link. The pressed button's address waits in urlToOpen while the gate is
 * open; a passed gate leads to DownloadApp, a closed one only gives the modal's buttons back. The
 * scene's buttons stay covered by cover_ from Start until the modal goes. Both the close button
 * and a download end in CloseDialog, which does its work once.
 */
#include "game/menus/MoreGamesModal.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/platform/Links.h"
#include "engine/render/Renderer.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/GameConfiguration.h"
#include "game/core/SoundManager.h"
#include "game/dialogs/ParentalControlDialogController.h"
#include "game/helpers/UIHelper.h"

using namespace engine;
using Assets::Helpers::UIHelper;

namespace {
// Walks depth first, parents before their children, without adding t itself. An inactive child is
// skipped with its whole subtree, while an active group counts as a slot as well as its active
// children.
void CollectActive(Transform* t, std::vector<Ref<Transform>>& out) {
  for (Transform* c : t->Children()) {
    if (!c->GetGameObject()->ActiveSelf()) continue;
    out.push_back(c);
    CollectActive(c, out);
  }
}
}  // namespace

ObjectTemplate MoreGamesModal::LoadComponent() { return LoadTemplate(kTemplatePath); }

void MoreGamesModal::Start() {
  UIHelper::ConfigureCanvasForModal(ModalCanvas.Get());
  // Held in a member so that it outlasts Start. A download releases it in DownloadApp, again in
  // CloseDialog and again in OnDestroy, so Release has to bear repeated calls.
  cover_ = UIHelper::DisableSceneButtonsForModal(GetGameObject());
  StartCoroutine(LoadButtons(this));
}

Task MoreGamesModal::LoadButtons(Ref<MoreGamesModal> self) {
  self->ButtonHolders.clear();
  if (GameObject* holders = self->ButtonHoldersAndroid.Get())
    CollectActive(holders->GetTransform(), self->ButtonHolders);
  // Moves on only when a copy was made, so a skipped offer leaves no gap: if the second of three
  // entries is this app, the first and third take slots 0 and 1.
  size_t h = 0;
  for (size_t k = 0; k < self->ButtonTemplates.size(); ++k) {
    const MoreGamesModalButtonTemplate entry = self->ButtonTemplates[k];
    if (h >= self->ButtonHolders.size()) continue;                   // more offers than slots: the rest never show
    if (entry.AndroidAppID == GameConfiguration::AppId()) continue;  // never offer this app itself
    Transform* slot = self->ButtonHolders[h].Get();
    if (!slot || !entry.Object) continue;
    // The copy takes the slot's position but goes under the slot's parent, beside the slot and not
    // inside it.
    GameObject* copy = Instantiate(entry.Object, slot->Position(), 0, slot->Parent());
    if (!copy) continue;
    if (auto* button = copy->GetComponent<MoreGamesModalButton>()) {
      Ref<MoreGamesModal> modal = self;
      button->OnRequestDownloadApp.Subscribe(
          [modal](MoreGamesModalButton* sender, const EventArgs& e) {
            if (modal) modal->Button_OnRequestDownloadApp(sender, MoreGamesModalButton::Args(e));
          },
          self.Get());
      self->buttons_.push_back(button);
    }
    ++h;
    // Set before the wait, so the copy is not seen at full size first. The wait is as long as the
    // tween, so the plop falls at the end of the growth and the next button starts after it.
    copy->GetTransform()->SetLocalScale(0.0f);
    Tween::Scale(copy->GetTransform(), 1.0f, 0.1).SetEase(Ease::OutCubic);
    co_await Wait(0.1);
    if (SoundManager* sm = SoundManager::instance()) sm->PlayPlop();
  }
}

void MoreGamesModal::Button_OnRequestDownloadApp(MoreGamesModalButton*, const RequestDownloadAppEventArgs& e) {
  // Kept because the gate answers later, through a callback that carries no address; DownloadApp
  // reads it then.
  urlToOpen = e.AppUrl;
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  ParentalControl();
}

void MoreGamesModal::ParentalControl() {
  // Keeps a second press from opening another gate. Each way out has to undo this: the failed
  // creation below and both gate handlers.
  UIHelper::DisableButtonsInComponent(GetGameObject());
  auto* dialog = ParentalControlDialogController::Create();
  if (!dialog) {
    Log::Error("More games: the parental gate could not be created; nothing opens");
    UIHelper::EnableButtonsInComponent(GetGameObject());
    return;
  }
  // The modal keeps the menu behind it inert itself; the gate must not switch it back on
  // when it is answered wrongly.
  dialog->IgnoreOtherCanvas = true;
  Ref<MoreGamesModal> self = this;
  dialog->OnParentalControlValidated.Subscribe(
      [self](ParentalControlDialogController*, const EventArgs&) {
        if (self) self->Dialog_OnParentalControlValidated();
      },
      this);
  dialog->OnParentalControlClosed.Subscribe(
      [self](ParentalControlDialogController*, const EventArgs&) {
        if (self) self->Dialog_OnParentalControlClosed();
      },
      this);
  dialog->ShowDialog();
}

void MoreGamesModal::Dialog_OnParentalControlValidated() {
  UIHelper::EnableButtonsInComponent(GetGameObject());
  DownloadApp();
}

void MoreGamesModal::Dialog_OnParentalControlClosed() { UIHelper::EnableButtonsInComponent(GetGameObject()); }

void MoreGamesModal::DownloadApp() {
  UIHelper::DisableButtonsInComponent(GetGameObject());
  cover_.Release();
  if (urlToOpen.empty()) {
    Log::Warning("Unable to open URL, invalid OS");
  } else {
    // Counted only when there is an address to open; with an empty one the modal still closes, but
    // nothing is logged as a download.
    AnalyticsManager::LogNewAppDownload();
    Links::Open(urlToOpen);
  }
  CloseDialog();
}

void MoreGamesModal::ButtonClose_Clicked() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  CloseDialog();
}

void MoreGamesModal::CloseDialog() {
  if (closing_) return;
  closing_ = true;
  UIHelper::DisableButtonsInComponent(GetGameObject());
  cover_.Release();
  engine::Destroy(GetGameObject());
  Resources::UnloadUnused();
  if (Renderer* r = Renderer::Current()) r->UnloadUnused();
}
