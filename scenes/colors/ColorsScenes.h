#pragma once
// The colors game's scene "ColorsGame": three bags on the floor, three spawn points on a
// shelf, the object templates of every kind, Back, Next and the curtain.
namespace engine {
class World;
}

namespace scenes {
void BuildColorsGameScene();
void RegisterColorsScenes(engine::World& world);
}  // namespace scenes
