#pragma once
// Pointer-over-UI, single-button switching, the scene's root canvas, and the two modal styles:
// hiding (the scene's top-level UI is hidden behind a dialog) and inert (it stays visible
// but ignores presses). The canvas list holds weak handles, so destroyed entries are skipped.
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/core/GameObject.h"

namespace Assets::Helpers {

class UIHelper {
 public:
  static bool IsPointerOverUIObject();
  static void DisableButton(engine::GameObject* gameObject);
  static void DisableButton(engine::Component* beh);
  static void EnableButton(engine::GameObject* gameObject);
  static engine::Canvas* FindRootCanvas();

  static void CreateCanvasList();
  static void DisableAllCanvasForModal();
  static void EnableAllCanvas();
  static void DisableButtonsInAllCanvasForModal();
  static void EnableButtonsInAllCanvas();
  static void DisableButtonsInComponent(engine::GameObject* parent);
  static void EnableButtonsInComponent(engine::GameObject* parent);
  static void ConfigureCanvasForModal(engine::Canvas* modalCanvas);

  static const std::vector<engine::Ref<engine::GameObject>>& CanvasList() { return canvasList; }

 private:
  static void SetButtonsIn(engine::GameObject* parent, bool interactable);
  static inline std::vector<engine::Ref<engine::GameObject>> canvasList;
};

}  // namespace Assets::Helpers
