// The free canvas scene played headless: the first tool as it shows at the start, a flick of
// the color palette, and the tick of the side buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/draw/Lienzo.h"
#include "scenes/draw/DrawScenes.h"
#include "support/TempFiles.h"

using namespace engine;
using namespace Assets::Scripts::Draw;

namespace {

// 1104 x 621 pixels: half a pixel per world unit, the screen's centre at the world origin.
class FreeCanvasScene : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;
  void SetUp() override {
    Audio::Init(false);
    Audio::HoldDeviceClock(true);  // the mixer's channels follow the simulated frames
    Platform::SetDataDir(dir.Path());
    SettingsStore::Open(dir / "settings.db");
    Input::Reset();
    world.AddHook(FramePhase::Input, [] { Input::BeginFrame(); });
    scenes::RegisterDrawScenes(world);
    world.LoadScene("FreeCanvas");
    Run(0.2);
    canvas = GameObject::Find("Lienzo")->GetComponent<Lienzo>();
  }
  void TearDown() override {
    Input::Reset();
    SettingsStore::Close();
    Audio::HoldDeviceClock(false);
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kDt) world.Step(kDt);
  }
  static Vec2 Screen(float x, float y) { return {552 + x / 2, 310.5f - y / 2}; }
  void Tap(const char* name) {
    GameObject* go = GameObject::Find(name);
    ASSERT_NE(go, nullptr) << name;
    Vec2 c = RectTransform::Of(go)->WorldRect().Center();
    Input::MouseDown(Screen(c.x, c.y));
    world.Step(kDt);
    Input::MouseUp(Screen(c.x, c.y));
    world.Step(kDt);
  }
  static int Ticks() {
    auto busy = Audio::BusyChannels();
    return static_cast<int>(std::count_if(busy.begin(), busy.end(), [](auto& c) { return c.clip == "tick"; }));
  }
  float PanelY() const { return canvas->ColorPallete_->panel->AnchoredPosition().y; }

  testsupport::TempDir dir;
  World world;
  Renderer renderer{{.headless = true, .width = 1104, .height = 621}};
  Lienzo* canvas = nullptr;
};

}  // namespace

TEST_F(FreeCanvasScene, TheFirstToolLooksSelectedAndItsTipShowsWhatItDraws) {
  ASSERT_NE(canvas, nullptr);
  DrawingToolButton* pencil = canvas->ToolButtons[0].Get();
  EXPECT_EQ(canvas->CurrentTool(), canvas->Tools[0]);
  EXPECT_TRUE(pencil->IsActive);
  EXPECT_TRUE(pencil->SelectedToolImage->Enabled());
  EXPECT_FALSE(pencil->UnselectedToolImage->Enabled());
  for (size_t i = 1; i < canvas->ToolButtons.size(); ++i) EXPECT_FALSE(canvas->ToolButtons[i]->IsActive) << i;
  Run(0.5);  // the tip's tint has settled
  EXPECT_EQ(pencil->ToolColorImage->color, canvas->CurrentTool()->GetColor());
  EXPECT_EQ(canvas->CurrentTool()->GetColor(),
            ColorPallete::EntryRenderer(canvas->ColorPallete_->bttn[0].Get())->color);
}

TEST_F(FreeCanvasScene, AFlickOfThePaletteStopsOnTheEntryUnderTheMarker) {
  ColorPallete* palette = canvas->ColorPallete_.Get();
  // A quick upward flick in the palette's column.
  Input::FingerDown(1, Screen(770, -300));
  world.Step(kDt);
  for (int i = 1; i <= 6; ++i) {
    Input::FingerMove(1, Screen(770, -300 + 110.0f * i));
    world.Step(kDt);
  }
  Input::FingerUp(1, Screen(770, 360));
  world.Step(kDt);
  const float released = PanelY();
  EXPECT_GT(released, 400);  // the drag moved it
  Run(1.0);
  const float settled = PanelY();
  Run(0.5);
  EXPECT_NEAR(PanelY(), settled, 0.5f);  // at rest, no glide
  // The nearest entry at release is where it stopped; the pencil draws its color.
  Button* under = palette->bttn[palette->minButtonNum].Get();
  EXPECT_NEAR(settled, -RectTransform::Of(under->GetGameObject())->AnchoredPosition().y, 1.0f);
  EXPECT_LT(std::abs(settled - released), palette->bttnDistance / 2.0f + 1);
  EXPECT_EQ(canvas->CurrentTool()->GetColor(), ColorPallete::EntryRenderer(under)->color);
}

TEST_F(FreeCanvasScene, UndoTrashAndBackTickFirst) {
  for (const char* name : {"UndoButton", "TrashButton", "BackButton"}) {
    Run(1.0);  // the last tick has ended
    ASSERT_EQ(Ticks(), 0) << name;
    Tap(name);
    EXPECT_EQ(Ticks(), 1) << name;
  }
}
