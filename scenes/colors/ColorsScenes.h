#pragma once
// The colors game's scene "ColorsGame": three bags on the floor, three spawn points on a
// shelf, the object templates of every kind, Back, Next and the curtain.
namespace engine {
class World;
}

#include <span>

namespace scenes {
// The color suffixes in the order rounds take them, and the object kinds, as the scene sets them.
std::span<const char* const> ColorSuffixes();
std::span<const char* const> ObjectKinds();

void BuildColorsGameScene();
void RegisterColorsScenes(engine::World& world);
}  // namespace scenes
