#pragma once
// Position, rotation about z (degrees) and scale of a GameObject, relative to its parent.
// Every GameObject has exactly one; the hierarchy of Transforms is the scene's tree.
// Parents and children are plain pointers: the World keeps them consistent on destroy.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/Component.h"

namespace engine {

class Transform : public Component {
 public:
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  float LocalRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) { localRotation_ = degrees; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  void SetLocalScale(float s) { localScale_ = {s, s, s}; }

  Vec3 Position() const;
  void SetPosition(Vec3 world);
  float Rotation() const;  // world rotation about z
  void SetRotation(float degrees);
  Vec3 LossyScale() const;  // world scale, ignoring shear

  Affine2D LocalMatrix() const { return Affine2D::TRS(localPosition_, localRotation_, localScale_); }
  Affine2D LocalToWorld() const;
  Affine2D WorldToLocal() const { return LocalToWorld().Inverse(); }
  Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().Apply(local); }
  Vec3 InverseTransformPoint(Vec3 world) const { return WorldToLocal().Apply(world); }

  Transform* Parent() const { return parent_; }
  // Keeps the world position, rotation and scale unless worldPositionStays is false.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  // How the last SetParent went, so a UI box knows whether to keep its place or its layout.
  bool LastReparentKeptWorld() const { return lastReparentKeptWorld_; }
  Transform* Root();
  size_t ChildCount() const { return children_.size(); }
  Transform* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<Transform*>& Children() const { return children_; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // A direct child by name, or a path "A/B/C" of names.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;

  // Rises with every change that can move a UI box without a layout setter of its own or
  // change what a canvas draws: a reparent or reorder, an object or component coming or
  // going, an active or enabled flag. UI layout and draw lists are kept while it stands.
  static uint64_t HierarchyVersion() { return hierarchyVersion_; }
  static void HierarchyChanged() { ++hierarchyVersion_; }

 private:
  friend class World;
  friend class GameObject;
  void Detach();

  Vec3 localPosition_{};
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  bool lastReparentKeptWorld_ = false;
  static inline uint64_t hierarchyVersion_ = 0;
};

}  // namespace engine
