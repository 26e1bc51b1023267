#pragma once
// Where objects are on screen, and a JSON snapshot of the active ones for tests and tools:
// name, hierarchy path, screen rectangle, component kinds, and for buttons whether they are
// interactable. Stateless; reads the current World, Renderer and main Camera.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/base/Math.h"

namespace engine {

class Component;
class GameObject;

// Window pixels, origin top-left, y down.
struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;
  Vec2 Center() const { return {x + w / 2, y + h / 2}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

class ObjectDump {
 public:
  // UI boxes through their canvas, else a sprite's bounds or a box collider's bounds
  // through the main camera. nullopt for objects with none of these.
  static std::optional<ScreenRect> ScreenRectOf(const GameObject& object);
  // "Button", "Image", ... (the class name without its namespace).
  static std::string KindOf(const Component& component);
  // The active objects of the current World, in creation order.
  static nlohmann::json Build();
  // One object a line, so shell tools can grep for a name.
  static std::string Format(const nlohmann::json& objects);
  // Format(Build()), replacing the file in one step. False (logged) on failure.
  static bool WriteFile(const std::string& path);
};

}  // namespace engine
