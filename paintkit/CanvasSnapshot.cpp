/*
 * Builds page pixels row by row, copying each tile's slice of the row and then blending the
 * outline over the result.
 */
#include "paintkit/CanvasSnapshot.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Picture.h"
#include "paintkit/RowBlend.h"

namespace paintkit {

void CanvasSnapshot::Composite(uint8_t* out, int pitch) const { CompositeRows(0, height, out, pitch); }

void CanvasSnapshot::CompositeRows(int y0, int y1, uint8_t* out, int pitch) const {
  if (!Valid()) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, height);
  // An outline of another size is skipped, because the blend reads a full page width from each of
  // its rows.
  const bool hasOutline = outline && outline->Width() == width && outline->Height() == height;
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = out + size_t(y - y0) * pitch;
    const int ty = y / kTileSize, ry = y % kTileSize;
    for (int tx = 0; tx < tilesX; ++tx) {
      // The last tile may reach past the page, so n cuts it there.
      int x0 = tx * kTileSize, n = std::min(kTileSize, width - x0);
      std::memcpy(row + size_t(x0) * 4, tiles[size_t(ty * tilesX + tx)]->Row(ry), size_t(n) * 4);
    }
    if (hasOutline) RowBlend::Over(row, outline->Pixels() + size_t(y) * outline->Pitch(), width);
  }
}

}  // namespace paintkit
