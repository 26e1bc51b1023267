// The CPU painting core: where strokes land, brushes, the outline above the paint, and the
// tile-based undo history.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Picture.h"
#include "paintkit/PaintCanvas.h"
#include "support/WorldFixture.h"

using namespace paintkit;
using engine::Vec2;

namespace {

struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba&) const = default;
};
Rgba Unpack(uint32_t v) { return {int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255), int(v >> 24)}; }
std::ostream& operator<<(std::ostream& o, const Rgba& c) {
  return o << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}
constexpr Rgba kWhite{255, 255, 255, 255};

LineConfiguration Line(Brush brush, KitColor color = KitColor::FromBytes(200, 40, 20)) {
  LineConfiguration l;
  l.brush = brush;
  l.color = color;
  return l;
}

void Stroke(PaintCanvas& c, const LineConfiguration& line, std::vector<Vec2> points) {
  int id = c.BeginStroke(line, points.front());
  for (size_t i = 1; i < points.size(); ++i) c.ContinueStroke(id, points[i]);
  c.EndStroke(id);
}

// A picture with straight-alpha pixels set by f(x, y).
template <class F>
std::shared_ptr<engine::Picture> MakePicture(int w, int h, F f) {
  auto p = engine::Picture::Create(w, h, engine::Color::Clear());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c = f(x, y);
      uint8_t* px = p->Pixels() + size_t(y) * p->Pitch() + size_t(x) * 4;
      px[0] = uint8_t(c.r), px[1] = uint8_t(c.g), px[2] = uint8_t(c.b), px[3] = uint8_t(c.a);
    }
  return p;
}

class PaintkitCanvas : public ::testing::Test {
 protected:
  PaintCanvas canvas{500, 380};  // not a multiple of the tile size on purpose
  Rgba At(int x, int y) const { return Unpack(canvas.PaintPixel(x, y)); }
  Rgba Shown(int x, int y) const { return Unpack(canvas.CompositePixel(x, y)); }
};

}  // namespace

// ---- where strokes land ---------------------------------------------------------------

TEST_F(PaintkitCanvas, StrokeColorsItsPathInTheLineColorAndNothingElse) {
  const Rgba color{200, 40, 20, 255};
  // The marker has a solid core: the path is exactly the line color there. The crayon's
  // core is the line color too, save where the paper's grain shows through.
  for (Brush brush : {Brush::HardMarker(24), Brush::SoftCrayon(40)}) {
    canvas.Reset();
    const bool crayon = brush.kind == BrushKind::SoftCrayon;
    Stroke(canvas, Line(brush), {{60, 100}, {200, 120}, {300, 300}});
    int exact = 0, lighter = 0, other = 0;
    for (int i = 0; i <= 100; ++i) {
      float t = i / 100.0f;
      for (Rgba c : {At(int(60 + 140 * t), int(100 + 20 * t)), At(int(200 + 100 * t), int(120 + 180 * t))}) {
        exact += c == color;
        // Between the line color and the paper, channel by channel: never another hue.
        bool between = c.r >= color.r && c.g >= color.g && c.b >= color.b && c.a == 255;
        lighter += c != color && between;
        other += !between;
      }
    }
    EXPECT_EQ(other, 0);
    if (crayon) {
      EXPECT_GT(exact, 202 * 7 / 10) << "mostly solid wax";
      EXPECT_GT(lighter, 0) << "a little paper shows through";
    } else {
      EXPECT_EQ(exact, 202);
    }
    // Well away from the path: untouched paper.
    for (auto [x, y] : {std::pair{60, 160}, {130, 40}, {400, 200}, {250, 330}, {499, 379}, {0, 0}})
      EXPECT_EQ(At(x, y), kWhite) << x << "," << y;
  }
}

