/*
 * Runs the opening and closing that dialogs share. Derived classes list their parts in Parts(),
 * and GrowIn refers to them by position: the panel grows first, and its completion starts the
 * remaining steps. Close hides the parts, releases the scene cover and destroys the object.
 */
#include "game/dialogs/DialogBase.h"

#include "engine/core/Resources.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "game/core/SoundManager.h"
#include "game/helpers/UIHelper.h"

using namespace engine;
using Assets::Helpers::UIHelper;

void DialogBase::HideParts() const {
  for (Transform* t : Parts())
    if (t) t->SetLocalScale(0.0f);
}

void DialogBase::Grow(Transform* part, double delay, bool unscaled, const std::string& id, std::function<void()> done) {
  if (!part) {
    // Going straight on keeps a sequence moving when a part is missing; GrowIn relies on this for
    // a missing panel.
    if (done) done();
    return;
  }
  Tween tween = Tween::Scale(part, 1.0f, kGrowSeconds).SetEase(Ease::OutBounce).SetDelay(delay).SetUnscaled(unscaled);
  if (!id.empty()) tween.SetId(id);
  if (done) tween.OnComplete(std::move(done));
}

void DialogBase::GrowIn(size_t panel, std::vector<Step> then, bool unscaled, std::string id) {
  std::vector<Transform*> parts = Parts();
  // The completion can run after the dialog is gone, so it holds a Ref and not the bare pointer.
  Ref<DialogBase> self = this;
  Grow(panel < parts.size() ? parts[panel] : nullptr, 0, unscaled, {}, [self, then = std::move(then), unscaled, id] {
    if (!self) return;
    // Looked up again: a part may have gone while the panel grew.
    std::vector<Transform*> now = self->Parts();
    for (const Step& s : then)
      if (s.part < now.size()) Grow(now[s.part], s.delay, unscaled, id);
  });
}

void DialogBase::Close(bool unloadUnused) {
  HideParts();
  // Gives the scene back at once instead of leaving it to OnDestroy, which releases the cover as
  // well.
  sceneCover_.Release();
  Destroy(GetGameObject());
  if (unloadUnused) {
    Resources::UnloadUnused();
    if (Renderer* r = Renderer::Current()) r->UnloadUnused();
  }
}

void DialogBase::Tick() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
}
