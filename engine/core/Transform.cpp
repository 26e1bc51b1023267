/*
 * Computes world values by walking the parent chain on demand and edits the links of the scene
 * tree. Nothing is cached: a world read combines local values from the node up to its root, and a
 * world write converts into the parent's space and stores a local value. A link edit changes both
 * the child's parent pointer and the parent's child list, then raises the shared hierarchy
 * version.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

Affine2D Transform::LocalToWorld() const {
  Affine2D m = LocalMatrix();
  for (const Transform* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
  return m;
}

Vec3 Transform::Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(Vec3 world) { localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world; }

// Degrees are summed without wrapping: 20 under a parent at 350 reads 370.
float Transform::Rotation() const {
  float r = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) r += p->localRotation_;
  return r;
}

void Transform::SetRotation(float degrees) { localRotation_ = degrees - (parent_ ? parent_->Rotation() : 0.0f); }

Vec3 Transform::LossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_)
    s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  return s;
}

void Transform::Detach() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
  HierarchyChanged();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // A parent from this node's own subtree would close a loop, and the walks up the chain would
  // never end.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
  // World values depend on the old parent, so they are read before Detach.
  Vec3 position = Position();
  float rotation = Rotation();
  Vec3 scale = LossyScale();
  Detach();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  lastReparentKeptWorld_ = worldPositionStays;
  if (worldPositionStays) {
    SetPosition(position);
    SetRotation(rotation);
    Vec3 ps = parent_ ? parent_->LossyScale() : Vec3::One();
    // World scale 6 under a parent scale of 2 stores 3; under 0 there is nothing to divide by and
    // 6 is stored.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
  }
  HierarchyChanged();
  if (GameObject* go = GetGameObject()) go->RefreshActiveInHierarchy();
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after the removal: with 3 other siblings, 1 << 30 becomes 3, the end.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
  HierarchyChanged();
}

// An empty path returns this transform. The first child with a matching name is taken, with no way
// back to a later namesake.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty() && t) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_) {
      if (c->Name() == name) {
        next = c;
        break;
      }
    }
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* p = this; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

}  // namespace engine