TEST_F(PaintkitCanvas, CrayonGrainStaysOnThePaper) {
  // The grain belongs to the paper, not to the dab: two strokes over the same place, drawn
  // in opposite directions along different paths, leave the paper showing at the same pixels.
  auto core = [&] {
    std::vector<Rgba> px;
    for (int y = 180; y < 200; ++y)
      for (int x = 150; x < 350; ++x) px.push_back(At(x, y));
    return px;
  };
  const LineConfiguration line = Line(Brush::SoftCrayon(80));
  Stroke(canvas, line, {{50, 190}, {450, 190}});
  const std::vector<Rgba> once = core();
  canvas.Reset();
  Stroke(canvas, line, {{450, 186}, {300, 194}, {50, 188}});
  EXPECT_EQ(core(), once);
  // Wax over wax fills the paper's pits in: a second pass leaves less paper showing.
  auto paper = [](const std::vector<Rgba>& px) {
    long sum = 0;
    for (const Rgba& c : px) sum += c.g - 40;
    return sum;
  };
  Stroke(canvas, line, {{50, 190}, {450, 190}});
  EXPECT_GT(paper(once), 0);
  EXPECT_LT(paper(core()), paper(once));
}

TEST_F(PaintkitCanvas, ChalkLetsThePaperShowThrough) {
  Stroke(canvas, Line(Brush::Chalk(60)), {{50, 190}, {450, 190}});
  int colored = 0, paper = 0;
  for (int x = 100; x < 400; ++x) {
    Rgba c = At(x, 190);
    colored += c.g < 120;
    paper += c.g > 230;
  }
  EXPECT_GT(colored, 60);  // clearly a line
  EXPECT_GT(paper, 20);    // with paper grain in it
  EXPECT_EQ(At(250, 260), kWhite);
}

TEST_F(PaintkitCanvas, FastStrokesHaveNoGaps) {
  // One input event per frame at finger speed: points 300 to 450 pixels apart.
  LineConfiguration line = Line(Brush::HardMarker(10));
  Stroke(canvas, line, {{10, 10}, {490, 370}, {10, 370}, {490, 10}});
  auto onSegment = [&](Vec2 a, Vec2 b) {
    for (int i = 0; i <= 200; ++i) {
      float t = i / 200.0f;
      int x = int(a.x + (b.x - a.x) * t), y = int(a.y + (b.y - a.y) * t);
      ASSERT_EQ(At(x, y).g, 40) << x << "," << y;
    }
  };
  onSegment({10, 10}, {490, 370});
  onSegment({490, 370}, {10, 370});
  onSegment({10, 370}, {490, 10});
}

TEST_F(PaintkitCanvas, StrokesOffTheCanvasAndBadPointsAreHarmless) {
  Stroke(canvas, Line(Brush::SoftCrayon(64)), {{-500, -500}, {1e7f, 3e6f}, {499.5f, 379.5f}, {-40, 200}});
  EXPECT_EQ(canvas.BeginStroke(Line(Brush::HardMarker()), {NAN, 3}), 0);
  int id = canvas.BeginStroke(Line(Brush::HardMarker()), {100, 100});
  canvas.ContinueStroke(id, {INFINITY, 100});
  canvas.EndStroke(id);
  canvas.EndStroke(12345);  // unknown strokes are ignored
  EXPECT_EQ(canvas.ActiveStrokeCount(), 0);
  EXPECT_NE(At(499, 379), kWhite);  // the corner got paint
}

// ---- the outline ----------------------------------------------------------------------

TEST_F(PaintkitCanvas, OutlineStaysAboveThePaintAndOutOfTheHistory) {
  // A black ring, transparent elsewhere.
  auto outline = MakePicture(500, 380, [](int x, int y) {
    float r = std::hypot(x - 250.0f, y - 190.0f);
    return std::fabs(r - 100) < 3 ? Rgba{0, 0, 0, 255} : Rgba{0, 0, 0, 0};
  });
  ASSERT_TRUE(canvas.SetOutline(outline));
  Stroke(canvas, Line(Brush::HardMarker(60)), {{100, 190}, {400, 190}});
  EXPECT_EQ(Shown(150, 190), (Rgba{0, 0, 0, 255}));   // on the ring: outline black
  EXPECT_EQ(At(150, 190), (Rgba{200, 40, 20, 255}));  // the paint under it is painted
  EXPECT_EQ(Shown(250, 190), (Rgba{200, 40, 20, 255}));
  EXPECT_EQ(Shown(250, 20), kWhite);
  auto composite = canvas.CompositePixels();
  EXPECT_EQ(composite[(size_t(190) * 500 + 150) * 4], 0);
  canvas.Undo();
  EXPECT_EQ(Shown(150, 190), (Rgba{0, 0, 0, 255}));  // undo takes paint, never the outline
  EXPECT_EQ(Shown(250, 190), kWhite);
  canvas.Clear();
  EXPECT_EQ(Shown(150, 190), (Rgba{0, 0, 0, 255}));
}

