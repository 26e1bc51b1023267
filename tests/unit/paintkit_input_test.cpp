// The canvas in a scene: fingers and the mouse through the camera, UI in front of it, the
// input object switched off by modal panels, stroke-end reports, the display texture and
// saving when a stroke group ends or the scene is left.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/Platform.h"
#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "paintkit/CanvasInput.h"
#include "paintkit/PaintingCanvas.h"
#include "paintkit/SaveQueue.h"
#include "support/TempFiles.h"
#include "support/WorldFixture.h"

using namespace engine;
using namespace paintkit;

namespace {

// A 552 x 310 window over the 2208 x 1242 reference (a quarter), camera at the origin. The
// page is 400 x 300 pixels shown 800 x 600 world units large, centred.
class PaintkitInput : public testsupport::WorldTest {
 protected:
  static constexpr int kW = 552, kH = 310;
  static constexpr float kScale = kH / 1242.0f;

  PaintkitInput() {
    Platform::SetDataDir(dir.Path());
    Input::Reset();
    world.AddHook(FramePhase::Input, [] { Input::BeginFrame(); });
    renderer.Attach(world);
    page = std::make_shared<PageConfiguration>("input-page");
    PageConfiguration::SetSelected(page);
    LineConfiguration::Current() = {};
    LineConfiguration::Current().brush = Brush::HardMarker(16);
    LineConfiguration::Current().color = KitColor::FromBytes(250, 20, 120);
    BuildScope build;
    CreateGameObject("Main Camera")->AddComponent<Camera>()->backgroundColor = Color::Black();
    GameObject* ui = CreateGameObject("Canvas");
    ui->AddComponent<Canvas>();
    ui->AddComponent<CanvasScaler>();
    events = CreateGameObject("EventSystem")->AddComponent<EventSystem>();
    canvas = CreateGameObject("PaintingCanvas")->AddComponent<PaintingCanvas>();
    canvas->pixelWidth = 400;
    canvas->pixelHeight = 300;
    canvas->worldSize = {800, 600};
    inputObject = CreateGameObject("ScreenCameraAndInput");
    input = inputObject->AddComponent<CanvasInput>();
    // A button-sized panel over the canvas's left edge.
    GameObject* panel = CreateGameObject("Panel", ui->GetTransform());
    RectTransform::Of(panel)->SetSizeDelta({200, 200});
    RectTransform::Of(panel)->SetAnchoredPosition({-350, 0});
    panel->AddComponent<Image>();
  }
  ~PaintkitInput() override {
    // The canvas goes (and saves) while the folder and the renderer are still here.
    if (GameObject* go = GameObject::Find("PaintingCanvas")) Destroy(go);
    Frames(1);
    Input::Reset();
    PageConfiguration::SetSelected(nullptr);
    PaintingCanvas::SetStrokeEndedCallback(nullptr);
    SaveQueue::Flush();
    Platform::SetDataDir("");
  }

  static Vec2 ScreenOf(Vec2 world) { return {kW / 2.0f + world.x * kScale, kH / 2.0f - world.y * kScale}; }
  // The paint under a world point.
  uint32_t PaintAt(Vec2 world) const {
    Vec2 px = canvas->WorldToCanvas(world);
    return canvas->Canvas()->PaintPixel(int(px.x), int(px.y));
  }
  bool Painted(Vec2 world) const { return (PaintAt(world) & 0xFFFFFF) == 0x7814FA; }  // 250, 20, 120
  bool Blank(Vec2 world) const { return (PaintAt(world) & 0xFFFFFF) == 0xFFFFFF; }

  testsupport::TempDir dir;
  Renderer renderer{{.headless = true, .width = kW, .height = kH}};
  std::shared_ptr<PageConfiguration> page;
  EventSystem* events = nullptr;
  PaintingCanvas* canvas = nullptr;
  GameObject* inputObject = nullptr;
  CanvasInput* input = nullptr;
};

}  // namespace

