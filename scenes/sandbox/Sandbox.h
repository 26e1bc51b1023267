#pragma once
// The engine demo scene, the app's first screen until the game's own scenes exist: a sky
// with sprites, a toy that wobbles when touched, and an overlay canvas whose big button
// recolours a big panel and throws a burst of particles. The controller lives on the scene's
// "Sandbox" object and holds weak handles to what it changes.
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Pointer.h"

namespace engine {
class Image;
class ParticleSystem;
class Text;
class World;
}  // namespace engine

namespace scenes {

// Registers "Sandbox" with the world.
void RegisterSandboxScenes(engine::World& world);
// Builds the scene into the current world (what the registered builder runs).
void BuildSandbox();

// The panel's colours, in the order presses walk through them.
const std::vector<engine::Color>& SandboxPalette();

class SandboxController : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> panel;
  engine::Ref<engine::Text> label;
  engine::Ref<engine::ParticleSystem> burst;
  engine::Ref<engine::GameObject> button;

  // The ColorButton's click: next colour, a burst at the button, a little bounce.
  void NextColor();
  int Presses() const { return presses_; }

 private:
  int presses_ = 0;
};

// Turns and wiggles when touched (a 2D collider under the pointer).
class Wobble : public engine::Behaviour, public engine::PointerHandler {
 public:
  void OnPointerClick(const engine::PointerEventData&) override;
  int Clicks() const { return clicks_; }

 private:
  int clicks_ = 0;
};

}  // namespace scenes
