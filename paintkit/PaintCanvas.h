#pragma once
// The CPU painting core of one page: an RGBA8 paint layer in copy-on-write 64 x 64 tiles
// (white when empty), the outline shown above it, strokes by any number of fingers, tile
// undo and the dirty area to upload. Canvas pixels, x right, y down. Main thread only; it
// owns its tiles and history and shares tiles with snapshots and the outline picture.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "paintkit/CanvasSnapshot.h"
#include "paintkit/LineConfiguration.h"
#include "paintkit/PaintHistory.h"
#include "paintkit/RowBlend.h"
#include "paintkit/Tile.h"

namespace engine {
class Picture;
}

namespace paintkit {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  int XMax() const { return x + w; }
  int YMax() const { return y + h; }
  PixelRect Union(const PixelRect& o) const;
  PixelRect Intersect(const PixelRect& o) const;
  bool operator==(const PixelRect&) const = default;
};

// Pixel (i, j) covers [i, i + 1) x [j, j + 1); a dab centred at (i + 0.5, j + 0.5) is
// centred on that pixel.
class PaintCanvas {
 public:
  using StrokeId = int;
  static constexpr int kMaxSide = 8192;

  // Sides are clamped to 1..kMaxSide.
  PaintCanvas(int width, int height);
  ~PaintCanvas();
  PaintCanvas(const PaintCanvas&) = delete;
  PaintCanvas& operator=(const PaintCanvas&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // The outline must be Width() x Height() RGBA (see FitOutline); null removes it.
  bool SetOutline(std::shared_ptr<const engine::Picture> outline);
  const std::shared_ptr<const engine::Picture>& Outline() const { return outline_; }
  // A picture of any size fitted, centred and aspect kept, on a transparent canvas-sized one.
  static std::shared_ptr<engine::Picture> FitOutline(const engine::Picture& picture, int width, int height);

  // A stroke copies the line when it begins. Returns 0 (and paints nothing) for a point
  // that is not a number. Strokes drawn at the same time make one undo step, closed when
  // the last of them ends.
  StrokeId BeginStroke(const LineConfiguration& line, engine::Vec2 point);
  void ContinueStroke(StrokeId id, engine::Vec2 point);
  void EndStroke(StrokeId id);
  void EndAllStrokes();
  bool IsStrokeActive(StrokeId id) const;
  int ActiveStrokeCount() const { return int(strokes_.size()); }

  // Takes back the last step (stroke group or clear). False when there is none. Strokes
  // still being drawn are ended first.
  bool Undo();
  // Makes the page white as one undoable step; false (no step) when it already is.
  bool Clear();
  size_t UndoSteps() const { return history_.Size(); }
  size_t HistoryBytes() const { return history_.Bytes(); }
  bool LastStepIsClear() const { return !history_.Empty() && history_.Last().isClear; }
  void SetHistoryLimits(size_t maxSteps, size_t maxBytes) { history_.SetLimits(maxSteps, maxBytes); }
  // No painted tile (every tile is the shared white one).
  bool IsBlank() const;

  // Replaces the paint with these Width() x Height() RGBA pixels (a saved drawing) and
  // forgets the history. Not undoable.
  void LoadPaint(const uint8_t* rgba, int pitch);
  // The same from a snapshot of a canvas of this size, sharing its tiles (copied before any
  // is painted on). False, changing nothing, when the sizes differ.
  bool LoadSnapshot(const CanvasSnapshot& snapshot);
  // White page, no history, no strokes.
  void Reset();

  // Goes up by one whenever any paint pixel may have changed.
  uint64_t Revision() const { return revision_; }

  // Pixels as RGBA bytes packed little-endian (r | g << 8 | b << 16 | a << 24).
  uint32_t PaintPixel(int x, int y) const;
  uint32_t CompositePixel(int x, int y) const;
  std::vector<uint8_t> PaintPixels() const;  // Width() * Height() * 4
  // The paint of a rectangle (clipped to the canvas) into out, row by row.
  void CopyPaint(PixelRect rect, uint8_t* out, int pitch) const;
  std::vector<uint8_t> CompositePixels() const;  // outline over paint
  // Shares the tiles; costs a pointer copy per tile.
  CanvasSnapshot Snapshot() const;

  // What changed since the last TakeDirty, as pieces inside single tiles. The pointers stay
  // valid until the canvas is next changed.
  struct DirtyPiece {
    PixelRect rect;
    const uint8_t* pixels;  // rect's top-left pixel
    int pitch;
  };
  std::vector<DirtyPiece> TakeDirty();
  PixelRect DirtyBounds() const;
  void MarkAllDirty();

  // Dabs stamped since construction (benchmarks).
  uint64_t DabCount() const { return dabs_; }

 private:
  struct Stroke;
  struct CoverageTile;

  Stroke* Find(StrokeId id) const;
  void Dab(Stroke& s, float cx, float cy);
  void PaintDab(Stroke& s, float cx, float cy);
  void StickerDab(Stroke& s, float cx, float cy);
  void Advance(Stroke& s, engine::Vec2 to);
  Tile* Writable(int index);
  CoverageTile* CoverageOf(Stroke& s, int index);
  void ResolveStroke(Stroke& s);
  void ResolveAll();
  void ResolvePending() const;
  void ReleaseCoverage(Stroke& s);
  void CloseStep();
  void MarkDirty(int index, PixelRect rect);
  void PrepareSticker(Stroke& s);
  void PreparePattern(Stroke& s);
  engine::Vec2 ClampPoint(const Stroke& s, engine::Vec2 p) const;

  int width_, height_, width16_;
  int tilesX_, tilesY_;
  std::vector<TilePtr> tiles_;
  TilePtr white_;
  std::shared_ptr<const engine::Picture> outline_;

  std::vector<std::unique_ptr<Stroke>> strokes_;
  StrokeId nextStroke_ = 1;
  std::vector<std::unique_ptr<CoverageTile>> coveragePool_;

  PaintHistory history_;
  PaintStep open_;
  std::vector<const Tile*> before_;  // per tile: its pixels before the open step, once saved in open_

  std::vector<PixelRect> dirtyRects_;  // per tile, tile-local union
  std::vector<int> dirtyList_;
  PixelRect dirtyBounds_;

  std::vector<BlockSpan> rowSpans_;  // scratch of PaintDab

  uint64_t revision_ = 0;
  uint64_t dabs_ = 0;
  bool warnedNoTexture_ = false;

  // Prepared pictures, reused while the line keeps the same texture.
  struct Prepared;
  std::unique_ptr<Prepared> sticker_, pattern_;
};

}  // namespace paintkit
