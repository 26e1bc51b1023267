#pragma once
// A frozen view of a page: the paint tiles as they were when it was taken (shared, never
// written again: the canvas copies a tile before painting on one a snapshot holds) and the
// outline picture. Cheap to take on the main thread; composited later on any thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "paintkit/Tile.h"

namespace engine {
class Picture;
}

namespace paintkit {

struct CanvasSnapshot {
  int width = 0, height = 0;
  int tilesX = 0;
  std::vector<ConstTilePtr> tiles;                 // row-major, tilesX per row
  std::shared_ptr<const engine::Picture> outline;  // canvas-sized RGBA, or null

  bool Valid() const { return width > 0 && height > 0 && !tiles.empty(); }
  // Paint with the outline over it, opaque RGBA, into width x height pixels at out.
  void Composite(uint8_t* out, int pitch) const;
  // Rows [y0, y1) only, into out (row y0 first).
  void CompositeRows(int y0, int y1, uint8_t* out, int pitch) const;
};

}  // namespace paintkit
