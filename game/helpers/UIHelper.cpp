/*
 * Switches scene UI on and off around dialogs, and answers pointer and root canvas queries. Both
 * modal styles share one static list of scene objects: the disabling call rebuilds it by name, and
 * the matching enabling call walks the same list. A disabling call therefore has to come first, or
 * there is nothing to restore. Names that aren't found are left out.
 */
#include "game/helpers/UIHelper.h"

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/input/Input.h"

using namespace engine;

namespace Assets::Helpers {

bool UIHelper::IsPointerOverUIObject() {
  EventSystem* es = EventSystem::Current();
  // Without a current event system the pointer counts as not over UI.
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

Canvas* UIHelper::FindRootCanvas() {
  // Tried in order: the second name is used when the first object is missing or has no Canvas
  // component.
  for (const char* name : {"Canvas", "PuzzleContainer"})
    if (GameObject* go = GameObject::Find(name))
      if (auto* c = go->GetComponent<Canvas>()) return c;
  return nullptr;
}

void UIHelper::CreateCanvasList() {
  // Cleared first, so a repeated call replaces the entries instead of doubling them.
  canvasList.clear();
  for (const char* name : {"Canvas", "PuzzleContainer", "PaintingCanvas", "ScreenCameraAndInput"})
    if (GameObject* go = GameObject::Find(name)) canvasList.push_back(go);
}

void UIHelper::DisableAllCanvasForModal() {
  CreateCanvasList();
  for (auto& ref : canvasList)
    if (GameObject* go = ref.Get()) go->SetActive(false);
}

void UIHelper::EnableAllCanvas() {
  // Walks the saved handles rather than searching by name again, so it reaches what was listed
  // before hiding.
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
  // Null is accepted because callers pass ref.Get() unchecked, which yields null once a listed
  // object is destroyed.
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
  // An existing scaler is reused, so configuring the same canvas twice doesn't add a second one.
  if (!scaler) scaler = go->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = UiScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {2208, 1242};
  scaler->screenMatchMode = ScreenMatchMode::Expand;
  scaler->referencePixelsPerUnit = 100;
  modalCanvas->SetSortingLayerName("modal1");
}

}  // namespace Assets::Helpers