TEST_F(PaintkitInput, AFingerPaintsUnderItselfAndTheScreenShowsItThatFrame) {
  Frames(1);
  Input::FingerDown(1, ScreenOf({0, 0}));
  Frames(1);
  Input::FingerMove(1, ScreenOf({200, 100}));
  Frames(1);
  EXPECT_TRUE(Painted({0, 0}));
  EXPECT_TRUE(Painted({100, 50}));
  EXPECT_TRUE(Painted({200, 100}));
  EXPECT_TRUE(Blank({0, 200}));
  // The frame just drawn shows the paint under the finger, and the paper elsewhere.
  auto frame = renderer.ReadPixels();
  ASSERT_TRUE(frame);
  auto pixel = [&](Vec2 world) {
    Vec2 s = ScreenOf(world);
    const uint8_t* p = frame->Pixels() + int(s.y) * frame->Pitch() + int(s.x) * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_NEAR(pixel({100, 50})[0], 250, 8);
  EXPECT_NEAR(pixel({100, 50})[1], 20, 8);
  EXPECT_NEAR(pixel({100, 50})[2], 120, 8);
  EXPECT_EQ(pixel({100, 200})[1], 255);  // white paper
  EXPECT_EQ(pixel({1000, 500})[1], 0);   // outside the page: the camera's black
  Input::FingerUp(1, ScreenOf({200, 100}));
  Frames(1);
}

TEST_F(PaintkitInput, SeveralFingersDrawAtOnceAndSaveWhenTheLastLifts) {
  Frames(1);
  Input::FingerDown(1, ScreenOf({-200, -200}));
  Input::FingerDown(2, ScreenOf({100, -200}));
  Frames(1);
  Input::FingerMove(1, ScreenOf({-200, 200}));
  Input::FingerMove(2, ScreenOf({300, 200}));
  Frames(1);
  EXPECT_EQ(canvas->ActiveStrokeCount(), 2);
  Input::FingerUp(1, ScreenOf({-200, 200}));
  Frames(1);
  SaveQueue::Flush();
  EXPECT_FALSE(std::filesystem::exists(page->SavePath()));  // a finger still draws
  Input::FingerUp(2, ScreenOf({300, 200}));
  Frames(1);
  SaveQueue::Flush();
  EXPECT_TRUE(std::filesystem::exists(page->SavePath()));
  EXPECT_TRUE(std::filesystem::exists(page->IconSavePath()));
  EXPECT_TRUE(Painted({-200, 0}));
  EXPECT_TRUE(Painted({200, 0}));
  // Each finger its own stroke: nothing joins one finger's points to the other's.
  for (Vec2 between : {Vec2{-50, -200}, Vec2{0, 0}, Vec2{50, 200}}) EXPECT_TRUE(Blank(between));
  EXPECT_EQ(canvas->Canvas()->UndoSteps(), 1u);
  EXPECT_TRUE(canvas->Undo());
  EXPECT_TRUE(canvas->Canvas()->IsBlank());
}

TEST_F(PaintkitInput, TheMouseDrawsOnlyWhileNoFingerIsDown) {
  Frames(1);
  Input::MouseDown(ScreenOf({-100, 100}));
  Frames(1);
  Input::MouseMove(ScreenOf({100, 100}));
  Frames(1);
  Input::MouseUp(ScreenOf({100, 100}));
  Frames(1);
  EXPECT_TRUE(Painted({0, 100}));
  // With a finger down, the mouse button draws nothing of its own.
  Input::FingerDown(5, ScreenOf({0, -250}));
  Frames(1);
  Input::MouseDown(ScreenOf({-100, -100}));
  Frames(1);
  Input::MouseMove(ScreenOf({100, -100}));
  Frames(1);
  Input::MouseUp(ScreenOf({100, -100}));
  Input::FingerUp(5, ScreenOf({0, -250}));
  Frames(1);
  EXPECT_TRUE(Blank({0, -100}));
  EXPECT_TRUE(Painted({0, -250}));
}

TEST_F(PaintkitInput, PressesThatBeginOverTheUiPaintNothing) {
  Frames(2);
  ASSERT_TRUE(events->RaycastAll(ScreenOf({-350, 0})).size() == 1);
  Input::FingerDown(1, ScreenOf({-350, 0}));  // on the panel
  Frames(1);
  Input::FingerMove(1, ScreenOf({0, 0}));  // and onto the page
  Frames(1);
  Input::FingerUp(1, ScreenOf({0, 0}));
  Input::MouseDown(ScreenOf({-350, 50}));
  Frames(1);
  Input::MouseMove(ScreenOf({0, 50}));
  Frames(1);
  Input::MouseUp(ScreenOf({0, 50}));
  Frames(1);
  EXPECT_TRUE(canvas->Canvas()->IsBlank());
  // Beginning beside the panel and sliding over it paints, under the panel too.
  Input::FingerDown(2, ScreenOf({0, -100}));
  Frames(1);
  Input::FingerMove(2, ScreenOf({-350, -100}));
  Frames(1);
  Input::FingerUp(2, ScreenOf({-350, -100}));
  Frames(1);
  EXPECT_TRUE(Painted({-200, -100}));
}

TEST_F(PaintkitInput, SwitchingTheInputObjectOffEndsStrokesAndMakesTheCanvasInert) {
  Frames(1);
  Input::FingerDown(1, ScreenOf({-200, 0}));
  Frames(1);
  Input::FingerMove(1, ScreenOf({0, 0}));
  Frames(1);
  GameObject::Find("ScreenCameraAndInput")->SetActive(false);  // a modal panel opens
  EXPECT_EQ(canvas->ActiveStrokeCount(), 0);
  Input::FingerMove(1, ScreenOf({200, 0}));
  Frames(1);
  Input::FingerUp(1, ScreenOf({200, 0}));
  Input::FingerDown(2, ScreenOf({0, 200}));
  Frames(1);
  Input::FingerUp(2, ScreenOf({0, 200}));
  Frames(1);
  EXPECT_TRUE(Painted({-100, 0}));
  EXPECT_TRUE(Blank({150, 0}));
  EXPECT_TRUE(Blank({0, 200}));
  SaveQueue::Flush();
  EXPECT_TRUE(std::filesystem::exists(page->SavePath()));  // the cut-short stroke was saved
  inputObject->SetActive(true);
  Input::FingerDown(3, ScreenOf({0, 200}));
  Frames(1);
  Input::FingerUp(3, ScreenOf({0, 200}));
  Frames(1);
  EXPECT_TRUE(Painted({0, 200}));
}

TEST_F(PaintkitInput, AStrokeEndReportsItsLastPositionInTheWorld) {
  std::vector<Vec2> mine, shared;
  canvas->onStrokeEnded = [&](Vec2 p) { mine.push_back(p); };
  PaintingCanvas::SetStrokeEndedCallback([&](Vec2 p) { shared.push_back(p); });
  Frames(1);
  Input::FingerDown(1, ScreenOf({-100, -100}));
  Frames(1);
  Input::FingerMove(1, ScreenOf({120, 80}));
  Frames(1);
  EXPECT_TRUE(mine.empty());
  Input::FingerUp(1, ScreenOf({120, 80}));
  Frames(1);
  ASSERT_EQ(mine.size(), 1u);
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_NEAR(mine[0].x, 120, 4.1);  // one screen pixel is four world units here
  EXPECT_NEAR(mine[0].y, 80, 4.1);
  EXPECT_EQ(shared[0], mine[0]);
}

TEST_F(PaintkitInput, LeavingTheSceneWaitsForThePendingSave) {
  Frames(1);
  Input::FingerDown(1, ScreenOf({-100, 0}));
  Frames(1);
  Input::FingerMove(1, ScreenOf({100, 0}));
  Frames(1);
  // Still drawing when the scene goes: the stroke ends and is on disk once it is gone.
  Destroy(canvas->GetGameObject());
  Frames(1);
  EXPECT_EQ(PaintingCanvas::Current(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(page->SavePath()));
  EXPECT_TRUE(std::filesystem::exists(page->IconSavePath()));
  Input::FingerUp(1, ScreenOf({100, 0}));
  Frames(1);  // the input object copes with its canvas gone
}

// ---- a fast hand: many samples in one frame --------------------------------------------

namespace {

// A finger (id 1) or the mouse, fed between frames with times a few milliseconds apart.
class PaintkitFastHand : public PaintkitInput, public ::testing::WithParamInterface<bool> {
 protected:
  bool Mouse() const { return GetParam(); }
  void Down(Vec2 world) {
    Vec2 s = ScreenOf(world);
    if (Mouse())
      Input::MouseDown(s, 0, Tick());
    else
      Input::FingerDown(1, s, Tick());
  }
  void Move(Vec2 world) {
    Vec2 s = ScreenOf(world);
    if (Mouse())
      Input::MouseMove(s, Tick());
    else
      Input::FingerMove(1, s, Tick());
  }
  void Up(Vec2 world) {
    Vec2 s = ScreenOf(world);
    if (Mouse())
      Input::MouseUp(s, 0, Tick());
    else
      Input::FingerUp(1, s, false, Tick());
  }
  double Tick() { return clock += 0.002; }
  double clock = 0;
};

// 40 tips, alternately high and low across the page.
std::vector<Vec2> Zigzag() {
  std::vector<Vec2> tips;
  for (int k = 0; k < 40; ++k) tips.push_back({-390.0f + 20.0f * k, k % 2 ? -250.0f : 250.0f});
  return tips;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(FingerAndMouse, PaintkitFastHand, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mouse" : "Finger"; });

TEST_P(PaintkitFastHand, AZigzagOfFortySamplesInOneFramePaintsThroughEveryTip) {
  Frames(1);
  std::vector<Vec2> tips = Zigzag();
  Down(tips[0]);
  for (size_t k = 1; k < tips.size(); ++k) Move(tips[k]);
  Frames(1);
  Up(tips.back());
  Frames(1);
  for (Vec2 tip : tips) EXPECT_TRUE(Painted(tip)) << "tip at " << tip.x << ", " << tip.y;
  EXPECT_TRUE(Painted({-380, 0}));  // and the legs between them
  EXPECT_EQ(canvas->Canvas()->UndoSteps(), 1u);
}

TEST_P(PaintkitFastHand, NothingIsPaintedPastTheReleaseAndTheNextPressStartsItsOwnStroke) {
  std::vector<Vec2> ends;
  canvas->onStrokeEnded = [&](Vec2 p) { ends.push_back(p); };
  Frames(1);
  Down({-300, 200});
  Frames(1);
  // One frame: the end of the stroke, the hand going on, and the next press.
  Move({-200, 200});
  Move({-100, 200});
  Up({-100, 200});
  Move({300, 200});
  Down({300, -200});
  Move({350, -200});
  Frames(2);
  Up({350, -200});
  Frames(1);
  EXPECT_TRUE(Painted({-150, 200}));
  for (float x : {-60.0f, 0.0f, 100.0f, 200.0f, 300.0f}) EXPECT_TRUE(Blank({x, 200})) << "stray paint at x " << x;
  EXPECT_TRUE(Blank({100, 0}));  // no segment joins the two strokes
  EXPECT_TRUE(Painted({300, -200}));
  EXPECT_TRUE(Painted({340, -200}));
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[0].x, -100, 4.1);
  EXPECT_NEAR(ends[0].y, 200, 4.1);
  EXPECT_EQ(canvas->Canvas()->UndoSteps(), 2u);
}

TEST_P(PaintkitFastHand, OutAndBackWithinOneFrameStillReachesTheTurn) {
  Frames(1);
  Down({-200, 200});
  Frames(1);
  Move({0, 200});
  Frames(1);
  Move({300, 200});  // the frame ends where the last one did
  Move({0, 200});
  Frames(1);
  Up({0, 200});
  Frames(1);
  EXPECT_TRUE(Painted({300, 200}));
}
