#pragma once
// Pointer-over-UI, single-button switching, the scene's root canvas, and the two modal styles:
// hiding (the scene's top-level UI is hidden behind a dialog) and inert (it stays visible
// but ignores presses). The canvas list holds weak handles, so destroyed entries are skipped.
// The dialogs take the scene through covers of their own (a stack, not the one shared list),
// so that they close in any order.
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace Assets::Helpers {

// What one open dialog took from the scene: the scene's canvases it hid (hiding style) or the
// buttons it switched off (inert style). Each dialog holds its own; a canvas or a button comes
// back when the last cover holding it goes, as it was before the first took it (unless
// something else has changed it meanwhile). Move-only; gives back when released or destroyed.
class ModalCover {
 public:
  ModalCover() = default;
  ModalCover(ModalCover&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  ModalCover& operator=(ModalCover&& other) noexcept;
  ModalCover(const ModalCover&) = delete;
  ModalCover& operator=(const ModalCover&) = delete;
  ~ModalCover() { Release(); }
  void Release();
  bool Held() const { return id_ != 0; }

 private:
  friend class UIHelper;
  explicit ModalCover(unsigned id) : id_(id) {}
  unsigned id_ = 0;
};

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

  // The hiding style for one dialog: the scene's listed objects (those another dialog hides
  // included) stay hidden while the cover is held.
  static ModalCover HideSceneForModal();
  // The inert style for one dialog: every button of the scene's listed objects, on inactive
  // children too, stays off while the cover is held; the dialog's own buttons are left alone.
  static ModalCover DisableSceneButtonsForModal(engine::GameObject* dialog);
  // How many covers are held: 0 when no dialog holds the scene.
  static size_t ModalCount() { return covers_.size(); }

 private:
  friend class ModalCover;
  static void SetButtonsIn(engine::GameObject* parent, bool interactable);
  static std::vector<engine::GameObject*> CoverableRoots();
  static void Release(unsigned cover);
  static inline std::vector<engine::Ref<engine::GameObject>> canvasList;

  // Each object or button taken, its state before the first cover took it, and who holds it.
  template <class T>
  struct Taken {
    engine::Ref<T> target;
    bool before = true;
    std::vector<unsigned> holders;
  };
  static inline std::vector<Taken<engine::GameObject>> hidden_;
  static inline std::vector<Taken<engine::Button>> disabled_;
  static inline std::vector<unsigned> covers_;
  static inline unsigned nextCover_ = 1;
};

}  // namespace Assets::Helpers