TEST_F(PaintkitCanvas, OutlinesOfAnotherSizeAreFittedOrRefused) {
  auto small = MakePicture(100, 50, [](int, int) { return Rgba{0, 0, 0, 255}; });
  testsupport::LogWatch log;
  EXPECT_FALSE(canvas.SetOutline(small));
  EXPECT_EQ(log.lines.size(), 1u);
  auto fitted = PaintCanvas::FitOutline(*small, 500, 380);
  ASSERT_TRUE(canvas.SetOutline(fitted));
  // 100 x 50 fits as 500 x 250, centred: black in the middle band, clear above and below.
  EXPECT_EQ(Shown(250, 190), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(Shown(250, 30), kWhite);
  EXPECT_EQ(Shown(250, 350), kWhite);
}

// ---- undo -----------------------------------------------------------------------------

TEST_F(PaintkitCanvas, UndoRestoresTheExactPixels) {
  auto sticker = MakePicture(30, 30, [](int x, int) { return Rgba{x * 8, 100, 50, 255}; });
  std::vector<LineConfiguration> lines = {Line(Brush::SoftCrayon(50)), Line(Brush::HardMarker(20)),
                                          Line(Brush::Chalk(70)), Line(Brush::Texture(40)), Line(Brush::Sticker(30))};
  lines[3].texture = sticker;
  lines[4].texture = sticker;
  lines[0].color.a = 0.5f;  // see-through paint too
  Stroke(canvas, Line(Brush::HardMarker(30), KitColor::FromBytes(0, 0, 255)), {{20, 20}, {480, 360}});
  for (auto& line : lines) {
    auto before = canvas.PaintPixels();
    Stroke(canvas, line, {{30, 300}, {250, 100}, {470, 300}});
    ASSERT_NE(canvas.PaintPixels(), before);
    ASSERT_TRUE(canvas.Undo());
    EXPECT_EQ(canvas.PaintPixels(), before) << int(line.brush.kind);
  }
}

TEST_F(PaintkitCanvas, ClearThenUndoBringsThePaintingBack) {
  Stroke(canvas, Line(Brush::SoftCrayon(80)), {{20, 20}, {480, 360}});
  auto painted = canvas.PaintPixels();
  EXPECT_TRUE(canvas.Clear());
  EXPECT_TRUE(canvas.IsBlank());
  EXPECT_EQ(At(250, 190), kWhite);
  EXPECT_TRUE(canvas.LastStepIsClear());
  EXPECT_TRUE(canvas.Undo());
  EXPECT_EQ(canvas.PaintPixels(), painted);
  EXPECT_TRUE(canvas.Undo());
  EXPECT_TRUE(canvas.IsBlank());
}

TEST_F(PaintkitCanvas, UndoWithNothingToUndoChangesNothing) {
  auto before = canvas.PaintPixels();
  uint64_t revision = canvas.Revision();
  EXPECT_FALSE(canvas.Undo());
  EXPECT_EQ(canvas.PaintPixels(), before);
  EXPECT_EQ(canvas.Revision(), revision);
  EXPECT_FALSE(canvas.Clear());  // an empty page has nothing to clear either
  EXPECT_EQ(canvas.UndoSteps(), 0u);
}

TEST_F(PaintkitCanvas, ClearingTwiceIsOneStep) {
  Stroke(canvas, Line(Brush::HardMarker(30)), {{20, 20}, {480, 360}});
  EXPECT_TRUE(canvas.Clear());
  uint64_t revision = canvas.Revision();
  EXPECT_FALSE(canvas.Clear());
  EXPECT_EQ(canvas.Revision(), revision);
  EXPECT_EQ(canvas.UndoSteps(), 2u);
  canvas.Undo();
  EXPECT_FALSE(canvas.IsBlank());  // one undo is enough to get the stroke back
}

TEST_F(PaintkitCanvas, ThirtyStepsUndoOneByOne) {
  std::vector<std::vector<uint8_t>> states{canvas.PaintPixels()};
  for (int i = 0; i < 35; ++i) {
    KitColor color = KitColor::FromBytes(i * 7, 255 - i * 7, 100);
    float y = 10.0f + i * 10;
    Stroke(canvas, Line(i % 2 ? Brush::HardMarker(12) : Brush::SoftCrayon(16), color), {{10, y}, {490, y + 5}});
    states.push_back(canvas.PaintPixels());
  }
  EXPECT_EQ(canvas.UndoSteps(), 35u);
  for (int i = 35; i > 0; --i) {
    ASSERT_EQ(canvas.PaintPixels(), states[size_t(i)]);
    ASSERT_TRUE(canvas.Undo());
  }
  EXPECT_EQ(canvas.PaintPixels(), states[0]);
  EXPECT_FALSE(canvas.Undo());
}

TEST_F(PaintkitCanvas, HistoryKeepsTilesNotCanvasesAndDropsTheOldestAtItsCap) {
  // A short stroke keeps only the few tiles it touched.
  Stroke(canvas, Line(Brush::HardMarker(10)), {{100, 100}, {110, 100}});
  EXPECT_LE(canvas.HistoryBytes(), 4u * sizeof(Tile));
  canvas.Reset();
  // Each full-width stroke touches 8 to 16 tiles; a 1 MB cap keeps only a few steps.
  canvas.SetHistoryLimits(100, size_t(1) << 20);
  for (int i = 0; i < 20; ++i)
    Stroke(canvas, Line(Brush::HardMarker(20)), {{0, 20.0f + i * 17}, {500, 20.0f + i * 17}});
  EXPECT_LE(canvas.HistoryBytes(), size_t(1) << 20);
  size_t kept = canvas.UndoSteps();
  EXPECT_GT(kept, 2u);
  EXPECT_LT(kept, 20u);
  while (canvas.Undo()) {
  }
  // The oldest strokes can no longer be taken back; the newest could.
  EXPECT_NE(At(250, 20), kWhite);
  EXPECT_EQ(At(250, 20 + 19 * 17), kWhite);
}

TEST_F(PaintkitCanvas, StrokesDrawnTogetherAreOneStepAndBothShow) {
  // Markers: their cores are solid everywhere (a crayon lets the paper show here and there).
  LineConfiguration red = Line(Brush::HardMarker(30), KitColor::FromBytes(255, 0, 0));
  LineConfiguration blue = Line(Brush::HardMarker(30), KitColor::FromBytes(0, 0, 255));
  int a = canvas.BeginStroke(red, {50, 100});
  int b = canvas.BeginStroke(blue, {250, 20});
  // Interleaved events, one pair a frame, crossing at (250, 100).
  for (int i = 1; i <= 20; ++i) {
    canvas.ContinueStroke(a, {50.0f + i * 20, 100});
    canvas.ContinueStroke(b, {250, 20.0f + i * 16});
    canvas.TakeDirty();  // the frame's upload
  }
  canvas.EndStroke(a);
  EXPECT_EQ(canvas.UndoSteps(), 0u);  // still one open step while a finger draws
  canvas.EndStroke(b);
  EXPECT_EQ(canvas.UndoSteps(), 1u);
  EXPECT_EQ(At(100, 100), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(At(250, 300), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(At(250, 100), (Rgba{255, 0, 0, 255}));  // red passed the crossing last
  canvas.Undo();
  EXPECT_TRUE(canvas.IsBlank());
}

TEST_F(PaintkitCanvas, AStrokeLooksTheSameWhetherOrNotAnotherFingerDraws) {
  // Alone a stroke paints from the pixels before it; beside another it paints by increments.
  LineConfiguration line = Line(Brush::SoftCrayon(48), KitColor(0.2f, 0.6f, 0.9f, 0.7f));
  std::vector<Vec2> path;
  for (int i = 0; i <= 30; ++i) path.push_back({40.0f + i * 10, 150 + 40 * std::sin(i * 0.3f)});
  Stroke(canvas, Line(Brush::HardMarker(40), KitColor::FromBytes(250, 200, 0)), {{20, 150}, {480, 150}});
  Stroke(canvas, line, path);
  auto alone = canvas.PaintPixels();
  canvas.Undo();
  int other = canvas.BeginStroke(Line(Brush::HardMarker(4)), {490, 370});  // far away
  int id = canvas.BeginStroke(line, path[0]);
  for (size_t i = 1; i < path.size(); ++i) canvas.ContinueStroke(id, path[i]);
  canvas.EndStroke(id);
  canvas.EndStroke(other);
  auto together = canvas.PaintPixels();
  int worst = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 480; ++x)
      for (int c = 0; c < 4; ++c) {
        size_t i = (size_t(y) * 500 + x) * 4 + c;
        worst = std::max(worst, std::abs(int(alone[i]) - int(together[i])));
      }
  EXPECT_LE(worst, 3);
}

// ---- stickers and textures ------------------------------------------------------------

TEST_F(PaintkitCanvas, StickersStampTheirPictureUntintedAndSpacedBySize) {
  // Four colored quarters inside a transparent border.
  auto sticker = MakePicture(40, 40, [](int x, int y) {
    if (x < 4 || y < 4 || x >= 36 || y >= 36) return Rgba{0, 0, 0, 0};
    return x < 20 ? (y < 20 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                  : (y < 20 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 0, 255});
  });
  LineConfiguration line = Line(Brush::Sticker(40), KitColor::FromBytes(10, 10, 10));
  line.texture = sticker;
  Stroke(canvas, line, {{100, 100}, {300, 100}});
  // Stamps at x = 100, 140, ..., 300, each a copy of the picture.
  for (int cx = 100; cx <= 300; cx += 40) {
    EXPECT_EQ(At(cx - 10, 90), (Rgba{255, 0, 0, 255})) << cx;
    EXPECT_EQ(At(cx - 10, 110), (Rgba{0, 255, 0, 255})) << cx;
    EXPECT_EQ(At(cx + 10, 90), (Rgba{0, 0, 255, 255})) << cx;
    EXPECT_EQ(At(cx + 10, 110), (Rgba{255, 255, 0, 255})) << cx;
  }
  EXPECT_EQ(At(200, 130), kWhite);  // the transparent border and beyond
  EXPECT_EQ(At(360, 100), kWhite);
}

TEST_F(PaintkitCanvas, TextureBrushPaintsThePatternTiledInCanvasSpace) {
  // An 8 x 8 checker of red and blue.
  auto checker = MakePicture(8, 8, [](int x, int y) {
    return (x / 4 + y / 4) % 2 ? Rgba{0, 0, 255, 255} : Rgba{255, 0, 0, 255};
  });
  LineConfiguration line = Line(Brush::Texture(60), KitColor::NewWhite());
  line.texture = checker;
  Stroke(canvas, line, {{60, 100}, {200, 100}});
  Stroke(canvas, line, {{300, 250}, {440, 260}});
  auto expected = [](int x, int y) {
    return ((x % 8) / 4 + (y % 8) / 4) % 2 ? Rgba{0, 0, 255, 255} : Rgba{255, 0, 0, 255};
  };
  // Inside both strokes the pattern lines up with the canvas, not with the stroke.
  for (auto [x0, y0] : {std::pair{100, 90}, {350, 245}})
    for (int y = y0; y < y0 + 16; ++y)
      for (int x = x0; x < x0 + 16; ++x) ASSERT_EQ(At(x, y), expected(x, y)) << x << "," << y;
  EXPECT_EQ(At(100, 200), kWhite);
}

TEST_F(PaintkitCanvas, PictureBrushesWithoutAPictureWarnOnce) {
  testsupport::LogWatch log;
  Stroke(canvas, Line(Brush::Sticker(30)), {{100, 100}, {300, 100}});
  Stroke(canvas, Line(Brush::Sticker(30)), {{100, 200}, {300, 200}});
  EXPECT_TRUE(canvas.IsBlank());
  EXPECT_EQ(log.lines.size(), 1u);
}

// ---- what the display uploads ---------------------------------------------------------

TEST_F(PaintkitCanvas, DirtyPiecesCoverWhatChangedAndOnlyThat) {
  canvas.TakeDirty();
  auto before = canvas.PaintPixels();
  Stroke(canvas, Line(Brush::SoftCrayon(20)), {{300, 50}, {350, 80}});
  auto after = canvas.PaintPixels();
  auto pieces = canvas.TakeDirty();
  ASSERT_FALSE(pieces.empty());
  std::vector<uint8_t> inPiece(size_t(500) * 380, 0);
  for (auto& p : pieces) {
    for (int y = 0; y < p.rect.h; ++y) {
      // The piece's pixels are the canvas's.
      ASSERT_EQ(0, std::memcmp(p.pixels + size_t(y) * p.pitch, &after[(size_t(p.rect.y + y) * 500 + p.rect.x) * 4],
                               size_t(p.rect.w) * 4));
      for (int x = 0; x < p.rect.w; ++x) inPiece[size_t(p.rect.y + y) * 500 + p.rect.x + x] = 1;
    }
  }
  int outside = 0;
  for (size_t i = 0; i < inPiece.size(); ++i) {
    bool changed = std::memcmp(&before[i * 4], &after[i * 4], 4) != 0;
    ASSERT_TRUE(!changed || inPiece[i]) << i;
  }
  for (size_t i = 0; i < inPiece.size(); ++i) outside += !inPiece[i];
  EXPECT_GT(outside, 500 * 380 * 9 / 10);  // a small stroke uploads a small area
  EXPECT_TRUE(canvas.TakeDirty().empty());
}

// ---- what others hold of the canvas -----------------------------------------------------

TEST_F(PaintkitCanvas, ASnapshotStaysAsItWasWhileTheCanvasPaintsOn) {
  // Taken mid-stroke, when the step already owns its copies of the tiles under the stroke.
  int id = canvas.BeginStroke(Line(Brush::SoftCrayon(30)), {100, 100});
  canvas.ContinueStroke(id, {400, 300});
  CanvasSnapshot snap = canvas.Snapshot();  // what a background save holds
  std::vector<uint8_t> before(size_t(500) * 380 * 4), after(before.size());
  snap.Composite(before.data(), 500 * 4);
  canvas.ContinueStroke(id, {100, 300});
  canvas.ContinueStroke(id, {400, 100});
  canvas.EndStroke(id);
  Stroke(canvas, Line(Brush::HardMarker(40), KitColor::FromBytes(10, 200, 30)), {{100, 300}, {400, 100}});
  canvas.Clear();
  canvas.Undo();
  canvas.Undo();
  Stroke(canvas, Line(Brush::SoftCrayon(60), KitColor::FromBytes(0, 0, 255)), {{90, 90}, {410, 310}});
  snap.Composite(after.data(), 500 * 4);
  EXPECT_TRUE(before == after) << "a tile the snapshot shares was painted in place";
}

TEST_F(PaintkitCanvas, UndoAndClearMarkWhatTheyChangedDirty) {
  for (bool clear : {false, true}) {
    SCOPED_TRACE(clear ? "clear" : "undo");
    canvas.Reset();
    Stroke(canvas, Line(Brush::SoftCrayon(20)), {{60, 60}, {200, 90}});
    canvas.TakeDirty();
    auto before = canvas.PaintPixels();
    ASSERT_TRUE(clear ? canvas.Clear() : canvas.Undo());
    auto after = canvas.PaintPixels();
    std::vector<uint8_t> inPiece(size_t(500) * 380, 0);
    for (auto& p : canvas.TakeDirty())
      for (int y = 0; y < p.rect.h; ++y)
        for (int x = 0; x < p.rect.w; ++x) inPiece[size_t(p.rect.y + y) * 500 + p.rect.x + x] = 1;
    int changed = 0;
    for (size_t i = 0; i < inPiece.size(); ++i)
      if (std::memcmp(&before[i * 4], &after[i * 4], 4) != 0) {
        ++changed;
        ASSERT_TRUE(inPiece[i]) << "pixel " << i << " changed but would stay stale on screen";
      }
    EXPECT_GT(changed, 100);
  }
}

TEST(PaintkitCanvasLifetime, ACanvasGoneMidStrokeFreesWhatTheStrokeHeld) {
  // Checked by the leak sanitizer; here it must at least not crash.
  auto canvas = std::make_unique<PaintCanvas>(300, 200);
  int id = canvas->BeginStroke(Line(Brush::SoftCrayon(30)), {10, 10});
  canvas->ContinueStroke(id, {290, 190});
  int other = canvas->BeginStroke(Line(Brush::Chalk(20)), {290, 10});
  canvas->ContinueStroke(other, {10, 190});
  canvas.reset();
  SUCCEED();
}
