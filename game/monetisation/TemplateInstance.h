#pragma once
// Creates a dialog from its template at the world origin without a parent and returns its
// controller; null (with one warning naming what) when the template or the controller is missing.
#include <string>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

template <class T>
T* CreateFromTemplate(const char* path, const char* what) {
  engine::ObjectTemplate t = engine::LoadTemplate(path);
  engine::GameObject* go = t ? engine::Instantiate(t, engine::Vec3{}, 0, nullptr) : nullptr;
  T* controller = go ? go->GetComponent<T>() : nullptr;
  if (go && !controller) engine::Destroy(go);
  if (!controller) engine::Log::Warning(std::string(what) + ": nothing to show at " + path);
  return controller;
}
