// The puzzle piece under a small finger: the snap rule, the placement animation and its word,
// the tray hop, touches over UI, two fingers at once, and pieces let go off screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Picture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/puzzle/DraggableObject.h"
#include "game/puzzle/PieceArt.h"
#include "support/PuzzleFixture.h"
#include "support/TempFiles.h"

using namespace engine;

namespace {

class PieceTest : public testsupport::PuzzleWorld {
 protected:
  // Every event of a piece, in order.
  std::vector<std::string> Record(Piece* p) {
    p->OnBeginDrag.Subscribe([this](Piece*, const EventArgs&) { events.push_back("begin"); });
    p->OnEndDrag.Subscribe([this](Piece*, const EventArgs&) { events.push_back("end"); });
    p->OnPiecePlaced.Subscribe([this](Piece*, const EventArgs&) { events.push_back("placed"); });
    return events;
  }
  std::shared_ptr<AudioClip> Word(double seconds) { return Clip(seconds); }
  std::vector<std::string> events;
};

TEST_F(PieceTest, SnapsWithinItsDistanceWhileTheFingerIsStillDown) {
  struct Case {
    float dx, dy;       // where the finger stops, from the silhouette's centre
    float targetDepth;  // depth never matters
    bool snaps;
  };
  // The distance is the straight line in x and y: rows that move in y (and both ways) catch a
  // rule from one axis, the larger of the two, or their sum.
  const Case cases[] = {{-99, 0, 0, true},    {-100, 0, 0, true},  {-101, 0, 0, false},  {0, 101, 0, false},
                        {0, -99, 0, true},    {-80, 80, 0, false}, {60, -79, 0, true},   {-70, 70, 0, true},
                        {-72, -72, 0, false}, {0, 0, 250, true},   {-150, 0, -40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("at (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) + ") depth " +
                 std::to_string(c.targetDepth));
    Piece* p = MakePiece("Cow", {-400, 0, 0}, {300, 100, c.targetDepth});
    events.clear();
    Record(p);
    const Vec2 stop{300 + c.dx, 100 + c.dy};
    DragTo(0, {-400, 0}, stop);
    EXPECT_EQ(p->IsPlaced, c.snaps);
    EXPECT_EQ(p->IsDraggable, !c.snaps);
    if (c.snaps) {
      // The finger reaches the piece through both readings; the piece tells it once.
      EXPECT_EQ((std::vector<std::string>{"begin", "placed", "end"}), events);
      EXPECT_FALSE(p->target->ActiveSelf());  // the silhouette is covered for good
    }
    Up(0, stop);
    Frames(20);  // the drop-and-bounce ends on the silhouette; a miss stays where it was let go
    Vec3 at = p->GetTransform()->Position();
    Vec3 expected = c.snaps ? Vec3{300, 100, c.targetDepth} : Vec3{stop.x, stop.y, 0};
    EXPECT_NEAR(at.x, expected.x, 0.01f);
    EXPECT_NEAR(at.y, expected.y, 0.01f);
    EXPECT_NEAR(at.z, expected.z, 0.01f);
    Destroy(p->GetGameObject());
    Destroy(p->target.Get());
    Frames(1);
  }
}

TEST_F(PieceTest, APlacedPieceReplaysItsWordButNotWhileItPlays) {
  struct Case {
    double word;  // seconds; 0 = no word
    bool animateOnTouch;
    double touchAfter;
    bool replays;
  };
  const Case cases[] = {
      {1.0, true, 0.4, false}, {1.0, true, 1.6, true}, {0, true, 0.05, true}, {1.0, false, 1.6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("word " + std::to_string(c.word) + " after " + std::to_string(c.touchAfter));
    Piece* p = MakePiece("Duck", {0, 0, 0}, {0, 300, 0});
    if (c.word > 0) p->PieceSound = Word(c.word);
    p->AnimateOnTouch = c.animateOnTouch;
    DragTo(0, {0, 0}, {0, 260});
    Up(0, {0, 260});
    ASSERT_TRUE(p->IsPlaced);
    EXPECT_EQ(p->isAnimationRunning, c.word > 0);
    Frames(static_cast<int>(c.touchAfter * 60), 1.0 / 60);
    Tween::StopTarget(p->GetTransform());
    p->GetTransform()->SetPosition({0, 300, 0});
    Down(0, {20, 310});
    // A replay starts with the piece lifted 100 above its place.
    EXPECT_EQ(p->GetTransform()->Position().y > 350, c.replays);
    Up(0, {20, 310});
    Frames(30);
    Destroy(p->GetGameObject());
    Destroy(p->target.Get());
    Frames(1);
  }
}

TEST_F(PieceTest, TheSparkleIsMadeOnceAndReused) {
  int made = 0;
  Piece* p = MakePiece("Star", {0, 0, 0}, {0, 200, 0});
  p->sparkleTemplate = ObjectTemplate("Sparkle", [&made](Transform* parent) {
    ++made;
    GameObject* go = CreateGameObject("Sparkle", parent);
    go->AddComponent<ParticleSystem>()->playOnAwake = false;
    return go;
  });
  DragTo(0, {0, 0}, {0, 150});
  Up(0, {0, 150});
  ASSERT_TRUE(p->IsPlaced);
  ASSERT_NE(p->sparkleInstance.Get(), nullptr);
  EXPECT_TRUE(p->sparkleInstance->IsEmitting());
  ParticleSystem* first = p->sparkleInstance.Get();
  Frames(30);
  // A later snap of the same piece (a scripted reset) plays the same effect again.
  p->IsPlaced = false;
  p->IsDraggable = true;
  p->GetTransform()->SetPosition({0, 0, 0});
  DragTo(0, {0, 0}, {0, 150});
  Up(0, {0, 150});
  EXPECT_EQ(made, 1);
  EXPECT_EQ(p->sparkleInstance.Get(), first);
}

TEST_F(PieceTest, ATouchThatBeginsOverTheUiPicksNothingUp) {
  Piece* p = MakePiece("Cat", {0, 0, 0}, {800, 0, 0});
  GameObject* canvasObject = CreateGameObject("Canvas");
  canvasObject->AddComponent<Canvas>();
  canvasObject->AddComponent<CanvasScaler>();
  RectTransform* rt = RectTransform::Of(CreateGameObject("Banner", canvasObject->GetTransform()));
  rt->SetSizeDelta({400, 400});
  rt->GetGameObject()->AddComponent<Image>();
  Frames(1);
  DragTo(0, {0, 0}, {300, 0});
  EXPECT_FALSE(p->offset.has_value());
  EXPECT_EQ(p->GetTransform()->Position(), (Vec3{0, 0, 0}));
}

TEST_F(PieceTest, AnyEndedTouchEndsTheDragOfEveryVisiblePiece) {
  Piece* a = MakePiece("A", {-500, 0, 0}, {-500, 400, 0});
  Piece* b = MakePiece("B", {500, 0, 0}, {500, 400, 0});
  Piece* hidden = MakePiece("C", {0, -300, 0}, {0, 400, 0});
  hidden->IsVisible = false;
  int ends[3] = {0, 0, 0};
  Piece* all[3] = {a, b, hidden};
  for (int i = 0; i < 3; ++i) all[i]->OnEndDrag.Subscribe([&ends, i](Piece*, const EventArgs&) { ++ends[i]; });
  Down(0, {0, 300});  // on nothing
  Up(0, {0, 300});
  EXPECT_EQ(ends[0], 1);
  EXPECT_EQ(ends[1], 1);
  EXPECT_EQ(ends[2], 0);
}

// Grabbing a piece mid-hop: puzzle_pointer_test.cpp, with a finger and with the mouse.

TEST_F(PieceTest, AHandOnTheScreenNeverMakesThePieceJumpOrFreeze) {
  Piece* p = MakePiece("Pig", {0, 0, 0}, {900, 450, 0});
  Down(0, {10, 10});      // the finger that grabs it, a little off centre
  Down(1, {-700, -400});  // the palm lands elsewhere
  Move(0, {110, 60});
  EXPECT_EQ(p->GetTransform()->Position(), (Vec3{100, 50, 0}));
  Move(1, {-650, -380});  // the palm slides: the piece does not follow it
  EXPECT_EQ(p->GetTransform()->Position(), (Vec3{100, 50, 0}));
  Down(2, {120, 40});  // another finger on the piece itself: no jump to it
  Move(2, {400, 40});
  EXPECT_EQ(p->GetTransform()->Position(), (Vec3{100, 50, 0}));
  Up(2, {400, 40});
  Up(1, {-650, -380});  // the palm lifts: the piece is still held
  Move(0, {210, 110});
  EXPECT_EQ(p->GetTransform()->Position(), (Vec3{200, 100, 0}));
  Up(0, {210, 110});
  EXPECT_FALSE(p->offset.has_value());
}

TEST_F(PieceTest, APieceLetGoOffScreenComesBackInside) {
  struct Case {
    Vec2 release;
  };
  const Case cases[] = {{{1300, 0}}, {{-1250, 700}}, {{0, -900}}};
  for (const Case& c : cases) {
    Piece* p = MakePiece("Ball", {0, 0, 0}, {-900, 500, 0});
    DragTo(0, {0, 0}, c.release);
    Up(0, c.release);
    Frames(10);
    Vec3 at = p->GetTransform()->Position();
    EXPECT_LE(std::abs(at.x), 1104 - 100);
    EXPECT_LE(std::abs(at.y), 621 - 100);
    Destroy(p->GetGameObject());
    Frames(1);
  }
}

TEST_F(PieceTest, TheMousePressMovesAndReleasesThePieceToo) {
  Piece* p = MakePiece("Car", {0, 0, 0}, {600, 0, 0});
  Record(p);
  Input::MouseMove(Screen({30, 30}));
  Input::MouseDown(Screen({30, 30}));
  Frames(1);
  for (float x : {130.0f, 330.0f, 480.0f}) {
    Input::MouseMove(Screen({x, 30}));
    Frames(1);
  }
  EXPECT_NEAR(p->GetTransform()->Position().x, 450, 0.01f);
  Input::MouseUp(Screen({480, 30}));
  Frames(1);
  EXPECT_EQ((std::vector<std::string>{"begin", "end"}), events);
  EXPECT_FALSE(p->IsPlaced);
}

// A glyph with two legs 8 pixels apart, a half-covered pixel at a leg's edge, and faint shading
// under it: the silhouette keeps the gap open, leaves the shading out, is opaque in one ink,
// and the sticker made from the same glyph covers all of it.
TEST(PieceArtTest, ASilhouetteIsTheGlyphsOwnShapeInOneOpaqueInkThatTheStickerCovers) {
  auto glyph = Picture::Create(60, 50, Color::Clear());
  ASSERT_NE(glyph, nullptr);
  auto put = [&](int x, int y, uint8_t alpha) {
    uint8_t* px = glyph->Pixels() + y * glyph->Pitch() + x * 4;
    px[0] = 200, px[1] = 40, px[2] = 30, px[3] = alpha;
  };
  for (int y = 12; y < 36; ++y)
    for (int x : {14, 15, 16, 17, 18, 19, 28, 29, 30, 31, 32, 33}) put(x, y, 255);
  put(20, 20, 128);  // the smoothed edge of a leg
  put(20, 21, 60);
  for (int x = 12; x < 36; ++x) put(x, 37, 12);  // faint shading under the legs
  struct Case {
    bool light;
    Color ink;
  };
  for (const Case& c : {Case{false, PieceArt::kDarkSilhouette}, Case{true, PieceArt::kLightSilhouette}}) {
    SCOPED_TRACE(c.light ? "light" : "dark");
    auto s = PieceArt::Silhouette(*glyph, c.light);
    auto sticker = PieceArt::Sticker(*glyph);
    ASSERT_TRUE(s && sticker);
    auto alpha = [](const Picture& p, int x, int y) { return p.Pixels()[y * p.Pitch() + x * 4 + 3]; };
    EXPECT_EQ(alpha(*s, 16, 20), 255);  // a leg: opaque
    const uint8_t* leg = s->Pixels() + 20 * s->Pitch() + 16 * 4;
    EXPECT_EQ(leg[0], static_cast<uint8_t>(c.ink.r * 255 + 0.5f));
    EXPECT_EQ(leg[1], static_cast<uint8_t>(c.ink.g * 255 + 0.5f));
    EXPECT_EQ(leg[2], static_cast<uint8_t>(c.ink.b * 255 + 0.5f));
    EXPECT_EQ(alpha(*s, 20, 20), 255);  // half covered in the glyph is shape
    EXPECT_GT(alpha(*s, 20, 21), 0);    // the smoothing stays smooth
    EXPECT_LT(alpha(*s, 20, 21), 255);
    for (int x = 21; x < 28; ++x) EXPECT_EQ(alpha(*s, x, 25), 0) << "the gap between the legs, x " << x;
    EXPECT_EQ(alpha(*s, 24, 37), 0);  // shading is not shape
    EXPECT_EQ(alpha(*s, 5, 5), 0);
    // Placed, the sticker hides its silhouette whole.
    for (int y = 0; y < s->Height(); ++y)
      for (int x = 0; x < s->Width(); ++x)
        if (alpha(*s, x, y) > 0) {
          ASSERT_EQ(alpha(*sticker, x, y), 255) << x << ", " << y;
        }
  }
}

TEST_F(PieceTest, DraggableObjectFollowsTheFingerAtItsOwnDepth) {
  GameObject* go = CreateGameObject("Drag");
  go->GetTransform()->SetPosition({0, 0, 7});
  go->AddComponent<BoxCollider2D>()->size = {100, 100};
  go->AddComponent<DraggableObject>();
  Frames(1);
  DragTo(0, {20, 20}, {320, -80});
  EXPECT_EQ(go->GetTransform()->Position(), (Vec3{300, -100, 7}));
  Up(0, {320, -80});
  DragTo(0, {600, 0}, {700, 0});  // a touch off its box does not move it
  EXPECT_EQ(go->GetTransform()->Position(), (Vec3{300, -100, 7}));
}

}  // namespace
