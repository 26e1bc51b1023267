#pragma once
// Object templates: a named builder that creates an object tree (what an editor would save as
// a prefab). Held as values in fields, or registered by resource path ("prefab/Settings") and
// loaded with LoadTemplate. Instantiate builds one inside a BuildScope, so the template's
// components are awoken after their fields are set.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"

namespace engine {

class ObjectTemplate {
 public:
  using Builder = std::function<GameObject*(Transform* parent)>;
  ObjectTemplate() = default;
  ObjectTemplate(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

  const std::string& Name() const { return name_; }
  explicit operator bool() const { return static_cast<bool>(builder_); }
  const Builder& GetBuilder() const { return builder_; }

 private:
  std::string name_;
  Builder builder_;
};

// Registers a template under a resource path; a later registration replaces it.
void RegisterTemplate(const std::string& path, ObjectTemplate t);
// The template at a path; an empty one (and one debug line) when none is registered.
ObjectTemplate LoadTemplate(const std::string& path);

GameObject* Instantiate(const ObjectTemplate& t, Transform* parent = nullptr);
// World position and rotation about z.
GameObject* Instantiate(const ObjectTemplate& t, Vec3 position, float rotation, Transform* parent = nullptr);

}  // namespace engine
