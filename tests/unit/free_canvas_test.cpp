#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "game/draw/Lienzo.h"
#include "support/WorldFixture.h"

using namespace engine;
using namespace Assets::Scripts::Draw;

namespace {

ObjectTemplate MarkTemplate(const char* name) {
  return ObjectTemplate(name, [name](Transform* parent) {
    GameObject* go = CreateGameObject(name, parent);
    go->AddComponent<SpriteRenderer>();
    return go;
  });
}

// A 1000 x 600 canvas at the origin (screen centre of a 2208 x 1242 view), with a pencil,
// an eraser and a sticker tool, one button each.
class FreeCanvasTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    Input::Reset();
    world.AddHook(FramePhase::Input, [] { Input::BeginFrame(); });
    CreateGameObject("Main Camera")->AddComponent<Camera>();
    BuildScope build;
    GameObject* root = CreateGameObject("Canvas");
    root->AddComponent<Canvas>();
    GameObject* go = CreateGameObject("Lienzo", root->GetTransform());
    RectTransform::Of(go)->SetSizeDelta({1000, 600});
    canvas = go->AddComponent<Lienzo>();
    pencil = CreateGameObject("Pencil")->AddComponent<PencilTool>();
    pencil->TrazoTemplate = MarkTemplate("Mark");
    eraser = CreateGameObject("Eraser")->AddComponent<EraserTool>();
    eraser->TrazoTemplate = MarkTemplate("EraserMark");
    stickers = CreateGameObject("Stickers")->AddComponent<StickerTool>();
    stickers->StickerTemplate = MarkTemplate("Sticker");
    canvas->Tools = {pencil, eraser, stickers};
    for (const char* name : {"PencilButton", "EraserButton", "StickerButton"})
      canvas->ToolButtons.push_back(CreateGameObject(name)->AddComponent<DrawingToolButton>());
  }
  // World point to screen pixels for a camera at the origin.
  static Vec2 Screen(float x, float y) { return {1104 + x, 621 - y}; }
  void Finger(const char* what, float x, float y) {
    Vec2 p = Screen(x, y);
    if (std::string(what) == "down")
      Input::FingerDown(1, p);
    else if (std::string(what) == "move")
      Input::FingerMove(1, p);
    else
      Input::FingerUp(1, p);
    world.Step(0.02);
  }
  size_t Count(const char* name) const {
    size_t n = 0;
    for (auto& o : world.Objects()) n += o->Name() == name && !o->IsDestroying();
    return n;
  }
  Lienzo* canvas;
  PencilTool* pencil;
  EraserTool* eraser;
  StickerTool* stickers;
};

}  // namespace

TEST_F(FreeCanvasTest, MarksAtEverySpacingFromTheLastOne) {
  pencil->BeginTouch({0, 0, 0});
  EXPECT_EQ(Count("Mark"), 1u);
  pencil->Moved({7, 0, 0});  // closer than the spacing
  EXPECT_EQ(Count("Mark"), 1u);
  pencil->Moved({25, 0, 0});  // 2.5 spacings: marks at 0, 10, 20
  ASSERT_EQ(Count("Mark"), 4u);
  EXPECT_EQ(pencil->lastPrintedPosition, (Vec3{25, 0, 0}));
  std::vector<float> xs;
  for (auto& o : world.Objects())
    if (o->Name() == "Mark") xs.push_back(o->GetTransform()->Position().x);
  EXPECT_EQ(xs, (std::vector<float>{0, 0, 10, 20}));
  auto element = pencil->EndTouch(std::nullopt);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->SceneObjects.size(), 4u);
  for (auto& o : world.Objects()) {
    if (o->Name() == "Mark") {
      EXPECT_FLOAT_EQ(o->GetTransform()->Rotation(), 0);  // no random rotation
    }
  }
}

