/*
 * Turns the current world into JSON text, one entry for each active object. WriteFile chains Build
 * and Format; Build asks ScreenRectOf and KindOf about each object. Rectangles come from mapping
 * corner points to the screen and boxing them, through the root canvas for UI and through the
 * camera for sprites and colliders. Nothing is kept between calls, so a result describes the world
 * only at that moment.
 */
#include "engine/app/ObjectDump.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// The main camera's world-to-screen map, the same the Renderer draws with.
Affine2D WorldToScreen() {
  if (Renderer* r = Renderer::Current(); r && r->Ok()) return r->Context().worldToScreen;
  int w, h;
  Camera::ScreenSize(w, h);
  if (Camera* cam = Camera::Main()) return cam->WorldToScreenMatrix(w, h);
  // Without a renderer or camera, the tighter axis sets the scale: 1104 by 621 gives min(0.5, 0.5)
  // = 0.5. The y scale is negative because screen y grows downward.
  float ppu = std::min(w / 2208.0f, h / 1242.0f);
  return {ppu, 0, 0, -ppu, w * 0.5f, h * 0.5f, 0};
}

// Reads points[0] unconditionally, so n must be at least 1.
ScreenRect Bound(const Vec2* points, int n) {
  float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, points[i].x), x1 = std::max(x1, points[i].x);
    y0 = std::min(y0, points[i].y), y1 = std::max(y1, points[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

ScreenRect WorldRectToScreen(const Rect& r) {
  Affine2D m = WorldToScreen();
  // All four corners are mapped, since a rotated view can put the extremes at any of them.
  Vec2 corners[4] = {m.Apply({r.x, r.y}).XY(), m.Apply({r.XMax(), r.y}).XY(), m.Apply({r.XMax(), r.YMax()}).XY(),
                     m.Apply({r.x, r.YMax()}).XY()};
  return Bound(corners, 4);
}

}  // namespace

std::optional<ScreenRect> ObjectDump::ScreenRectOf(const GameObject& object) {
  if (auto* rt = object.GetComponent<RectTransform>()) {
    Canvas* canvas = object.GetComponentInParent<Canvas>(true);
    // A RectTransform outside any canvas falls through to the sprite and collider checks.
    if (canvas) {
      Canvas* root = canvas->RootCanvas();
      Affine2D m = root->WorldToScreenMatrix();
      Vec3 world[4];
      rt->GetWorldCorners(world);
      Vec2 screen[4];
      for (int i = 0; i < 4; ++i) screen[i] = m.Apply(world[i]).XY();
      return Bound(screen, 4);
    }
  }
  if (auto* sprite = object.GetComponent<SpriteRenderer>(); sprite && sprite->sprite)
    return WorldRectToScreen(sprite->WorldBounds());
  if (auto* box = object.GetComponent<BoxCollider2D>()) return WorldRectToScreen(box->Bounds());
  return std::nullopt;
}

std::string ObjectDump::KindOf(const Component& component) {
  const char* mangled = typeid(component).name();
  int status = 0;
  // __cxa_demangle allocates with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // If demangling fails the raw name is used. A name containing '<' stays whole, because its last
  // "::" may lie inside the template arguments.
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // Namespaces say nothing a reader of the dump needs.
  if (auto colon = name.rfind("::"); colon != std::string::npos && name.find('<') == std::string::npos)
    name = name.substr(colon + 2);
  return name;
}

nlohmann::json ObjectDump::Build() {
  nlohmann::json out = nlohmann::json::array();
  World* world = World::Current();
  // With no world the result is an empty array, which still formats as valid JSON.
  if (!world) return out;
  for (const auto& owned : world->Objects()) {
    const GameObject& go = *owned;
    if (!go.ActiveInHierarchy() || go.IsDestroying()) continue;
    nlohmann::json entry;
    entry["name"] = go.Name();
    entry["path"] = go.HierarchyPath();
    if (auto r = ScreenRectOf(go))
      entry["rect"] = {{"x", r->x}, {"y", r->y}, {"w", r->w}, {"h", r->h}};
    else
      entry["rect"] = nullptr;
    nlohmann::json kinds = nlohmann::json::array();
    for (const auto& c : go.Components())
      if (!c->IsDestroying()) kinds.push_back(KindOf(*c));
    entry["components"] = std::move(kinds);
    // The key is absent, not false, on objects without a Button.
    if (auto* button = go.GetComponent<Button>()) entry["interactable"] = button->interactable;
    out.push_back(std::move(entry));
  }
  return out;
}

std::string ObjectDump::Format(const nlohmann::json& objects) {
  std::string text = "[\n";
  // dump() escapes newlines inside strings, so each object stays on one line.
  for (size_t i = 0; i < objects.size(); ++i) text += objects[i].dump() + (i + 1 < objects.size() ? ",\n" : "\n");
  return text + "]\n";
}

bool ObjectDump::WriteFile(const std::string& path) {
  std::string text = Format(Build());
  if (!Platform::WriteFileAtomic(path, text)) {
    Log::Error("Could not write the object dump " + path);
    return false;
  }
  return true;
}

}  // namespace engine
