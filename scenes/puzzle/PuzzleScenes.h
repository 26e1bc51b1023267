#pragma once
// The puzzle game's scenes: "Puzzle" (one board at a time, balloons, Next and Back) and
// "PuzzleMenu" (the endless ring of board buttons). Boards come from the catalog
// "puzzle/boards.json": each piece names its emoji glyph, its word and its silhouette's place.
#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace scenes {

struct PuzzlePieceEntry {
  std::string Name, Glyph, AudioFile;
  float X = 0, Y = 0;
};
struct PuzzleBoardEntry {
  std::string Name, SoundsPath, Background;
  bool LightSilhouettes = false;  // for dark backgrounds
  std::vector<PuzzlePieceEntry> Pieces;
};

// The boards in play order; empty (and one log line) when the catalog is missing or broken.
const std::vector<PuzzleBoardEntry>& PuzzleBoards();
// A board's template: its background, tray, silhouettes and pieces.
engine::ObjectTemplate PuzzleBoardTemplate(const PuzzleBoardEntry& board);

// Where the puzzle menu's first card goes (the row's centre at x 0) so that a card is cut by
// each edge of a view this wide, each shown between about a quarter and three quarters, and
// the first card is the leftmost whole one.
float PuzzleRingFirstX(float viewWidth, float spacing, float card);

void BuildPuzzleScene();
void BuildPuzzleMenuScene();
void RegisterPuzzleScenes(engine::World& world);

// Where a board's tray sits and how large pieces are, in world units.
inline constexpr float kPieceSize = 300;
inline constexpr float kTrayX = -820, kTrayY = -230, kTraySize = 460;

}  // namespace scenes
