/*
 * Keeps an object's cached active state in step with its own flag and its parent's, and announces
 * its components to the current World, which must exist. A change runs from SetActive through
 * RefreshActiveInHierarchy down the tree, activating or deactivating the Behaviours on the way.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)) { transform_.gameObject_ = this; }

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  // Marked before the World hears of it, so lookups skip a component added during destruction.
  if (destroying_) c->destroying_ = true;
  Transform::HierarchyChanged();
  World::Current()->OnAttached(c);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform::HierarchyChanged();
  RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_.Parent();
  bool now = activeSelf_ && (!parent || parent->GetGameObject()->activeInHierarchy_);
  // An unchanged object ends the descent: a child switched off itself stays off, and its subtree
  // needs no notice.
  if (now == activeInHierarchy_) return;
  // Stored before the notifications, since StartCoroutine and the children's own refresh read it.
  activeInHierarchy_ = now;
  World* world = World::Current();
  // Index loops: a notification may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    if (auto* b = dynamic_cast<Behaviour*>(components_[i].get())) {
      if (now)
        world->Activate(b);
      else
        world->Deactivate(b);
    }
  }
  for (size_t i = 0; i < transform_.Children().size(); ++i)
    transform_.Children()[i]->GetGameObject()->RefreshActiveInHierarchy();
}

GameObject* GameObject::Find(std::string_view name) { return World::Current()->Find(name); }

std::string GameObject::HierarchyPath() const {
  std::vector<const std::string*> names;
  for (const Transform* t = &transform_; t; t = t->Parent()) names.push_back(&t->GetGameObject()->name_);
  std::string path;
  // Names were gathered from leaf to root, so they are joined backwards.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += **it;
  }
  return path;
}

Transform* Component::GetTransform() const { return gameObject_ ? gameObject_->GetTransform() : nullptr; }

const std::string& Component::Name() const {
  static const std::string none;
  return gameObject_ ? gameObject_->Name() : none;
}

}  // namespace engine
