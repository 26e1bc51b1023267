#pragma once
// What every dialog stands on: its parts are at scale 0 from the moment it is made (so it is
// never drawn at full size before it grows in) and grow in with out-bounce tweens; its
// presses tick; closing destroys it and gives back what its cover took from the scene (also
// when it goes with its scene). The dialog's own fields are its parts; it points at nothing
// outside its template.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/helpers/UIHelper.h"

class DialogBase : public engine::Behaviour {
 public:
  static constexpr double kGrowSeconds = 0.5;

 protected:
  // The parts that start hidden and grow in; missing ones are null and left out.
  virtual std::vector<engine::Transform*> Parts() const = 0;

  void Awake() override { HideParts(); }
  void OnDestroy() override { sceneCover_.Release(); }
  // Every part back to scale 0.
  void HideParts() const;

  // A part by its place in Parts(), and its delay after the panel.
  struct Step {
    size_t part;
    double delay;
  };
  // The panel (a place in Parts()) grows first, then the later steps each after their
  // delay, their tweens tagged with id. A missing panel lets the later steps grow at once.
  // Unscaled: it grows while the game's time is paused.
  void GrowIn(size_t panel, std::vector<Step> then, bool unscaled = false, std::string id = {});
  // One part to full size; a missing part runs `done` at once.
  static void Grow(engine::Transform* part, double delay, bool unscaled, const std::string& id,
                   std::function<void()> done = {});

  // Hides the parts, gives back what the cover took and destroys the dialog; with
  // unloadUnused the pictures nothing shows any more are let go.
  void Close(bool unloadUnused);

  // What this dialog took from the scene while it is open (the inert style), if anything.
  Assets::Helpers::ModalCover sceneCover_;

  // A new dialog from the template at path, at `at` under parent. Null, with a warning that
  // starts with `what` and names `type`, when the template is missing or has no T.
  template <class T>
  static T* CreateFrom(const char* path, const char* what, const char* type, engine::Vec3 at,
                       engine::Transform* parent);

  static void Tick();
  static engine::Transform* TransformOf(engine::GameObject* go) { return go ? go->GetTransform() : nullptr; }
  template <class T>
  static engine::Transform* TransformOf(const engine::Ref<T>& ref) {
    return ref ? ref->GetTransform() : nullptr;
  }
};

template <class T>
T* DialogBase::CreateFrom(const char* path, const char* what, const char* type, engine::Vec3 at,
                          engine::Transform* parent) {
  engine::ObjectTemplate t = engine::LoadTemplate(path);
  if (!t) {
    engine::Log::Warning(std::string(what) + ": no template at " + path);
    return nullptr;
  }
  engine::GameObject* go = engine::Instantiate(t, at, 0, parent);
  auto* dialog = go ? go->GetComponent<T>() : nullptr;
  if (go && !dialog) {
    engine::Log::Warning(std::string(what) + ": the template has no " + type);
    engine::Destroy(go);
  }
  return dialog;
}