TEST_F(FreeCanvasTest, TapsStrokesUndoAndTrash) {
  Frames(1);  // no tool yet: the second button's tool is picked
  EXPECT_EQ(canvas->CurrentTool(), eraser);
  EXPECT_TRUE(canvas->ToolButtons[1]->IsActive);
  canvas->SetCurrentTool(pencil);
  canvas->SelectDrawingTool(canvas->ToolButtons[0].Get());
  canvas->ColorPicked({1, 0, 0, 1});
  Finger("down", 0, 0);
  Finger("up", 0, 0);
  ASSERT_EQ(canvas->undoStack.size(), 1u);
  EXPECT_EQ(Count("Mark"), 1u);  // a tap leaves one mark
  Finger("down", -100, 0);
  Finger("move", -50, 0);
  Finger("up", -50, 0);
  Finger("down", 100, 100);
  Finger("move", 150, 100);
  Finger("up", 900, 900);  // released off the canvas: the stroke still ends
  ASSERT_EQ(canvas->undoStack.size(), 3u);
  auto* r = canvas->undoStack[1]->SceneObjects[0]->GetComponent<SpriteRenderer>();
  EXPECT_EQ(r->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(r->SortingOrder(), 1);  // later steps cover earlier ones

  testsupport::LogWatch quiet;
  canvas->Undo();  // removes the third
  Frames(1);
  EXPECT_EQ(canvas->undoStack.size(), 2u);
  canvas->Trash();
  Frames(1);
  EXPECT_TRUE(canvas->undoStack.empty());
  EXPECT_EQ(Count("Mark"), 0u);
  canvas->Undo();  // nothing left: only a log line
  EXPECT_TRUE(canvas->undoStack.empty());
}

TEST_F(FreeCanvasTest, EraserIsAlwaysWhite) {
  Frames(1);
  canvas->SetCurrentTool(eraser);
  canvas->SelectDrawingTool(canvas->ToolButtons[1].Get());
  canvas->ColorPicked({0, 0, 1, 1});
  eraser->SetColor({0, 1, 0, 1});
  EXPECT_EQ(eraser->GetColor(), Color::White());
  Finger("down", 0, 0);
  Finger("up", 0, 0);
  auto* r = canvas->undoStack.back()->SceneObjects[0]->GetComponent<SpriteRenderer>();
  EXPECT_EQ(r->color, Color::White());
}

TEST_F(FreeCanvasTest, StickerDraggedOffTheCanvasStaysWhereItWasLast) {
  Frames(1);
  canvas->SetCurrentTool(stickers);
  canvas->SelectDrawingTool(canvas->ToolButtons[2].Get());
  auto sprite = std::make_shared<Sprite>();
  canvas->StickerPicked(sprite);
  Finger("down", 0, 0);
  Finger("move", 200, 100);
  Finger("move", 800, 100);  // off the canvas: not followed
  Finger("up", 800, 100);
  ASSERT_EQ(canvas->undoStack.size(), 1u);
  GameObject* placed = canvas->undoStack[0]->SceneObjects[0].Get();
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->GetTransform()->Position(), (Vec3{200, 100, 0}));
  EXPECT_EQ(placed->GetComponent<SpriteRenderer>()->sprite, sprite);
}

TEST_F(FreeCanvasTest, MouseIsIgnoredWhileAFingerIsDown) {
  Frames(1);
  canvas->SetCurrentTool(pencil);
  Finger("down", 0, 0);
  PointerEventData mouse;
  mouse.pointerId = -1;
  mouse.position = Screen(-200, 0);
  canvas->OnPointerDown(mouse);
  canvas->OnPointerUp(mouse);
  Finger("up", 0, 0);
  EXPECT_EQ(canvas->undoStack.size(), 1u);
  // With no finger down the mouse draws.
  world.Step(0.02);
  canvas->OnPointerDown(mouse);
  canvas->OnPointerUp(mouse);
  EXPECT_EQ(canvas->undoStack.size(), 2u);
}

// ---- a fast hand: many samples in one frame ---------------------------------------------

