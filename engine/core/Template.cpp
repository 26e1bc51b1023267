/*
 * Keeps templates by path and builds object trees from them. Both Instantiate overloads call the
 * builder inside a BuildScope and then make sure that the root hangs under the requested parent.
 */
#include "engine/core/Template.h"

#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"

namespace engine {
namespace {
std::unordered_map<std::string, ObjectTemplate>& Registry() {
  static std::unordered_map<std::string, ObjectTemplate> templates;
  return templates;
}
}  // namespace

void RegisterTemplate(const std::string& path, ObjectTemplate t) {
  // Must precede the move below, which empties t. LoadTemplate reads only the registry, so it
  // still finds the template after Resources::Clear.
  Resources::Register<ObjectTemplate>(path, std::make_shared<ObjectTemplate>(t));  // Load<ObjectTemplate> finds it too
  Registry()[path] = std::move(t);
}

ObjectTemplate LoadTemplate(const std::string& path) {
  auto it = Registry().find(path);
  if (it == Registry().end()) {
    Log::Debug("Resource not found: " + path);
    return {};
  }
  return it->second;
}

GameObject* Instantiate(const ObjectTemplate& t, Transform* parent) {
  if (!t) {
    Log::Error("Instantiate called with an empty template");
    return nullptr;
  }
  BuildScope scope;
  GameObject* root = t.GetBuilder()(parent);
  // A builder may ignore its argument, so the parent is set here if it differs.
  if (root && parent && root->GetTransform()->Parent() != parent) root->GetTransform()->SetParent(parent, false);
  return root;
}

GameObject* Instantiate(const ObjectTemplate& t, Vec3 position, float rotation, Transform* parent) {
  if (!t) {
    Log::Error("Instantiate called with an empty template");
    return nullptr;
  }
  BuildScope scope;
  GameObject* root = t.GetBuilder()(parent);
  if (!root) return nullptr;
  Transform* tr = root->GetTransform();
  if (parent && tr->Parent() != parent) tr->SetParent(parent, false);
  // Placed after parenting and before the scope closes, so the position is world space and already
  // set when components awake.
  tr->SetPosition(position);
  tr->SetRotation(rotation);
  return root;
}

}  // namespace engine
