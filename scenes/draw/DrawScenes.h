#pragma once
// The drawing game's scenes: "Draw" (a page on the painting kit with its tool row and
// palettes), "DrawingMenu" (the gallery of a category's pages) and "FreeCanvas".
namespace engine {
class World;
}

namespace scenes {
void RegisterDrawScenes(engine::World& world);
void BuildDrawScene();
void BuildDrawingMenuScene();
void BuildFreeCanvasScene();
}  // namespace scenes