namespace {

// The pencil driven by a finger (per-frame touches) or by the mouse (through the event
// system's press, drag and release on the canvas's collider).
class FreeCanvasFastHand : public FreeCanvasTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    FreeCanvasTest::SetUp();
    if (Mouse()) {
      BuildScope build;
      CreateGameObject("EventSystem")->AddComponent<EventSystem>();
    }
    Frames(1);
    canvas->SetCurrentTool(pencil);
    canvas->SelectDrawingTool(canvas->ToolButtons[0].Get());
  }
  bool Mouse() const { return GetParam(); }
  void Down(float x, float y) {
    if (Mouse())
      Input::MouseDown(Screen(x, y), 0, Tick());
    else
      Input::FingerDown(1, Screen(x, y), Tick());
  }
  void Move(float x, float y) {
    if (Mouse())
      Input::MouseMove(Screen(x, y), Tick());
    else
      Input::FingerMove(1, Screen(x, y), Tick());
  }
  void Up(float x, float y) {
    if (Mouse())
      Input::MouseUp(Screen(x, y), 0, Tick());
    else
      Input::FingerUp(1, Screen(x, y), false, Tick());
  }
  double Tick() { return clock += 0.002; }
  // How far the nearest mark lies from a point.
  float NearestMark(Vec3 p) const {
    float best = 1e9f;
    for (auto& o : world.Objects())
      if (o->Name() == "Mark" && !o->IsDestroying())
        best = std::min(best, (o->GetTransform()->Position() - p).Length());
    return best;
  }
  double clock = 0;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(FingerAndMouse, FreeCanvasFastHand, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mouse" : "Finger"; });

TEST_P(FreeCanvasFastHand, AZigzagOfFortySamplesInOneFrameLaysMarksThroughEveryTip) {
  std::vector<Vec3> tips;
  for (int k = 0; k < 40; ++k) tips.push_back({-390.0f + 20.0f * k, k % 2 ? -200.0f : 200.0f, 0});
  Down(tips[0].x, tips[0].y);
  world.Step(0.02);
  for (size_t k = 1; k < tips.size(); ++k) Move(tips[k].x, tips[k].y);
  world.Step(0.02);
  Up(tips.back().x, tips.back().y);
  world.Step(0.02);
  ASSERT_EQ(canvas->undoStack.size(), 1u);
  // Marks lie one spacing apart, and the line turns at each tip.
  for (Vec3 tip : tips)
    EXPECT_LE(NearestMark(tip), pencil->DistanciaEntrePuntos) << "tip at " << tip.x << ", " << tip.y;
}

TEST_P(FreeCanvasFastHand, NoMarkPastTheReleaseAndTheNextPressStartsItsOwnStroke) {
  Down(-300, 100);
  world.Step(0.02);
  Move(-200, 100);
  Move(-100, 100);
  Up(-100, 100);
  Move(300, 100);  // the hand goes on after letting go
  Down(300, -200);
  Move(350, -200);
  world.Step(0.02);
  world.Step(0.02);
  Up(350, -200);
  world.Step(0.02);
  ASSERT_EQ(canvas->undoStack.size(), 2u);
  for (auto& ref : canvas->undoStack[0]->SceneObjects) {
    Vec3 p = ref->GetTransform()->Position();
    EXPECT_LE(p.x, -100 + 0.01f) << "a mark past the release at x " << p.x;
    EXPECT_FLOAT_EQ(p.y, 100);
  }
  EXPECT_LE(NearestMark({-100, 100, 0}), pencil->DistanciaEntrePuntos);
  // The second stroke begins at its own press: no mark between the two.
  EXPECT_EQ(canvas->undoStack[1]->SceneObjects.front()->GetTransform()->Position(), (Vec3{300, -200, 0}));
  EXPECT_GT(NearestMark({100, -50, 0}), 100);
}

TEST_P(FreeCanvasFastHand, OutAndBackWithinOneFrameStillReachesTheTurn) {
  Down(-200, 0);
  world.Step(0.02);
  Move(0, 0);
  world.Step(0.02);
  Move(200, 0);  // the frame ends where the last one did
  Move(0, 0);
  world.Step(0.02);
  Up(0, 0);
  world.Step(0.02);
  ASSERT_EQ(canvas->undoStack.size(), 1u);
  EXPECT_LE(NearestMark({200, 0, 0}), pencil->DistanciaEntrePuntos);
}
