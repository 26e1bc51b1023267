#include "paintkit/PaintCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/core/Picture.h"
#include "engine/simd/Div255.h"
#include "paintkit/BrushMask.h"
#include "paintkit/Resample.h"
#include "paintkit/RowBlend.h"

namespace paintkit {
namespace {

constexpr uint8_t kWhite = 255;
// A segment longer than this many dabs is thinned: far beyond any real finger.
constexpr int kMaxDabsPerSegment = 20000;

// Down and up to multiples of 16, negative values included (two's complement).
int Floor16(int v) { return v & ~15; }
int Ceil16(int v) { return (v + 15) & ~15; }
// floor and ceil for values well inside int range, without a libm call.
int FloorInt(float v) {
  int i = int(v);
  return i - (float(i) > v);
}
int CeilInt(float v) {
  int i = int(v);
  return i + (float(i) < v);
}

}  // namespace

PixelRect PixelRect::Union(const PixelRect& o) const {
  if (Empty()) return o;
  if (o.Empty()) return *this;
  int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
  return {x0, y0, std::max(XMax(), o.XMax()) - x0, std::max(YMax(), o.YMax()) - y0};
}

PixelRect PixelRect::Intersect(const PixelRect& o) const {
  int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  int x1 = std::min(XMax(), o.XMax()), y1 = std::min(YMax(), o.YMax());
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

// A stroke's coverage of one tile, and the coverage its pixels already show.
struct alignas(64) PaintCanvas::CoverageTile {
  uint8_t cov[kTileSize * kTileSize];
  uint8_t resolved[kTileSize * kTileSize];
  PixelRect pending;  // tile-local, whole 16-pixel blocks, where cov may be above resolved
};

// A sticker scaled to the stroke's size, or a pattern laid out for canvas-space tiling.
struct PaintCanvas::Prepared {
  std::shared_ptr<engine::Picture> source;
  int w = 0, h = 0;
  int key = 0;                 // sticker: its size; pattern: the line alpha folded in
  int rowLength = 0;           // pattern: w + kTileSize, wrapped
  std::vector<uint8_t> rgba;   // sticker pixels, or pattern colors (alpha 255)
  std::vector<uint8_t> alpha;  // pattern alpha
};

struct PaintCanvas::Stroke {
  StrokeId id = 0;
  LineConfiguration line;
  float diameter = 1;
  float step = 1;
  DabShape shape = DabShape::Soft;
  GrainMode grain = GrainMode::None;
  const uint8_t* grainTable = nullptr;
  uint32_t color = 0;
  uint8_t alpha = 255;
  bool sticker = false;
  // The only stroke of its step so far: it paints from the step's before-pixels directly.
  bool solo = false;
  const Prepared* prepared = nullptr;  // sticker or pattern, when the brush uses one
  engine::Vec2 last;
  float toNext = 0;  // distance along the path to the next dab
  bool hasPrevDab = false;
  engine::Vec2 prevDab;
  std::vector<std::unique_ptr<CoverageTile>> coverage;  // owned: a canvas gone mid-stroke frees it
  std::vector<int> pendingTiles;
};

PaintCanvas::PaintCanvas(int width, int height)
    : width_(std::clamp(width, 1, kMaxSide)), height_(std::clamp(height, 1, kMaxSide)) {
  width16_ = Ceil16(width_);
  tilesX_ = (width_ + kTileSize - 1) / kTileSize;
  tilesY_ = (height_ + kTileSize - 1) / kTileSize;
  white_ = Tile::Filled(kWhite, kWhite, kWhite, 255);
  tiles_.assign(size_t(tilesX_) * tilesY_, white_);
  before_.assign(tiles_.size(), nullptr);
  dirtyRects_.assign(tiles_.size(), PixelRect{});
  MarkAllDirty();
}

PaintCanvas::~PaintCanvas() = default;

bool PaintCanvas::SetOutline(std::shared_ptr<const engine::Picture> outline) {
  if (outline && (outline->Width() != width_ || outline->Height() != height_)) {
    engine::Log::Warning("Outline of " + std::to_string(outline->Width()) + " x " + std::to_string(outline->Height()) +
                         " does not fit a " + std::to_string(width_) + " x " + std::to_string(height_) +
                         " canvas; showing none");
    outline_.reset();
    return false;
  }
  outline_ = std::move(outline);
  return true;
}

std::shared_ptr<engine::Picture> PaintCanvas::FitOutline(const engine::Picture& picture, int width, int height) {
  auto out = engine::Picture::Create(width, height, engine::Color::Clear());
  if (!out || picture.Width() <= 0 || picture.Height() <= 0) return out;
  if (picture.Width() == width && picture.Height() == height) {
    for (int y = 0; y < height; ++y)
      std::memcpy(out->Pixels() + size_t(y) * out->Pitch(), picture.Pixels() + size_t(y) * picture.Pitch(),
                  size_t(width) * 4);
    return out;
  }
  int fw, fh;
  Resample::FitInside(picture.Width(), picture.Height(), width, height, fw, fh);
  int ox = (width - fw) / 2, oy = (height - fh) / 2;
  Resample::Rgba(picture.Pixels(), picture.Width(), picture.Height(), picture.Pitch(),
                 out->Pixels() + size_t(oy) * out->Pitch() + size_t(ox) * 4, fw, fh, out->Pitch(), true);
  return out;
}

// ---- strokes --------------------------------------------------------------------------

PaintCanvas::Stroke* PaintCanvas::Find(StrokeId id) const {
  for (auto& s : strokes_)
    if (s->id == id) return s.get();
  return nullptr;
}

bool PaintCanvas::IsStrokeActive(StrokeId id) const { return Find(id) != nullptr; }

PaintCanvas::StrokeId PaintCanvas::BeginStroke(const LineConfiguration& line, engine::Vec2 point) {
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return 0;
  auto s = std::make_unique<Stroke>();
  s->id = nextStroke_++;
  if (nextStroke_ <= 0) nextStroke_ = 1;
  s->line = line;
  s->diameter = line.Diameter();
  s->color = RowBlend::PackRgba(line.color.R8(), line.color.G8(), line.color.B8());
  s->alpha = line.color.A8();
  float spacing = std::isfinite(line.spacing) ? std::clamp(line.spacing, 0.05f, 100.0f) : 1.0f;
  s->step = std::max(0.25f, std::max(1.0f, s->diameter / 16) * spacing);
  switch (line.brush.kind) {
    case BrushKind::SoftCrayon:
      s->shape = DabShape::Soft;
      s->grain = GrainMode::Wax;
      s->grainTable = BrushMask::CrayonGrain();
      break;
    case BrushKind::HardMarker:
      s->shape = DabShape::Hard;
      break;
    case BrushKind::Chalk:
      s->shape = DabShape::Medium;
      s->grain = GrainMode::Multiply;
      s->grainTable = BrushMask::ChalkGrain();
      break;
    case BrushKind::Texture:
      s->shape = DabShape::Medium;
      PreparePattern(*s);
      break;
    case BrushKind::Sticker:
      s->sticker = true;
      PrepareSticker(*s);
      if (s->prepared) s->step = std::max(1.0f, float(std::max(s->prepared->w, s->prepared->h)) * spacing);
      break;
  }
  s->coverage.clear();
  s->coverage.resize(s->sticker ? 0 : tiles_.size());
  // A second finger makes every stroke of the step paint incrementally from then on; what
  // the others laid down so far is shown first, the way they painted it.
  s->solo = strokes_.empty() && open_.before.empty();
  ResolveAll();
  for (auto& other : strokes_) other->solo = false;
  s->last = ClampPoint(*s, point);
  s->toNext = s->step;
  Stroke& ref = *s;
  strokes_.push_back(std::move(s));
  Dab(ref, ref.last.x, ref.last.y);
  return ref.id;
}

void PaintCanvas::ContinueStroke(StrokeId id, engine::Vec2 point) {
  Stroke* s = Find(id);
  if (!s || !std::isfinite(point.x) || !std::isfinite(point.y)) return;
  Advance(*s, ClampPoint(*s, point));
}

void PaintCanvas::Advance(Stroke& s, engine::Vec2 to) {
  engine::Vec2 seg = to - s.last;
  float len = seg.Length();
  if (len <= 0) return;
  float step = s.step;
  // A huge jump is drawn with fewer, wider-spaced dabs rather than stalling the frame.
  if (len / step > kMaxDabsPerSegment) step = len / kMaxDabsPerSegment;
  float d = std::min(s.toNext, step);
  for (; d <= len; d += step) {
    engine::Vec2 p = s.last + seg * (d / len);
    Dab(s, p.x, p.y);
  }
  s.toNext = d - len;
  s.last = to;
}

void PaintCanvas::EndStroke(StrokeId id) {
  auto it = std::find_if(strokes_.begin(), strokes_.end(), [&](auto& s) { return s->id == id; });
  if (it == strokes_.end()) return;
  Stroke& s = **it;
  // The line reaches the finger's last position, not just the last full step before it.
  if (!s.sticker && s.toNext < s.step - 0.01f) Dab(s, s.last.x, s.last.y);
  ResolveStroke(s);
  ReleaseCoverage(s);
  strokes_.erase(it);
  if (strokes_.empty()) CloseStep();
}

void PaintCanvas::EndAllStrokes() {
  while (!strokes_.empty()) EndStroke(strokes_.back()->id);
}

engine::Vec2 PaintCanvas::ClampPoint(const Stroke& s, engine::Vec2 p) const {
  float m = s.diameter + 2;
  return {std::clamp(p.x, -m, float(width_) + m), std::clamp(p.y, -m, float(height_) + m)};
}

void PaintCanvas::Dab(Stroke& s, float cx, float cy) {
  ++dabs_;
  if (s.sticker)
    StickerDab(s, cx, cy);
  else
    PaintDab(s, cx, cy);
}

namespace {

// Where a dab lands: its mask (for the quarter-pixel offset of its centre), the mask's
// top-left on the canvas, and the rows and 16-aligned block columns it touches on the canvas.
struct DabPlace {
  const DabMask* mask = nullptr;
  int ox = 0, oy = 0;
  int y0 = 0, y1 = 0, c0 = 0, c1 = 0;
};

// Cull: false when the dab misses the canvas.
bool PlaceDab(DabShape shape, float diameter, float cx, float cy, int height, int width16, DabPlace& out) {
  // The pixel whose centre is at or up-left of the dab centre, and the quarter-pixel offset.
  float fx = cx - 0.5f, fy = cy - 0.5f;
  int ix = FloorInt(fx), iy = FloorInt(fy);
  int qx = std::clamp(int((fx - float(ix)) * BrushMask::kSubpixel), 0, BrushMask::kSubpixel - 1);
  int qy = std::clamp(int((fy - float(iy)) * BrushMask::kSubpixel), 0, BrushMask::kSubpixel - 1);
  const DabMask& m = BrushMask::Get(shape, diameter, qx, qy);
  out.mask = &m;
  out.ox = ix - m.size / 2, out.oy = iy - m.size / 2;
  out.y0 = std::max(out.oy, 0), out.y1 = std::min(out.oy + m.size, height);
  out.c0 = std::max(Floor16(out.ox), 0), out.c1 = std::min(Ceil16(out.ox + m.size), width16);
  return out.y0 < out.y1 && out.c0 < out.c1;
}

// Behind the bisector of this dab and the stroke's previous one, the new dab is no higher
// than the old one was (same round mask), so the coverage cannot rise there: those pixels are
// not visited. The margin covers the masks' quarter-pixel rounding.
// Pixel x of row y is ahead when (x + 0.5 - midX) * vx + (y + 0.5 - midY) * vy > -margin * |v|,
// that is x > k0 + k1 * y (or < for vx < 0).
struct BisectorCut {
  int side = 0;  // 0: none, +1: keep x above the line, -1: below, 2: rows decide alone
  float k0 = 0, k1 = 0, vy = 0, rowLimit = 0;

  // Narrows row y's columns [x0, x1) to those ahead.
  void Clip(int y, int& x0, int& x1) const {
    if (side == 1) {
      x0 = std::max(x0, FloorInt(k0 + k1 * float(y)));
    } else if (side == -1) {
      x1 = std::min(x1, CeilInt(k0 + k1 * float(y)) + 1);
    } else if (side == 2 && !(float(y) * vy > rowLimit)) {
      x1 = x0;
    }
  }
};

BisectorCut CutBehind(engine::Vec2 prev, float cx, float cy) {
  constexpr float kMargin = 2.0f;
  BisectorCut cut;
  float vx = cx - prev.x;
  cut.vy = cy - prev.y;
  float len = std::sqrt(vx * vx + cut.vy * cut.vy);
  if (len <= 0.01f) return cut;
  float midX = (cx + prev.x) / 2, midY = (cy + prev.y) / 2;
  float limit = -kMargin * len;
  if (std::fabs(vx) > 0.001f) {
    cut.side = vx > 0 ? 1 : -1;
    cut.k1 = -cut.vy / vx;
    cut.k0 = midX - 0.5f + (limit - (0.5f - midY) * cut.vy) / vx;
  } else {
    cut.side = 2;
    cut.rowLimit = limit + (midY - 0.5f) * cut.vy;  // ahead when y * vy > rowLimit
  }
  return cut;
}

// Row setup: each row's 16-aligned block range, clipped to the canvas and the cut, once for
// all the tiles it crosses.
void RowBlocks(const DabPlace& at, const BisectorCut& cut, std::vector<BlockSpan>& rows) {
  const DabMask& m = *at.mask;
  rows.resize(size_t(m.size));
  for (int y = at.y0; y < at.y1; ++y) {
    const DabMask::Span span = m.spans[size_t(y - at.oy)];
    int sx0 = at.ox + span.x0, sx1 = at.ox + span.x1;
    cut.Clip(y, sx0, sx1);
    int bx0 = std::max(Floor16(sx0), at.c0), bx1 = std::min(Ceil16(sx1), at.c1);
    if (span.x1 <= span.x0 || bx0 >= bx1) bx0 = bx1 = 0;
    rows[size_t(y - at.oy)] = {bx0, bx1};
  }
}

// Which rows [ry0, ry1) have blocks in the tile columns [lo, hi): their spans relative to lo
// into spans (from ry0), the first and last such row, and the columns they reach.
struct TileRows {
  int first = -1, last = -1, x0 = 0, x1 = 0;
};

TileRows RowsInTile(const std::vector<BlockSpan>& rows, int oy, int ry0, int ry1, int lo, int hi, BlockSpan* spans) {
  TileRows t{-1, -1, hi, lo};
  for (int y = ry0; y < ry1; ++y) {
    const BlockSpan row = rows[size_t(y - oy)];
    const int bx0 = std::max(row.x0, lo), bx1 = std::min(row.x1, hi);
    if (bx0 >= bx1) {
      spans[y - ry0] = {0, 0};
      continue;
    }
    spans[y - ry0] = {bx0 - lo, bx1 - lo};
    if (t.first < 0) t.first = y;
    t.last = y;
    t.x0 = std::min(t.x0, bx0);
    t.x1 = std::max(t.x1, bx1);
  }
  return t;
}

// What the mask is multiplied by: the paper's grain, or a pattern's alpha (wrapping).
struct DabFactor {
  GrainMode grain = GrainMode::None;
  uint8_t alpha = 255;
  const uint8_t* grainTable = nullptr;
  const uint8_t* pattern = nullptr;
  int patternRowLength = 0, patternW = 1, patternH = 1;
};

// Mask then blend: the dab's mask (times the factor) raises a tile's coverage (kTileSize a
// row, cov at the tile's top-left) over rows [first, last] from canvas column lo; true when
// any of it rose.
bool RaiseTile(const DabPlace& at, const DabFactor& f, uint8_t* cov, int tileX0, int tileY0, int lo, int first,
               int last, const BlockSpan* spans) {
  const DabMask& m = *at.mask;
  const int lx = lo - tileX0;
  CoverageRun run;
  run.cov = cov + size_t(first - tileY0) * kTileSize + lx;
  run.mask = m.Row(first - at.oy) + (lo - at.ox);
  run.factor = nullptr;
  run.factorPitch = 0;
  if (f.grainTable) {
    run.factor = f.grainTable + size_t(first & (BrushMask::kGrainSize - 1)) * BrushMask::kGrainSize +
                 (lo & (BrushMask::kGrainSize - 1));
    run.factorPitch = BrushMask::kGrainSize;
  }
  run.covPitch = kTileSize;
  run.maskPitch = m.stride;
  run.spans = spans;
  run.rows = last - first + 1;
  if (!f.pattern) return RowBlend::RaiseCoverage(run, f.grain, f.alpha);
  // Pattern rows wrap at the pattern's height: one row at a time.
  bool rose = false;
  CoverageRun one = run;
  one.rows = 1;
  for (int y = first; y <= last; ++y) {
    one.spans = spans + (y - first);
    one.cov = cov + size_t(y - tileY0) * kTileSize + lx;
    one.mask = m.Row(y - at.oy) + (lo - at.ox);
    one.factor = f.pattern + size_t(y % f.patternH) * f.patternRowLength + size_t(lo % f.patternW);
    rose |= RowBlend::RaiseCoverage(one, f.grain, f.alpha);
  }
  return rose;
}

}  // namespace

void PaintCanvas::PaintDab(Stroke& s, float cx, float cy) {
  DabPlace at;
  if (!PlaceDab(s.shape, s.diameter, cx, cy, height_, width16_, at)) return;
  const BisectorCut cut = s.hasPrevDab ? CutBehind(s.prevDab, cx, cy) : BisectorCut{};
  s.hasPrevDab = true;
  s.prevDab = {cx, cy};
  RowBlocks(at, cut, rowSpans_);
  DabFactor factor;
  factor.grainTable = s.grainTable;
  if (const Prepared* pat = s.prepared) {
    // A pattern's alpha is the dab's factor; the line alpha is folded into it already.
    factor.grain = GrainMode::Multiply;
    factor.pattern = pat->alpha.data();
    factor.patternRowLength = pat->rowLength, factor.patternW = pat->w, factor.patternH = pat->h;
  } else {
    factor.grain = s.grain;
    factor.alpha = s.alpha;
  }
  BlockSpan spans[kTileSize];  // filled tile by tile below
  for (int ty = at.y0 / kTileSize; ty <= (at.y1 - 1) / kTileSize; ++ty) {
    const int tileY0 = ty * kTileSize;
    const int ry0 = std::max(at.y0, tileY0), ry1 = std::min(at.y1, tileY0 + kTileSize);
    for (int tx = at.c0 / kTileSize; tx <= (at.c1 - 1) / kTileSize; ++tx) {
      const int tileX0 = tx * kTileSize;
      const int lo = std::max(at.c0, tileX0), hi = std::min(at.c1, tileX0 + kTileSize);
      const TileRows rows = RowsInTile(rowSpans_, at.oy, ry0, ry1, lo, hi, spans);
      if (rows.first < 0) continue;
      const int index = ty * tilesX_ + tx;
      CoverageTile* cov = CoverageOf(s, index);
      if (!RaiseTile(at, factor, cov->cov, tileX0, tileY0, lo, rows.first, rows.last, spans + (rows.first - ry0)))
        continue;
      // The pixels follow at the next resolve (a frame's end, a read, the stroke's end).
      if (cov->pending.Empty()) s.pendingTiles.push_back(index);
      cov->pending =
          cov->pending.Union({rows.x0 - tileX0, rows.first - tileY0, rows.x1 - rows.x0, rows.last - rows.first + 1});
      ++revision_;
    }
  }
}

void PaintCanvas::ResolveStroke(Stroke& s) {
  if (s.pendingTiles.empty()) return;
  PaintStyle style;
  style.color = s.color;
  style.pattern = s.prepared != nullptr;
  style.fromBase = s.solo;
  const Prepared* pat = s.prepared;
  for (int index : s.pendingTiles) {
    CoverageTile* c = s.coverage[size_t(index)].get();
    PixelRect r = c->pending;
    c->pending = {};
    if (r.Empty()) continue;
    Tile* tile = Writable(index);
    const Tile* before = before_[size_t(index)];
    const int tileX0 = (index % tilesX_) * kTileSize, tileY0 = (index / tilesX_) * kTileSize;
    ResolveRun run;
    run.dst = tile->Row(r.y) + size_t(r.x) * 4;
    run.base = style.fromBase ? before->Row(r.y) + size_t(r.x) * 4 : nullptr;
    run.cov = c->cov + size_t(r.y) * kTileSize + r.x;
    run.resolved = c->resolved + size_t(r.y) * kTileSize + r.x;
    run.dstPitch = kTilePitch;
    run.basePitch = kTilePitch;
    run.covPitch = kTileSize;
    run.resolvedPitch = kTileSize;
    run.width = r.w;
    run.rows = r.h;
    run.pattern = pat ? pat->rgba.data() : nullptr;
    run.patternRowLength = pat ? pat->rowLength : 0;
    run.patternW = pat ? pat->w : 1;
    run.patternH = pat ? pat->h : 1;
    run.patternX = tileX0 + r.x;
    run.patternY = tileY0 + r.y;
    if (RowBlend::Resolve(run, style)) MarkDirty(index, {tileX0 + r.x, tileY0 + r.y, r.w, r.h});
  }
  s.pendingTiles.clear();
}

void PaintCanvas::ResolveAll() {
  for (auto& s : strokes_) ResolveStroke(*s);
}

void PaintCanvas::ResolvePending() const {
  // Pixels owed to the coverage are part of what the canvas shows; bringing them in does
  // not change what it is.
  const_cast<PaintCanvas*>(this)->ResolveAll();
}

void PaintCanvas::StickerDab(Stroke& s, float cx, float cy) {
  const Prepared* st = s.prepared;
  if (!st) return;
  const int ox = int(std::lround(cx - float(st->w) / 2.0f)), oy = int(std::lround(cy - float(st->h) / 2.0f));
  const int y0 = std::max(oy, 0), y1 = std::min(oy + st->h, height_);
  const int x0 = std::max(ox, 0), x1 = std::min(ox + st->w, width_);
  if (y0 >= y1 || x0 >= x1) return;
  for (int ty = y0 / kTileSize; ty <= (y1 - 1) / kTileSize; ++ty) {
    const int ry0 = std::max(y0, ty * kTileSize), ry1 = std::min(y1, (ty + 1) * kTileSize);
    for (int tx = x0 / kTileSize; tx <= (x1 - 1) / kTileSize; ++tx) {
      const int index = ty * tilesX_ + tx;
      const int tileX0 = tx * kTileSize;
      const int lo = std::max(x0, tileX0), hi = std::min(x1, tileX0 + kTileSize);
      Tile* tile = Writable(index);
      bool changed = false;
      for (int y = ry0; y < ry1; ++y) {
        const uint8_t* src = st->rgba.data() + (size_t(y - oy) * st->w + size_t(lo - ox)) * 4;
        changed |= RowBlend::Over(tile->Row(y - ty * kTileSize) + size_t(lo - tileX0) * 4, src, hi - lo);
      }
      if (changed) {
        MarkDirty(index, {lo, ry0, hi - lo, ry1 - ry0});
        ++revision_;
      }
    }
  }
}

void PaintCanvas::PrepareSticker(Stroke& s) {
  auto& pic = s.line.texture;
  if (!pic || pic->Width() <= 0 || pic->Height() <= 0) {
    if (!warnedNoTexture_) engine::Log::Warning("Sticker brush without a picture; the stroke paints nothing");
    warnedNoTexture_ = true;
    return;
  }
  int size = std::max(1, int(std::lround(s.diameter)));
  if (!sticker_ || sticker_->source != pic || sticker_->key != size) {
    auto p = std::make_unique<Prepared>();
    p->source = pic;
    p->key = size;
    Resample::FitInside(pic->Width(), pic->Height(), size, size, p->w, p->h);
    p->rgba.resize(size_t(p->w) * p->h * 4);
    Resample::Rgba(pic->Pixels(), pic->Width(), pic->Height(), pic->Pitch(), p->rgba.data(), p->w, p->h, p->w * 4,
                   true);
    sticker_ = std::move(p);
  }
  s.prepared = sticker_.get();
}

void PaintCanvas::PreparePattern(Stroke& s) {
  auto& pic = s.line.texture;
  if (!pic || pic->Width() <= 0 || pic->Height() <= 0) {
    if (!warnedNoTexture_) engine::Log::Warning("Texture brush without a picture; painting the plain color");
    warnedNoTexture_ = true;
    return;
  }
  // Patterns beyond this are shrunk: the layout below holds the whole picture.
  constexpr int kMaxPattern = 1024;
  if (!pattern_ || pattern_->source != pic || pattern_->key != s.alpha) {
    auto p = std::make_unique<Prepared>();
    p->source = pic;
    p->key = s.alpha;
    int w = pic->Width(), h = pic->Height();
    std::vector<uint8_t> scaled;
    const uint8_t* src = pic->Pixels();
    int pitch = pic->Pitch();
    if (w > kMaxPattern || h > kMaxPattern) {
      int fw, fh;
      Resample::FitInside(w, h, kMaxPattern, kMaxPattern, fw, fh);
      scaled.resize(size_t(fw) * fh * 4);
      Resample::Rgba(src, w, h, pitch, scaled.data(), fw, fh, fw * 4, true);
      w = fw;
      h = fh;
      src = scaled.data();
      pitch = fw * 4;
    }
    p->w = w;
    p->h = h;
    // Each row runs on a tile's width past the picture's, wrapped, so a 64-pixel segment
    // starting anywhere in the picture reads on without wrapping.
    p->rowLength = w + kTileSize;
    p->rgba.resize(size_t(p->rowLength) * h * 4);
    p->alpha.resize(size_t(p->rowLength) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < p->rowLength; ++x) {
        const uint8_t* px = src + size_t(y) * pitch + size_t(x % w) * 4;
        uint8_t* o = p->rgba.data() + (size_t(y) * p->rowLength + x) * 4;
        o[0] = px[0];
        o[1] = px[1];
        o[2] = px[2];
        o[3] = 255;
        p->alpha[size_t(y) * p->rowLength + x] = uint8_t(engine::simd::Div255Round(uint32_t(px[3]) * s.alpha));
      }
    pattern_ = std::move(p);
  }
  s.prepared = pattern_.get();
}

// ---- tiles and history ----------------------------------------------------------------

Tile* PaintCanvas::Writable(int index) {
  TilePtr& t = tiles_[size_t(index)];
  if (!before_[size_t(index)]) {
    // First change in this step: the old tile goes to the step as it is.
    before_[size_t(index)] = t.get();
    if (t != white_) open_.bytes += sizeof(Tile);
    open_.before.emplace_back(index, t);
    t = t->Clone();
  } else if (t.use_count() > 1) {
    t = t->Clone();  // a snapshot still holds it
  }
  return t.get();
}

PaintCanvas::CoverageTile* PaintCanvas::CoverageOf(Stroke& s, int index) {
  std::unique_ptr<CoverageTile>& c = s.coverage[size_t(index)];
  if (!c) {
    if (coveragePool_.empty()) coveragePool_.push_back(std::make_unique<CoverageTile>());
    c = std::move(coveragePool_.back());
    coveragePool_.pop_back();
    std::memset(c->cov, 0, sizeof c->cov);
    std::memset(c->resolved, 0, sizeof c->resolved);
    c->pending = {};
  }
  return c.get();
}

void PaintCanvas::ReleaseCoverage(Stroke& s) {
  s.pendingTiles.clear();
  for (std::unique_ptr<CoverageTile>& c : s.coverage) {
    // A few dozen spare tiles are plenty for the next stroke; the rest are freed.
    if (c && coveragePool_.size() < 256) coveragePool_.push_back(std::move(c));
    c.reset();
  }
}

void PaintCanvas::CloseStep() {
  if (open_.before.empty()) return;
  for (auto& [index, tile] : open_.before) before_[size_t(index)] = nullptr;
  history_.Push(std::move(open_));
  open_ = {};
  ++revision_;
}

bool PaintCanvas::Undo() {
  EndAllStrokes();
  if (history_.Empty()) return false;
  PaintStep step = history_.PopLast();
  for (auto& [index, tile] : step.before) {
    tiles_[size_t(index)] = std::move(tile);
    MarkDirty(index, {(index % tilesX_) * kTileSize, (index / tilesX_) * kTileSize, kTileSize, kTileSize});
  }
  ++revision_;
  return true;
}

bool PaintCanvas::Clear() {
  EndAllStrokes();
  if (IsBlank()) return false;
  PaintStep step;
  step.isClear = true;
  for (size_t i = 0; i < tiles_.size(); ++i) {
    if (tiles_[i] == white_) continue;
    step.before.emplace_back(int(i), std::move(tiles_[i]));
    step.bytes += sizeof(Tile);
    tiles_[i] = white_;
    MarkDirty(int(i), {int(i % tilesX_) * kTileSize, int(i / tilesX_) * kTileSize, kTileSize, kTileSize});
  }
  history_.Push(std::move(step));
  ++revision_;
  return true;
}

bool PaintCanvas::IsBlank() const {
  for (auto& t : tiles_)
    if (t != white_) return false;
  return true;
}

void PaintCanvas::LoadPaint(const uint8_t* rgba, int pitch) {
  Reset();
  if (!rgba) return;
  for (int ty = 0; ty < tilesY_; ++ty)
    for (int tx = 0; tx < tilesX_; ++tx) {
      int x0 = tx * kTileSize, y0 = ty * kTileSize;
      int w = std::min(kTileSize, width_ - x0), h = std::min(kTileSize, height_ - y0);
      bool white = true;
      for (int y = 0; y < h && white; ++y) {
        const uint8_t* row = rgba + size_t(y0 + y) * pitch + size_t(x0) * 4;
        for (int i = 0; i < w * 4; ++i)
          if (row[i] != 255) {
            white = false;
            break;
          }
      }
      if (white) continue;  // blank tiles stay shared
      TilePtr t = white_->Clone();
      for (int y = 0; y < h; ++y) std::memcpy(t->Row(y), rgba + size_t(y0 + y) * pitch + size_t(x0) * 4, size_t(w) * 4);
      tiles_[size_t(ty * tilesX_ + tx)] = std::move(t);
    }
  MarkAllDirty();
  ++revision_;
}

bool PaintCanvas::LoadSnapshot(const CanvasSnapshot& s) {
  if (!s.Valid() || s.width != width_ || s.height != height_ || s.tilesX != tilesX_ || s.tiles.size() != tiles_.size())
    return false;
  Reset();
  const Tile* knownWhite = nullptr;  // a snapshot's blank tiles are all one shared tile
  for (size_t i = 0; i < tiles_.size(); ++i) {
    const ConstTilePtr& t = s.tiles[i];
    if (!t || t.get() == knownWhite) continue;
    if (std::memcmp(t->px, white_->px, kTileBytes) == 0) {
      knownWhite = t.get();
      continue;  // blank tiles stay this canvas's shared one
    }
    // Never written through: the first stroke on a tile copies it into the undo step.
    tiles_[i] = std::const_pointer_cast<Tile>(t);
  }
  MarkAllDirty();
  ++revision_;
  return true;
}

void PaintCanvas::Reset() {
  for (auto& s : strokes_) ReleaseCoverage(*s);
  strokes_.clear();
  for (auto& [index, tile] : open_.before) before_[size_t(index)] = nullptr;
  open_ = {};
  history_.Clear();
  std::fill(tiles_.begin(), tiles_.end(), white_);
  MarkAllDirty();
  ++revision_;
}

// ---- pixels and dirty area ------------------------------------------------------------

uint32_t PaintCanvas::PaintPixel(int x, int y) const {
  ResolvePending();
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const Tile& t = *tiles_[size_t((y / kTileSize) * tilesX_ + x / kTileSize)];
  uint32_t v;
  std::memcpy(&v, t.Row(y % kTileSize) + size_t(x % kTileSize) * 4, 4);
  return v;
}

uint32_t PaintCanvas::CompositePixel(int x, int y) const {
  uint32_t p = PaintPixel(x, y);
  if (!outline_ || x < 0 || y < 0 || x >= width_ || y >= height_) return p;
  uint8_t px[4];
  std::memcpy(px, &p, 4);
  RowBlend::Over(px, outline_->Pixels() + size_t(y) * outline_->Pitch() + size_t(x) * 4, 1);
  std::memcpy(&p, px, 4);
  return p;
}

std::vector<uint8_t> PaintCanvas::PaintPixels() const {
  CanvasSnapshot s = Snapshot();
  s.outline.reset();
  std::vector<uint8_t> out(size_t(width_) * height_ * 4);
  s.Composite(out.data(), width_ * 4);
  return out;
}

void PaintCanvas::CopyPaint(PixelRect rect, uint8_t* out, int pitch) const {
  ResolvePending();
  PixelRect r = rect.Intersect({0, 0, width_, height_});
  if (r.Empty()) return;
  uint8_t* origin = out + size_t(r.y - rect.y) * pitch + size_t(r.x - rect.x) * 4;
  for (int y = r.y; y < r.YMax(); ++y) {
    uint8_t* row = origin + size_t(y - r.y) * pitch;
    for (int x = r.x; x < r.XMax();) {
      int tx = x / kTileSize, end = std::min(r.XMax(), (tx + 1) * kTileSize);
      const Tile& t = *tiles_[size_t((y / kTileSize) * tilesX_ + tx)];
      std::memcpy(row + size_t(x - r.x) * 4, t.Row(y % kTileSize) + size_t(x % kTileSize) * 4, size_t(end - x) * 4);
      x = end;
    }
  }
}

std::vector<uint8_t> PaintCanvas::CompositePixels() const {
  std::vector<uint8_t> out(size_t(width_) * height_ * 4);
  Snapshot().Composite(out.data(), width_ * 4);
  return out;
}

CanvasSnapshot PaintCanvas::Snapshot() const {
  ResolvePending();
  CanvasSnapshot s;
  s.width = width_;
  s.height = height_;
  s.tilesX = tilesX_;
  s.tiles.assign(tiles_.begin(), tiles_.end());
  s.outline = outline_;
  return s;
}

void PaintCanvas::MarkDirty(int index, PixelRect rect) {
  int tx = index % tilesX_, ty = index / tilesX_;
  rect = rect.Intersect({tx * kTileSize, ty * kTileSize, kTileSize, kTileSize}).Intersect({0, 0, width_, height_});
  if (rect.Empty()) return;
  PixelRect& r = dirtyRects_[size_t(index)];
  if (r.Empty()) dirtyList_.push_back(index);
  r = r.Union(rect);
  dirtyBounds_ = dirtyBounds_.Union(rect);
}

void PaintCanvas::MarkAllDirty() {
  for (int i = 0; i < int(tiles_.size()); ++i)
    MarkDirty(i, {(i % tilesX_) * kTileSize, (i / tilesX_) * kTileSize, kTileSize, kTileSize});
}

PixelRect PaintCanvas::DirtyBounds() const {
  ResolvePending();
  return dirtyBounds_;
}

std::vector<PaintCanvas::DirtyPiece> PaintCanvas::TakeDirty() {
  ResolveAll();
  std::vector<DirtyPiece> out;
  out.reserve(dirtyList_.size());
  for (int index : dirtyList_) {
    PixelRect& r = dirtyRects_[size_t(index)];
    const Tile& t = *tiles_[size_t(index)];
    int lx = r.x - (index % tilesX_) * kTileSize, ly = r.y - (index / tilesX_) * kTileSize;
    out.push_back({r, t.Row(ly) + size_t(lx) * 4, kTilePitch});
    r = {};
  }
  dirtyList_.clear();
  dirtyBounds_ = {};
  return out;
}

}  // namespace paintkit
