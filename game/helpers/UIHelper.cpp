/*
 * Finds the scene's top-level UI objects by name, and hides them or switches off their buttons
 * while dialogs are open. This works in two separate ways. A cover puts its id on each object or
 * button it takes, and releasing it removes the id; a target left with no holders gets its former
 * state back. The older-style calls without covers share canvasList instead: a Disable call over
 * all canvases rebuilds it, and the matching Enable call switches on what it lists, whatever the
 * state was before.
 */
#include "game/helpers/UIHelper.h"

#include <algorithm>
#include <iterator>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

using namespace engine;

namespace Assets::Helpers {

bool UIHelper::IsPointerOverUIObject() {
  EventSystem* es = EventSystem::Current();
  // Any raycast hit counts as being over the UI; without an event system the answer is false.
  return es && !es->RaycastAll(Input::MousePosition()).empty();
}

void UIHelper::DisableButton(GameObject* gameObject) {
  if (!gameObject) return;
  if (auto* b = gameObject->GetComponent<Button>()) b->SetInteractable(false);
}

void UIHelper::DisableButton(Component* beh) {
  if (beh) DisableButton(beh->GetGameObject());
}

void UIHelper::EnableButton(GameObject* gameObject) {
  if (!gameObject) return;
  if (auto* b = gameObject->GetComponent<Button>()) b->SetInteractable(true);
}

// The names are tried in order, and an object that has the name but no Canvas component is passed
// over for the next one.
Canvas* UIHelper::FindRootCanvas() {
  for (const char* name : {"Canvas", "PuzzleContainer"})
    if (GameObject* go = GameObject::Find(name))
      if (auto* c = go->GetComponent<Canvas>()) return c;
  return nullptr;
}

namespace {
constexpr const char* kListed[] = {"Canvas", "PuzzleContainer", "PaintingCanvas", "ScreenCameraAndInput"};

// The walk starts at t itself, so the root counts as being under itself.
bool IsUnder(Transform* t, Transform* root) {
  for (; t; t = t->Parent())
    if (t == root) return true;
  return false;
}

// Still as a cover left it, so nobody else has changed it since.
bool AsCovered(GameObject* go) { return !go->ActiveSelf(); }
bool AsCovered(Button* b) { return !b->interactable; }
void Restore(GameObject* go, bool before) { go->SetActive(before); }
void Restore(Button* b, bool before) { b->SetInteractable(before); }
}  // namespace

void UIHelper::CreateCanvasList() {
  canvasList.clear();
  for (const char* name : kListed)
    if (GameObject* go = GameObject::Find(name)) canvasList.push_back(go);
}

std::vector<GameObject*> UIHelper::CoverableRoots() {
  // The listed objects in view, and those a dialog hides (which Find no longer sees).
  std::vector<GameObject*> roots;
  for (const char* name : kListed)
    if (GameObject* go = GameObject::Find(name)) roots.push_back(go);
  // An object in hidden_ may have been shown again by other code, and then Find has already
  // returned it; the search keeps it from being listed twice.
  for (auto& taken : hidden_)
    if (GameObject* go = taken.target.Get();
        go && !go->IsDestroying() && std::find(roots.begin(), roots.end(), go) == roots.end())
      roots.push_back(go);
  return roots;
}

ModalCover UIHelper::HideSceneForModal() {
  // Ids start at 1 because 0 marks a ModalCover that holds nothing.
  const unsigned id = nextCover_++;
  covers_.push_back(id);
  for (GameObject* go : CoverableRoots()) {
    auto it = std::find_if(hidden_.begin(), hidden_.end(), [go](auto& t) { return t.target.Get() == go; });
    // Only the first cover records the state. If covers 1 and 2 both hide an active canvas, the
    // entry keeps before = true with holders 1 and 2; releasing 1 leaves it hidden, releasing 2
    // shows it. Recording again for cover 2 would store false and the canvas would stay hidden.
    if (it == hidden_.end()) {
      hidden_.push_back({go, go->ActiveSelf(), {}});
      it = std::prev(hidden_.end());
    }
    it->holders.push_back(id);
    go->SetActive(false);
  }
  return ModalCover(id);
}

ModalCover UIHelper::DisableSceneButtonsForModal(GameObject* dialog) {
  const unsigned id = nextCover_++;
  covers_.push_back(id);
  Transform* own = dialog ? dialog->GetTransform() : nullptr;
  for (GameObject* root : CoverableRoots()) {
    for (Button* b : root->GetComponentsInChildren<Button>(true)) {
      // The dialog may itself sit under a listed root, so its own buttons are passed over; with a
      // null dialog no button is exempt.
      if (own && IsUnder(b->GetTransform(), own)) continue;
      auto it = std::find_if(disabled_.begin(), disabled_.end(), [b](auto& t) { return t.target.Get() == b; });
      if (it == disabled_.end()) {
        disabled_.push_back({b, b->interactable, {}});
        it = std::prev(disabled_.end());
      }
      // When one listed root lies inside another, the same button comes up twice, yet the id is to
      // be stored once.
      if (std::find(it->holders.begin(), it->holders.end(), id) == it->holders.end()) it->holders.push_back(id);
      b->SetInteractable(false);
    }
  }
  return ModalCover(id);
}

void UIHelper::Release(unsigned cover) {
  std::erase(covers_, cover);
  auto giveBack = [cover](auto& takenList) {
    // The predicate edits each entry as it goes, and returning true drops it. Entries whose target
    // is gone are dropped whoever holds them; those with holders left stay as they are.
    std::erase_if(takenList, [cover](auto& taken) {
      std::erase(taken.holders, cover);
      auto* target = taken.target.Get();
      if (!target || target->IsDestroying()) return true;
      if (!taken.holders.empty()) return false;
      // A target that other code has switched back on meanwhile keeps that newer state.
      if (AsCovered(target)) Restore(target, taken.before);
      return true;
    });
  };
  // Ids are unique across both lists, so the one this cover never used is simply left without a
  // match.
  giveBack(hidden_);
  giveBack(disabled_);
}

ModalCover& ModalCover::operator=(ModalCover&& other) noexcept {
  if (this != &other) {
    // What this cover holds must be given back before its id is overwritten, or no cover would be
    // left to release it.
    Release();
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void ModalCover::Release() {
  // The id is zeroed first, so a second release, or the destructor after one, does nothing.
  if (unsigned id = std::exchange(id_, 0)) UIHelper::Release(id);
}

void UIHelper::DisableAllCanvasForModal() {
  // The list has to be built before the hiding starts, since Find does not see inactive objects.
  CreateCanvasList();
  for (auto& ref : canvasList)
    if (GameObject* go = ref.Get()) go->SetActive(false);
}

void UIHelper::EnableAllCanvas() {
  for (auto& ref : canvasList)
    if (GameObject* go = ref.Get()) go->SetActive(true);
}

void UIHelper::DisableButtonsInAllCanvasForModal() {
  CreateCanvasList();
  for (auto& ref : canvasList) DisableButtonsInComponent(ref.Get());
}

void UIHelper::EnableButtonsInAllCanvas() {
  for (auto& ref : canvasList) EnableButtonsInComponent(ref.Get());
}

void UIHelper::SetButtonsIn(GameObject* parent, bool interactable) {
  // Handles in the list whose object is gone arrive here as null.
  if (!parent || parent->IsDestroying()) return;
  for (Button* b : parent->GetComponentsInChildren<Button>(true)) b->SetInteractable(interactable);
}

void UIHelper::DisableButtonsInComponent(GameObject* parent) { SetButtonsIn(parent, false); }
void UIHelper::EnableButtonsInComponent(GameObject* parent) { SetButtonsIn(parent, true); }

void UIHelper::ConfigureCanvasForModal(Canvas* modalCanvas) {
  if (!modalCanvas) return;
  modalCanvas->renderMode = RenderMode::ScreenSpaceCamera;
  modalCanvas->planeDistance = 100;
  GameObject* go = modalCanvas->GetGameObject();
  auto* scaler = go->GetComponent<CanvasScaler>();
  // A canvas without a scaler is given one, so the settings below apply either way.
  if (!scaler) scaler = go->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = UiScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {2208, 1242};
  scaler->screenMatchMode = ScreenMatchMode::Expand;
  scaler->referencePixelsPerUnit = 100;
  modalCanvas->SetSortingLayerName("modal1");
}

}  // namespace Assets::Helpers
