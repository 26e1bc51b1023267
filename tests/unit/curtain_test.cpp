// The curtain hides the whole scene when closed and none of it when open, whatever the
// window's shape, and holds its picture only while it shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "scenes/common/SceneKit.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Pixels of the frame that show the scene's pure green background.
int SceneShowing(const Picture& frame) {
  int n = 0;
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) {
      const uint8_t* px = frame.Pixels() + y * frame.Pitch() + x * 4;
      n += px[0] < 8 && px[1] > 247 && px[2] < 8;
    }
  return n;
}

// Scene pixels showing with the curtain at height y, after a frame; -1 without a frame.
int ShowingWithCurtainAt(World& world, Renderer& renderer, Transform* curtain, float y) {
  curtain->SetPosition({0, y, 0});
  world.Step(0.016);
  auto frame = renderer.ReadPixels();
  return frame ? SceneShowing(*frame) : -1;
}

}  // namespace

TEST(Curtain, ClosedCoversTheWholeScreenAndOpenShowsItAllAtAnyShape) {
  struct Shape {
    const char* name;
    int w, h;
  } shapes[] = {{"16:9", 320, 180}, {"reference", 552, 310}, {"4:3", 320, 240},
                {"21:9", 420, 180}, {"portrait", 180, 320},  {"square", 300, 300}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    World world;
    Renderer renderer{{.headless = true, .width = s.w, .height = s.h}};
    renderer.Attach(world);
    scenes::BuildCameraAndEvents(Color::FromBytes(0, 255, 0));
    Transform* curtain = scenes::BuildCurtain();
    const float y0 = curtain->Position().y;
    EXPECT_GE(y0, 1550);  // never lower than the default open place

    EXPECT_EQ(ShowingWithCurtainAt(world, renderer, curtain, y0 / -7), 0);
    EXPECT_EQ(ShowingWithCurtainAt(world, renderer, curtain, y0), s.w * s.h);
    // Open, it holds no picture (it is bigger than the screen); closed again, it comes back.
    GameObject* cloth = GameObject::Find("CourtainCloth");
    ASSERT_TRUE(cloth);
    ASSERT_GT(cloth->GetTransform()->ChildCount(), 0u);
    for (size_t i = 0; i < cloth->GetTransform()->ChildCount(); ++i)
      EXPECT_EQ(cloth->GetTransform()->GetChild(i)->GetGameObject()->GetComponent<SpriteRenderer>()->sprite, nullptr);
    EXPECT_EQ(ShowingWithCurtainAt(world, renderer, curtain, y0 / -7), 0);
  }
}

// A window that changes shape after the scene was built (maximised, narrowed) is still covered
// closed and clear open; the places the menus read stay where they were.
TEST(Curtain, RefitsWhenTheWindowChangesShape) {
  struct Shape {
    const char* name;
    int w, h;
  } shapes[] = {{"wider", 420, 180}, {"16:10", 320, 200}, {"4:3", 320, 240}, {"narrower", 200, 180}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    World world;
    auto first = std::make_unique<Renderer>(Renderer::Options{.headless = true, .width = 320, .height = 180});
    first->Attach(world);
    scenes::BuildCameraAndEvents(Color::FromBytes(0, 255, 0));
    Transform* curtain = scenes::BuildCurtain();
    const float y0 = curtain->Position().y;
    world.Step(0.016);
    first.reset();

    Renderer renderer{{.headless = true, .width = s.w, .height = s.h}};
    renderer.Attach(world);
    EXPECT_EQ(ShowingWithCurtainAt(world, renderer, curtain, y0 / -7), 0);
    EXPECT_EQ(ShowingWithCurtainAt(world, renderer, curtain, y0), s.w * s.h);
    EXPECT_EQ(curtain->Position().y, y0);
  }
}
