// Drawing through the headless software renderer and reading the pixels back.
#include "engine/render/Render.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Platform.h"
#include "engine/core/Picture.h"
#include "engine/core/Resources.h"
#include "engine/core/Task.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "support/WorldFixture.h"

namespace fs = std::filesystem;
using engine::Affine2D;
using engine::Camera;
using engine::Color;
using engine::GameObject;
using engine::Picture;
using engine::Rect;
using engine::RenderContext;
using engine::Renderer;
using engine::Sprite;
using engine::SpriteRenderer;
using engine::Vec2;
using engine::Vec3;

namespace {

using Rgb = std::array<int, 3>;
constexpr Rgb kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

// Reads one pixel as red, green, blue and drops its alpha. Rows are stepped by the pitch, which
// may be larger than four bytes a pixel times the width. Nothing is bounds-checked, so x and y
// must lie inside the picture.
Rgb At(const Picture& p, int x, int y) {
  const uint8_t* px = p.Pixels() + y * p.Pitch() + x * 4;
  return {px[0], px[1], px[2]};
}

::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance = 3) {
  // Each channel is held to the tolerance by itself and the first one beyond it decides. The limit
  // is inclusive: with the default of 3, a 252 passes for a 255 and a 251 fails. Because the
  // result also converts to bool, callers can join two of these with || or negate one to count
  // differences.
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > tolerance)
      return ::testing::AssertionFailure() << "got (" << got[0] << "," << got[1] << "," << got[2] << ") want ("
                                           << want[0] << "," << want[1] << "," << want[2] << ")";
  return ::testing::AssertionSuccess();
}

// A scratch folder that lives as long as the object. The process id keeps parallel test runs apart
// and the counter keeps several folders within one run apart, so no test finds another's files.
struct TempDir {
  TempDir() {
    static int n = 0;
    path = fs::temp_directory_path() / ("wimbly_render_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    // The overload taking an error code reports a failed removal through ec instead of throwing,
    // which a destructor must not do.
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// A small headless frame with the main camera at the origin: 220 x 124 pixels shows the
// whole 2208 x 1242 reference canvas at 220/2208 pixels per unit.
class RenderTest : public testsupport::WorldTest {
 protected:
  // Of the two fits, 220/2208 = 0.0996 and 124/1242 = 0.0998, the width gives the smaller scale,
  // so kPpu is taken from it. The height then shows slightly more than the reference, 124 / 0.0996
  // or about 1244 units.
  static constexpr int kW = 220, kH = 124;
  static constexpr float kPpu = kW / 2208.0f;

  // The world comes from the base class and the renderer is a member of this one, so both exist
  // when this body adds the camera. On the way out the renderer goes first, and sprites still in
  // the world may hold its textures a little longer.
  RenderTest() {
    GameObject* go = world.CreateObject("Main Camera");
    camera = go->AddComponent<Camera>();
  }

  // Screen pixel of a world point, worked out independently of Camera.
  static Vec2 ScreenOf(Vec2 world) { return {kW / 2.0f + world.x * kPpu, kH / 2.0f - world.y * kPpu}; }

  // Builds a one-colour sprite whose size in pixels is also its size in world units, since
  // FromTexture is left at its default scale: a 400 x 400 picture covers 400 units, or about 40
  // pixels on this screen.
  std::shared_ptr<Sprite> Solid(Color color, int w, int h, Vec2 pivot = {0.5f, 0.5f}) {
    auto texture = renderer.CreateTexture(*Picture::Create(w, h, color));
    return Sprite::FromTexture(texture, pivot);
  }

  // The position is local, so it counts from the parent when one is given and from the world's
  // origin otherwise. The world owns the object; the returned pointer is good until that object is
  // destroyed.
  SpriteRenderer* Place(std::shared_ptr<Sprite> sprite, Vec3 position, GameObject* parent = nullptr) {
    GameObject* go = world.CreateObject("sprite", parent ? parent->GetTransform() : nullptr);
    go->GetTransform()->SetLocalPosition(position);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = std::move(sprite);
    return sr;
  }

  // Draws directly, without stepping the world, so Start and Update do not run in between. A test
  // that changes something the renderer cannot notice, such as a captured variable, has to call
  // Invalidate first or may get the earlier frame back.
  std::shared_ptr<Picture> Frame() {
    renderer.RenderFrame();
    return renderer.ReadPixels();
  }

  Rgb WorldPixel(const Picture& frame, Vec2 world) {
    Vec2 s = ScreenOf(world);
    // Truncating picks the pixel that contains the point: {-600, 0} maps to (50.2, 62) and reads
    // pixel (50, 62). This works for points on the screen, where both coordinates are non-negative
    // and inside the frame.
    return At(frame, int(s.x), int(s.y));
  }

  Renderer renderer{{.headless = true, .width = kW, .height = kH}};
  Camera* camera = nullptr;
};

// Records when it is drawn; optionally fills a screen rectangle.
class Probe : public engine::Renderable {
 public:
  void Draw(const engine::RenderContext& context) override {
    // The id is logged even when nothing is filled, so the draw order can be observed without
    // looking at pixels. A fill with zero alpha is skipped, and without a log nothing is recorded.
    if (log) log->push_back(id);
    if (fill.a > 0) context.FillQuadScreen(fillRect, fillMatrix, fill);
  }
  // Lets the same class take part in the world pass or the overlay pass, so the ordering cases can
  // mix the two.
  bool IsScreenOverlay() const override { return overlay; }
  std::vector<int>* log = nullptr;
  int id = 0;
  bool overlay = false;
  Color fill = Color::Clear();
  Rect fillRect;
  Affine2D fillMatrix;
};

}  // namespace

// ---- Placement ---------------------------------------------------------------------------

TEST_F(RenderTest, SolidSpritesLandWhereTheCameraPutsThemOverTheBackground) {
  // The red square spans x -800 to -400 and y -200 to 200, which is about columns 30 to 70 and
  // rows 42 to 82. The blue one spans x 400 to 800 and y 200 to 400, so it also shows that
  // positive y lands above the middle.
  Place(Solid(Color::FromBytes(255, 0, 0), 400, 400), {-600, 0, 0});
  Place(Solid(Color::FromBytes(0, 0, 255), 400, 200), {600, 300, 0});
  auto frame = Frame();
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->Width(), kW);
  ASSERT_EQ(frame->Height(), kH);

  EXPECT_TRUE(Near(WorldPixel(*frame, {-600, 0}), kRed));
  EXPECT_TRUE(Near(WorldPixel(*frame, {600, 300}), kBlue));
  // Just inside and just outside each edge (half a size is 200 / 100 units; 20 units ~ 2 px).
  EXPECT_TRUE(Near(WorldPixel(*frame, {-790, 0}), kRed));
  // The left edge at -800 falls at column 30.3. The point at -820 reads column 28 and the one at
  // -790 column 31, so a shift of about two pixels either way is caught.
  EXPECT_TRUE(Near(WorldPixel(*frame, {-820, 0}), kWhite));
  EXPECT_TRUE(Near(WorldPixel(*frame, {-410, 190}), kRed));
  EXPECT_TRUE(Near(WorldPixel(*frame, {-380, 0}), kWhite));
  EXPECT_TRUE(Near(WorldPixel(*frame, {600, 380}), kBlue));
  EXPECT_TRUE(Near(WorldPixel(*frame, {600, 420}), kWhite));
  EXPECT_TRUE(Near(WorldPixel(*frame, {600, 220}), kBlue));
  EXPECT_TRUE(Near(WorldPixel(*frame, {600, 180}), kWhite));
  EXPECT_TRUE(Near(At(*frame, 2, 2), kWhite));
  // The world's origin lies in the gap between the two sprites: red ends at x -400 and blue begins
  // at 400.
  EXPECT_TRUE(Near(At(*frame, kW / 2, kH / 2), kWhite));
}

TEST_F(RenderTest, WorldYGoesUpAndPicturesAreNotUpsideDown) {
  // Top half of the picture red, bottom half blue; pivot at its lower-left corner.
  auto picture = Picture::Create(40, 40, Color::FromBytes(0, 0, 255));
  // Surface rows count downwards, so rows 0 to 19 are the upper half of the picture. World y
  // counts upwards, and the drawing has to turn one into the other.
  SDL_Rect top{0, 0, 40, 20};
  SDL_FillRect(picture->Surface(), &top, SDL_MapRGBA(picture->Surface()->format, 255, 0, 0, 255));
  auto sprite = Sprite::FromTexture(renderer.CreateTexture(*picture), {0, 0}, 0.1f);  // 400 x 400 units
  Place(sprite, {0, 0, 0});
  auto frame = Frame();

  // With the pivot in the lower-left corner the sprite spans 0 to 400 both ways and its halves
  // meet at y 200. Red at y 300 and blue at y 100 therefore means the picture stands upright.
  EXPECT_TRUE(Near(WorldPixel(*frame, {200, 300}), kRed));
  EXPECT_TRUE(Near(WorldPixel(*frame, {200, 100}), kBlue));
  EXPECT_TRUE(Near(WorldPixel(*frame, {-100, 200}), kWhite));  // nothing left of the pivot
  EXPECT_TRUE(Near(WorldPixel(*frame, {200, -100}), kWhite));  // nor below it
}

TEST_F(RenderTest, FlipMirrorsAboutThePivot) {
  auto picture = Picture::Create(40, 20, Color::FromBytes(0, 0, 255));
  SDL_Rect left{0, 0, 20, 20};
  SDL_FillRect(picture->Surface(), &left, SDL_MapRGBA(picture->Surface()->format, 255, 0, 0, 255));
  // 40 x 20 pixels at 0.1 pixels per unit give 400 x 200 units, centred, so the seam between red
  // and blue lies at x 0 and a flip simply swaps the sides.
  auto* sr = Place(Sprite::FromTexture(renderer.CreateTexture(*picture), {0.5f, 0.5f}, 0.1f), {0, 0, 0});

  auto frame = Frame();
  EXPECT_TRUE(Near(WorldPixel(*frame, {-100, 0}), kRed));
  EXPECT_TRUE(Near(WorldPixel(*frame, {100, 0}), kBlue));

  sr->flipX = true;
  frame = Frame();
  EXPECT_TRUE(Near(WorldPixel(*frame, {-100, 0}), kBlue));
  EXPECT_TRUE(Near(WorldPixel(*frame, {100, 0}), kRed));

  // With the pivot at the left edge, a flipped sprite extends to the left of its position.
  sr->sprite->pivot = {0, 0.5f};
  // Unflipped, this pivot would put the sprite at x 0 to 400; mirrored about the pivot it covers
  // -400 to 0. The picture's right end is now the farthest left, so blue is found at -300 and
  // nothing remains at 100.
  frame = Frame();
  EXPECT_TRUE(Near(WorldPixel(*frame, {-300, 0}), kBlue));
  EXPECT_TRUE(Near(WorldPixel(*frame, {100, 0}), kWhite));
}

TEST_F(RenderTest, RotationAndScaleTransformTheQuad) {
  // The bar reaches 400 units to each side and 100 up and down. A quarter turn exchanges the two,
  // so a point such as (0, 300) goes from background to red and (300, 0) the other way.
  auto* bar = Place(Solid(Color::FromBytes(255, 0, 0), 800, 200), {0, 0, 0});
  auto frame = Frame();
  EXPECT_TRUE(Near(WorldPixel(*frame, {300, 0}), kRed));
  EXPECT_TRUE(Near(WorldPixel(*frame, {0, 300}), kWhite));

  bar->GetTransform()->SetLocalRotation(90);
  frame = Frame();
  EXPECT_TRUE(Near(WorldPixel(*frame, {0, 300}), kRed));
  EXPECT_TRUE(Near(WorldPixel(*frame, {0, -350}), kRed));
  EXPECT_TRUE(Near(WorldPixel(*frame, {300, 0}), kWhite));
  EXPECT_TRUE(Near(WorldPixel(*frame, {0, 450}), kWhite));

  bar->GetTransform()->SetLocalRotation(0);
  bar->GetTransform()->SetLocalScale({0.5f, 3, 1});  // 400 x 600
  frame = Frame();
  // The scale applies to each axis by itself: 800 x 0.5 leaves 200 units to each side and 200 x 3
  // gives 300 up and down. So (0, 280) is just inside and (300, 0) is outside.
  EXPECT_TRUE(Near(WorldPixel(*frame, {0, 280}), kRed));
  EXPECT_TRUE(Near(WorldPixel(*frame, {300, 0}), kWhite));
}

TEST_F(RenderTest, WorldBoundsFollowPivotRotationAndFlip) {
  auto* sr = Place(Solid(Color::White(), 400, 200, {0, 0}), {100, 50, 0});
  // Compares with a small tolerance, because the bounds of a turned sprite go through sines and
  // cosines and need not come out as exact numbers.
  auto expectRect = [](Rect got, Rect want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.width, want.width, 1e-3);
    EXPECT_NEAR(got.height, want.height, 1e-3);
  };
  expectRect(sr->WorldBounds(), {100, 50, 400, 200});
  sr->GetTransform()->SetLocalRotation(90);
  // A positive angle turns counter-clockwise in the world. The 400-unit side now points up from
  // the pivot at (100, 50) and the 200-unit side points left, so x runs from -100 to 100 and y
  // from 50 to 450.
  expectRect(sr->WorldBounds(), {-100, 50, 200, 400});
  sr->GetTransform()->SetLocalRotation(0);
  sr->flipX = true;
  expectRect(sr->WorldBounds(), {-300, 50, 400, 200});
  sr->sprite.reset();
  // Without a sprite the bounds shrink to an empty rectangle at the object's position, so callers
  // still get a usable point.
  expectRect(sr->WorldBounds(), {100, 50, 0, 0});
}

// ---- Order -------------------------------------------------------------------------------

namespace {
// One arrangement of probes: what to create, in that order, and the ids in the order they must be
// drawn. As an id is the index in `created`, {1, 0} means the second one made is drawn first and
// ends up underneath.
struct OrderCase {
  const char* name;
  struct Entry {
    const char* layer;
    int order;
    bool overlay;
  };
  std::vector<Entry> created;  // ids are the creation positions
  std::vector<int> drawn;
};
}  // namespace

TEST_F(RenderTest, DrawOrderIsLayerThenOrderThenCreationAndOverlaysLast) {
  // From back to front the layers are Default, Effects, modal1, modal2. The layer is compared
  // first, the sorting order within it next, and creation decides ties. Being an overlay outweighs
  // all three: an overlay on Default is still drawn after a modal2 renderer with order 99, and
  // overlays among themselves follow the same rules.
  const std::vector<OrderCase> cases = {
      {"creation breaks ties", {{"Default", 0, false}, {"Default", 0, false}, {"Default", 0, false}}, {0, 1, 2}},
      {"lower order first", {{"Default", 5, false}, {"Default", -1, false}}, {1, 0}},
      {"layer beats order", {{"Effects", 0, false}, {"Default", 10, false}}, {1, 0}},
      {"all layers",
       {{"modal2", 0, false}, {"modal1", 100, false}, {"Effects", -5, false}, {"Default", 0, false}},
       {3, 2, 1, 0}},
      {"unknown layer is Default", {{"Nonsense", 1, false}, {"Default", 0, false}, {"Effects", -9, false}}, {1, 0, 2}},
      {"overlay after everything", {{"Default", 0, true}, {"modal2", 99, false}}, {1, 0}},
      {"overlays sorted too", {{"Effects", 0, true}, {"Default", 3, true}, {"Default", 1, false}}, {2, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> log;
    std::vector<GameObject*> objects;
    for (size_t i = 0; i < c.created.size(); ++i) {
      GameObject* go = world.CreateObject("probe");
      auto* p = go->AddComponent<Probe>();
      p->log = &log;
      p->id = int(i);
      p->overlay = c.created[i].overlay;
      p->SetSortingLayerName(c.created[i].layer);
      p->SetSortingOrder(c.created[i].order);
      objects.push_back(go);
    }
    // The frame is drawn without a world step, and each probe's Draw adds its id to `log`, which
    // then is the draw order.
    renderer.RenderFrame();
    EXPECT_EQ(log, c.drawn);
    // The probes hold a pointer to `log`, which ends with this pass of the loop. Destroying them
    // and stepping the world removes them before the next case, where they would otherwise also be
    // drawn into a log that is gone.
    for (GameObject* go : objects) world.Destroy(go);
    world.Step(0.01);
  }
}

TEST_F(RenderTest, LaterSpriteOnLowerLayerOrOrderIsDrawnUnder) {
  auto* red = Place(Solid(Color::FromBytes(255, 0, 0), 400, 400), {0, 0, 0});
  red->SetSortingLayerName("Effects");
  auto* blue = Place(Solid(Color::FromBytes(0, 0, 255), 400, 400), {0, 0, 0});
  // Blue was created later and would win a tie, so red on top here can only come from its higher
  // layer. The next check gets the same result from the sorting order alone.
  EXPECT_TRUE(Near(WorldPixel(*Frame(), {0, 0}), kRed));

  red->SetSortingLayerName("Default");
  red->SetSortingOrder(1);
  EXPECT_TRUE(Near(WorldPixel(*Frame(), {0, 0}), kRed));

  red->SetSortingOrder(0);  // a tie: the later one is on top
  EXPECT_TRUE(Near(WorldPixel(*Frame(), {0, 0}), kBlue));
  EXPECT_EQ(blue->SortingLayerName(), "Default");
}

// ---- Color -------------------------------------------------------------------------------

TEST_F(RenderTest, TintMultipliesAndAlphaBlends) {
  struct Case {
    const char* name;
    Color picture, tint;
    Rgb expected;  // over the white background
  };
  // The picture's colour is multiplied by the tint channel by channel, alphas included, and then
  // blended over white. For "both alphas", 128/255 x 0.5 gives an alpha of 0.25, so red and green
  // keep 75 percent of the white, 191, while blue is 255 in both sprite and background.
  const std::vector<Case> cases = {
      {"white tinted", Color::White(), {1, 0.5f, 0, 1}, {255, 128, 0}},
      {"color tinted", Color::FromBytes(200, 100, 50), {0.5f, 1, 1, 1}, {100, 100, 50}},
      {"tint alpha", Color::Black(), {1, 1, 1, 0.5f}, {128, 128, 128}},
      {"picture alpha", Color::FromBytes(0, 0, 0, 128), Color::White(), {127, 127, 127}},
      {"both alphas", Color::FromBytes(0, 0, 255, 128), {1, 1, 1, 0.5f}, {191, 191, 255}},
      {"invisible", Color::Black(), {1, 1, 1, 0}, kWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* sr = Place(Solid(c.picture, 40, 40), {0, 0, 0});
    sr->SetColor(c.tint);
    EXPECT_EQ(sr->GetColor(), c.tint);
    EXPECT_TRUE(Near(WorldPixel(*Frame(), {0, 0}), c.expected, 4));
    // The sprites of all cases share one spot. Switching this one off keeps it from showing
    // through the next case's see-through sprite, whose expected values assume plain white
    // beneath.
    sr->SetEnabled(false);
  }
}

TEST_F(RenderTest, BackgroundIsTheMainCamerasColorOrBlackWithoutOne) {
  camera->backgroundColor = Color::FromBytes(0, 255, 0);
  EXPECT_TRUE(Near(At(*Frame(), 5, 5), kGreen));

  // A second camera only counts once the first one stops.
  auto* second = world.CreateObject("Second Camera")->AddComponent<Camera>();
  second->backgroundColor = Color::FromBytes(0, 0, 255);
  EXPECT_EQ(Camera::Main(), camera);
  // Main moves on as soon as the current camera is disabled; switching off a camera's whole
  // object, as done below for the second, has the same effect. With none left the frame is still
  // cleared, to black.
  camera->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), second);
  EXPECT_TRUE(Near(At(*Frame(), 5, 5), kBlue));

  second->GetGameObject()->SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  EXPECT_TRUE(Near(At(*Frame(), 5, 5), {0, 0, 0}));
}

// ---- What is drawn ------------------------------------------------------------------------

TEST_F(RenderTest, DisabledRenderersAndInactiveObjectsDrawNothing) {
  GameObject* parent = world.CreateObject("parent");
  // The sprite sits under `parent` so that its visibility can be taken away at three levels: the
  // component, its own object and the object above it.
  auto* sr = Place(Solid(Color::FromBytes(255, 0, 0), 400, 400), {0, 0, 0}, parent);
  ASSERT_TRUE(Near(WorldPixel(*Frame(), {0, 0}), kRed));

  sr->SetEnabled(false);
  EXPECT_TRUE(Near(WorldPixel(*Frame(), {0, 0}), kWhite));
  sr->SetEnabled(true);
  sr->GetGameObject()->SetActive(false);
  EXPECT_TRUE(Near(WorldPixel(*Frame(), {0, 0}), kWhite));
  sr->GetGameObject()->SetActive(true);
  // The child's own flag stays on, yet it must vanish with its parent and return with it, without
  // being touched itself.
  parent->SetActive(false);
  EXPECT_TRUE(Near(WorldPixel(*Frame(), {0, 0}), kWhite));
  parent->SetActive(true);
  EXPECT_TRUE(Near(WorldPixel(*Frame(), {0, 0}), kRed));

  // A renderer whose sprite is gone stays enabled and is still visited by the frame, so its
  // drawing has to cope with the empty pointer.
  sr->sprite.reset();  // no sprite: nothing, and no crash
  EXPECT_TRUE(Near(WorldPixel(*Frame(), {0, 0}), kWhite));

  world.Destroy(parent);
  world.Step(0.01);
  EXPECT_TRUE(Near(WorldPixel(*Frame(), {0, 0}), kWhite));
}

TEST_F(RenderTest, ScreenPrimitivesUseScreenPixelsAndBlend) {
  auto* overlay = world.CreateObject("overlay")->AddComponent<Probe>();
  overlay->overlay = true;
  overlay->fill = Color{1, 0, 0, 0.5f};
  overlay->fillRect = {0, 0, 20, 10};
  // The matrix moves the 20 x 10 rectangle to pixels x 30 to 50 and y 40 to 50. It is in screen
  // space, so neither the camera's scale nor its upward y applies.
  overlay->fillMatrix = Affine2D::TRS({30, 40, 0}, 0, {1, 1, 1});
  // A world sprite on the top layer under the whole screen still goes under the overlay.
  auto* below = Place(Solid(Color::FromBytes(0, 0, 255), 2208, 1242), {0, 0, 0});
  below->SetSortingLayerName("modal2");
  below->SetSortingOrder(1000);

  auto frame = Frame();
  // Half-transparent red over the blue sprite gives (128, 0, 128), which proves both the blending
  // and the order: were the sprite drawn later, even with its order of 1000 on modal2, this pixel
  // would be plain blue.
  EXPECT_TRUE(Near(At(*frame, 35, 45), {128, 0, 128}, 4));
  EXPECT_TRUE(Near(At(*frame, 55, 45), kBlue));
  EXPECT_TRUE(Near(At(*frame, 35, 55), kBlue));

  // Rotated by 90 degrees about its origin, the 20 x 10 quad covers x 20..30, y 40..60.
  overlay->fill = Color{1, 0, 0, 1};
  overlay->fillMatrix = Affine2D::TRS({30, 40, 0}, 90, {1, 1, 1});
  frame = Frame();
  // Screen y points down, so a positive angle turns clockwise to the eye: the 20-pixel side now
  // runs downwards and the 10-pixel side to the left. Pixel (25, 55) is newly covered, and (35,
  // 45), covered before, is blue again.
  EXPECT_TRUE(Near(At(*frame, 25, 55), kRed));
  EXPECT_TRUE(Near(At(*frame, 35, 45), kBlue));
}

TEST_F(RenderTest, DrawGeometryDrawsUntexturedTriangles) {
  class Triangle : public engine::Renderable {
   public:
    void Draw(const engine::RenderContext& context) override {
      SDL_Color c{0, 255, 0, 255};
      std::vector<SDL_Vertex> v = {{{10, 10}, c, {0, 0}},
                                   {{60, 10}, c, {0, 0}},
                                   {{10, 60}, c, {0, 0}},
                                   {{0, 0}, c, {0, 0}}};  // an incomplete triangle is ignored
      context.DrawGeometry(nullptr, v);
    }
  };
  world.CreateObject("tri")->AddComponent<Triangle>();
  auto frame = Frame();
  // The slanted edge runs along x + y = 70. Pixel (20, 20) is on the inner side; (55, 55) lies
  // within the triangle's bounding box but beyond that edge, so filling the box would be noticed.
  EXPECT_TRUE(Near(At(*frame, 20, 20), kGreen));
  EXPECT_TRUE(Near(At(*frame, 55, 55), kWhite));
}

namespace {
// Draws whatever it is given, in screen pixels.
class Painter : public engine::Renderable {
 public:
  void Draw(const engine::RenderContext& context) override {
    if (paint) paint(context);
  }
  // The tests' functions capture locals by reference, so a frame may be drawn only while those
  // locals are alive.
  std::function<void(const engine::RenderContext&)> paint;
};
}  // namespace

TEST_F(RenderTest, TrianglesSharingAnEdgeCoverEachPixelOnce) {
  // Half-transparent quads split along diagonals through pixel centres, as particles are:
  // in the particles' order (drawn as one quad) and with the second triangle started
  // elsewhere (drawn as two triangles).
  bool particleOrder = true;
  auto* painter = world.CreateObject("painter")->AddComponent<Painter>();
  painter->paint = [&particleOrder](const engine::RenderContext& context) {
    // Black at alpha 128 makes the coverage readable: a pixel of the white background covered once
    // becomes 127, one covered twice about 63, and one that neither triangle takes stays 255.
    SDL_Color c{0, 0, 0, 128};
    // Both orders describe the same two triangles with the same winding. The first lists them as
    // (a, b, c) (a, c, d); the second starts the other triangle at tr, so it no longer has that
    // pattern and takes the path for single triangles.
    auto quad = [&](float x0, float y0, float x1, float y1) {
      SDL_Vertex bl{{x0, y1}, c, {0, 1}}, br{{x1, y1}, c, {1, 1}}, tr{{x1, y0}, c, {1, 0}}, tl{{x0, y0}, c, {0, 0}};
      if (!particleOrder) return std::vector<SDL_Vertex>{bl, br, tr, tr, tl, bl};
      return std::vector<SDL_Vertex>{bl, br, tr, bl, tr, tl};
    };
    auto a = quad(10, 10, 50, 50);  // a diagonal exactly through pixel corners and centres
    auto b = quad(60.3f, 12.7f, 101.9f, 55.1f);
    a.insert(a.end(), b.begin(), b.end());
    context.DrawGeometry(nullptr, a);
  };
  for (bool order : {true, false}) {
    SCOPED_TRACE(order ? "particle order" : "two triangles");
    particleOrder = order;
    // The painter's lambda reads particleOrder through a reference, a change the renderer cannot
    // see. Without this call the second pass could be checked against the first pass's frame.
    renderer.Invalidate();
    auto frame = Frame();
    // The boxes hold the pixels to check, with the end excluded. For the second quad these are the
    // pixels lying wholly inside 60.3 to 101.9 and 12.7 to 55.1, that is columns 61 to 100 and
    // rows 13 to 54, so rounding at its outer edges plays no part.
    for (auto [x0, y0, x1, y1] : {std::array<int, 4>{10, 10, 50, 50}, std::array<int, 4>{61, 13, 101, 55}})
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) ASSERT_TRUE(Near(At(*frame, x, y), {127, 127, 127}, 2)) << x << "," << y;
    // Whole-number edges are half open: the quad from 10 to 50 covers columns 10 to 49, leaving
    // column 9 and column 50 white. The same holds for row 50.
    EXPECT_TRUE(Near(At(*frame, 9, 30), kWhite));
    EXPECT_TRUE(Near(At(*frame, 50, 30), kWhite));
    EXPECT_TRUE(Near(At(*frame, 30, 50), kWhite));
  }
}

TEST_F(RenderTest, ParticleQuadsCoverWhatTheirTwoTrianglesCover) {
  // A textured quad given as particles give it, (a, b, c) (a, c, d), is drawn as one
  // polygon; the same triangles in another order are drawn one by one. Both must touch the
  // same pixels, and differ by no more than the rounding of the texture steps.
  auto picture = Picture::Create(16, 16, Color::Clear());
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* px = picture->Pixels() + y * picture->Pitch() + x * 4;
      // Colour and alpha vary from texel to texel, so a misplaced texture step shows. Alpha goes
      // from 255 down to 135 and blue never exceeds 225, so a covered pixel cannot come out as
      // pure white; the comparison below uses white to mean untouched.
      px[0] = uint8_t(x * 16), px[1] = uint8_t(y * 16), px[2] = uint8_t((x * y) % 256), px[3] = uint8_t(255 - x * 8);
    }
  auto texture = renderer.CreateTexture(*picture);
  struct Case {
    const char* name;
    float cx, cy, half, degrees;
    SDL_Color color;
    // With 0 the corners' coordinates form a parallelogram and one linear step across the quad
    // fits them all. Moving the last corner to u = 0.4 breaks this, and the two triangles then
    // need different steps although they still share an edge.
    float skewU = 0;  // moves the last corner's texture coordinate: no longer affine
  };
  const Case cases[] = {
      {"on whole pixels", 40, 40, 12, 0, {255, 255, 255, 255}},
      {"between pixels", 80.37f, 41.61f, 9.3f, 0, {255, 255, 255, 255}},
      {"turned", 120.2f, 60.9f, 20, 30, {255, 255, 255, 255}},
      {"turned far", 60.5f, 90.25f, 15, 137, {255, 128, 0, 200}},
      {"tiny", 170.6f, 30.3f, 1.4f, 10, {255, 255, 255, 255}},
      {"faded", 180, 90, 25, 45, {40, 80, 255, 90}},
      {"half off screen", 215, 5, 14, 20, {255, 255, 255, 255}},
      {"texture not affine", 30, 95, 18, 15, {255, 255, 255, 255}, 0.4f},
  };
  bool particleOrder = true;
  auto* painter = world.CreateObject("painter")->AddComponent<Painter>();
  painter->paint = [&](const engine::RenderContext& context) {
    std::vector<SDL_Vertex> v;
    for (const Case& c : cases) {
      // (ux, uy) is half a side, turned by the angle; the corners are the centre plus or minus it
      // and its perpendicular. For the first case, centre 40, 40 and half 12 unturned, bl is (28,
      // 28) and tr is (52, 52).
      float r = c.degrees * 3.14159265f / 180, ux = std::cos(r) * c.half, uy = std::sin(r) * c.half;
      SDL_Vertex bl{{c.cx - ux + uy, c.cy - uy - ux}, c.color, {0, 1}},
          br{{c.cx + ux + uy, c.cy + uy - ux}, c.color, {1, 1}};
      SDL_Vertex tr{{c.cx + ux - uy, c.cy + uy + ux}, c.color, {1, 0}},
          tl{{c.cx - ux - uy, c.cy - uy + ux}, c.color, {c.skewU, 0}};
      if (particleOrder)
        v.insert(v.end(), {bl, br, tr, bl, tr, tl});
      else
        v.insert(v.end(), {bl, br, tr, tr, tl, bl});
    }
    context.DrawGeometry(texture.get(), v);
  };
  auto draw = [&](bool order) {
    particleOrder = order;
    renderer.Invalidate();
    return Frame();
  };
  auto quads = draw(true), triangles = draw(false);
  int drawn = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Rgb q = At(*quads, x, y), t = At(*triangles, x, y);
      // Coverage has to match exactly, pixel for pixel, while the colours may differ by one step,
      // since the two ways add up the texture coordinates in a different order.
      ASSERT_EQ(q == kWhite, t == kWhite) << x << "," << y;
      ASSERT_TRUE(Near(q, t, 1)) << x << "," << y;
      drawn += q != kWhite;
    }
  // Two blank frames would match perfectly, so a minimum of touched pixels is required as well.
  EXPECT_GT(drawn, 2000);
}

TEST_F(RenderTest, GeometryTakesTexturesAndVertexColors) {
  auto texture = renderer.CreateTexture(*Picture::Create(4, 4, Color::FromBytes(0, 0, 255)));
  // A second texture, over the first: drawn in order.
  auto over = renderer.CreateTexture(*Picture::Create(4, 4, Color::FromBytes(0, 255, 0)));
  auto* painter = world.CreateObject("painter")->AddComponent<Painter>();
  painter->paint = [&](const engine::RenderContext& context) {
    SDL_Color white{255, 255, 255, 255};
    std::vector<SDL_Vertex> tri = {{{10, 10}, white, {0, 0}}, {{60, 10}, white, {1, 0}}, {{10, 60}, white, {0, 1}}};
    context.DrawGeometry(texture.get(), tri);
    std::vector<SDL_Vertex> small = {{{20, 20}, white, {0, 0}}, {{30, 20}, white, {1, 0}}, {{20, 30}, white, {0, 1}}};
    context.DrawGeometry(over.get(), small);
    // Red on the left fading to blue on the right.
    SDL_Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // Two triangles form the rectangle from (100, 10) to (200, 60), with red on both left corners
    // and blue on both right ones, so the colour depends on x alone. At the centre of pixel 101
    // the fade is 1.5 percent along, which leaves red near 251; the wider tolerance at both ends
    // allows for that.
    std::vector<SDL_Vertex> fade = {{{100, 10}, red, {0, 0}},  {{200, 10}, blue, {0, 0}}, {{100, 60}, red, {0, 0}},
                                    {{200, 10}, blue, {0, 0}}, {{200, 60}, blue, {0, 0}}, {{100, 60}, red, {0, 0}}};
    context.DrawGeometry(nullptr, fade);
  };
  auto frame = Frame();
  EXPECT_TRUE(Near(At(*frame, 40, 15), kBlue));
  // The green triangle lies wholly within the blue one and was submitted second. Grouping the
  // draws by texture in another order would leave blue here.
  EXPECT_TRUE(Near(At(*frame, 22, 22), kGreen));
  EXPECT_TRUE(Near(At(*frame, 80, 15), kWhite));
  EXPECT_TRUE(Near(At(*frame, 101, 30), kRed, 8));
  EXPECT_TRUE(Near(At(*frame, 150, 30), {128, 0, 128}, 4));
  EXPECT_TRUE(Near(At(*frame, 198, 30), kBlue, 8));
}

TEST_F(RenderTest, ClipRectLimitsWhatIsDrawn) {
  auto sprite = Solid(Color::FromBytes(255, 0, 0), 2208, 1242);
  auto* painter = world.CreateObject("painter")->AddComponent<Painter>();
  painter->paint = [&](const engine::RenderContext& context) {
    // The context arrives as const, so the clip is set on a copy; what other renderables are given
    // keeps its own.
    RenderContext clipped = context;
    clipped.clip = {20, 30, 40, 10};
    clipped.DrawSprite(*sprite, Affine2D{}, Color::White());
    clipped.FillQuadScreen({0, 0, 300, 300}, Affine2D{}, Color::FromBytes(0, 0, 255));
  };
  auto frame = Frame();
  // The clip holds columns 20 to 59 and rows 30 to 39. The sprite and the quad would each fill the
  // whole screen, so the white pixels just outside show that both obeyed the clip: red there would
  // blame the sprite, blue the quad.
  EXPECT_TRUE(Near(At(*frame, 20, 30), kBlue));
  EXPECT_TRUE(Near(At(*frame, 59, 39), kBlue));
  EXPECT_TRUE(Near(At(*frame, 19, 35), kWhite));
  EXPECT_TRUE(Near(At(*frame, 60, 35), kWhite));
  EXPECT_TRUE(Near(At(*frame, 40, 29), kWhite));
  EXPECT_TRUE(Near(At(*frame, 40, 40), kWhite));
}

// ---- Renderer ----------------------------------------------------------------------------

TEST_F(RenderTest, AttachedRendererDrawsOncePerStepAndDetachesWhenGone) {
  std::vector<int> log;
  auto* probe = world.CreateObject("probe")->AddComponent<Probe>();
  probe->log = &log;
  {
    // The newest renderer becomes the current one, and Current returns to the fixture's when this
    // one is gone. The fixture's renderer is not attached here, so the three logged draws come
    // from `second`, one for each step.
    Renderer second({.headless = true, .width = 16, .height = 16});
    EXPECT_EQ(Renderer::Current(), &second);
    second.Attach(world);
    Frames(3);
    EXPECT_EQ(log.size(), 3u);
  }
  EXPECT_EQ(Renderer::Current(), &renderer);
  Frames(2);
  EXPECT_EQ(log.size(), 3u);

  // Attached to a world that is not current when the renderer goes.
  {
    engine::World nested;
    Renderer third({.headless = true, .width = 16, .height = 16});
    // `nested` is now the current world, but this renderer is attached to the outer one. On
    // leaving the block it has to detach from the world it was given and not from the current one,
    // or the next step would still draw the probe.
    third.Attach(world);
    EXPECT_EQ(engine::World::Current(), &nested);
  }
  Frames(1);
  EXPECT_EQ(log.size(), 3u);
}

TEST(RenderWithoutWorld, RendersWithoutAnyWorld) {
  Renderer renderer({.headless = true, .width = 8, .height = 6});
  ASSERT_TRUE(renderer.Ok());
  EXPECT_TRUE(renderer.Headless());
  EXPECT_EQ(renderer.Window(), nullptr);
  EXPECT_EQ(renderer.BackendName(), "software");
  renderer.RenderFrame();
  auto frame = renderer.ReadPixels();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->Width(), 8);
  // There is no world and hence no camera to supply a background, so the frame is cleared to
  // black.
  EXPECT_TRUE(Near(At(*frame, 3, 3), {0, 0, 0}));
}

TEST_F(RenderTest, TexturesOutlivingTheirRendererBecomeEmpty) {
  // Our rasteriser's CPU copies, and SDL textures, which SDL frees with their renderer.
  for (const char* kind : {"software", "gpu"}) {
    SCOPED_TRACE(kind);
    // Declared outside the block so that the sprites, and through them the textures, outlast the
    // renderer that made them. The handles stay valid to use but have to report themselves as
    // empty.
    std::shared_ptr<Sprite> kept, streamed;
    {
      Renderer other({.headless = true, .width = 16, .height = 16, .renderer = kind});
      kept = Sprite::FromTexture(other.CreateTexture(*Picture::Create(4, 4, Color::FromBytes(255, 0, 0))));
      streamed = Sprite::FromTexture(other.CreateStreamingTexture(4, 4));
      ASSERT_FALSE(kept->texture->Empty());
      ASSERT_FALSE(streamed->texture->Empty());
    }
    EXPECT_TRUE(kept->texture->Empty());
    EXPECT_TRUE(streamed->texture->Empty());
    EXPECT_EQ(kept->texture->Sdl(), nullptr);
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    kept->texture->Update(pixels.data(), 16);  // ignored
    auto* sr = Place(kept, {0, 0, 0});
    EXPECT_TRUE(Near(WorldPixel(*Frame(), {0, 0}), kWhite));  // drawn by no one
    world.Destroy(sr->GetGameObject());
    world.Step(0.01);
  }
}

TEST_F(RenderTest, StreamingTextureTakesUpdates) {
  auto texture = renderer.CreateStreamingTexture(4, 2);
  ASSERT_TRUE(texture);
  std::vector<uint8_t> rgba(4 * 2 * 4);
  // Four bytes a pixel in the order red, green, blue, alpha: offsets 2 and 3 make opaque blue. The
  // rows are 4 x 4 = 16 bytes, which is the pitch passed to Update.
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i + 2] = rgba[i + 3] = 255;  // blue
  texture->Update(rgba.data(), 16);
  auto sprite = Sprite::FromTexture(texture, {0.5f, 0.5f}, 0.01f);  // 400 x 200 units
  Place(sprite, {0, 0, 0});
  EXPECT_TRUE(Near(WorldPixel(*Frame(), {150, 0}), kBlue));

  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 255, rgba[i + 2] = 0;  // red
  SDL_Rect leftHalf{0, 0, 2, 2};
  // The pitch describes the source buffer and stays 16 although the rectangle is two pixels wide.
  // Only texels 0 and 1 of each row change; the other half has to keep the blue of the first
  // update although the buffer is now red throughout.
  texture->Update(rgba.data(), 16, &leftHalf);
  auto frame = Frame();
  EXPECT_TRUE(Near(WorldPixel(*frame, {-150, 0}), kRed));
  EXPECT_TRUE(Near(WorldPixel(*frame, {150, 0}), kBlue));
}

TEST_F(RenderTest, UpdatedTexturesDrawTurnedAsNewOnesWould) {
  // A turned, enlarged sprite samples its texture's edges: after updates of a corner, an
  // edge and the middle it draws exactly as a texture made from the final picture.
  auto picture = Picture::Create(8, 6, Color::Clear());
  std::mt19937 rng(5);
  // Puts the same random bytes into the reference picture and into the returned buffer, so that
  // the texture can be updated with just what the picture received. The buffer is packed without
  // gaps while the picture has its own pitch, hence the copy row by row.
  auto fill = [&](SDL_Rect area) {
    std::vector<uint8_t> rgba(size_t(area.w) * area.h * 4);
    for (uint8_t& b : rgba) b = uint8_t(rng());
    for (int y = 0; y < area.h; ++y)
      std::memcpy(picture->Pixels() + (area.y + y) * picture->Pitch() + area.x * 4, rgba.data() + y * area.w * 4,
                  size_t(area.w) * 4);
    return rgba;
  };
  auto updated = renderer.CreateTexture(*picture);
  // The whole picture first, then the top-left corner, part of the right-hand column and a block
  // in the middle. The first three touch the border, which is where a turned sprite samples the
  // texture's outermost texels.
  for (SDL_Rect area : {SDL_Rect{0, 0, 8, 6}, SDL_Rect{0, 0, 3, 2}, SDL_Rect{7, 1, 1, 5}, SDL_Rect{3, 2, 2, 2}}) {
    auto rgba = fill(area);
    updated->Update(rgba.data(), area.w * 4, &area);
  }
  auto fresh = renderer.CreateTexture(*picture);
  auto* sr = Place(Sprite::FromTexture(updated, {0.5f, 0.5f}, 0.02f), {150, -80, 0});
  sr->GetTransform()->SetLocalRotation(33);
  auto once = Frame();
  sr->sprite = Sprite::FromTexture(fresh, {0.5f, 0.5f}, 0.02f);
  // Forces a new drawing, so that `again` cannot be the first frame handed out once more, which
  // would match whatever the second texture held.
  renderer.Invalidate();
  auto again = Frame();
  int differ = 0, drawn = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      differ += At(*once, x, y) != At(*again, x, y);
      drawn += At(*once, x, y) != kWhite;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(drawn, 1000);
}

TEST_F(RenderTest, SpriteRectSelectsPartOfTheTexture) {
  auto picture = Picture::Create(40, 20, Color::FromBytes(0, 0, 255));
  SDL_Rect left{0, 0, 20, 20};
  SDL_FillRect(picture->Surface(), &left, SDL_MapRGBA(picture->Surface()->format, 255, 0, 0, 255));
  auto sprite = Sprite::FromTexture(renderer.CreateTexture(*picture), {0.5f, 0.5f}, 0.05f);
  EXPECT_EQ(sprite->rect, (Rect{0, 0, 40, 20}));
  // The rectangle is in texture pixels. The sprite's size follows it: 20 pixels at 0.05 per unit
  // make 400 units, so the sprite ends at x 200 and the point at 250 is background.
  sprite->rect = {20, 0, 20, 20};  // the blue half only
  Place(sprite, {0, 0, 0});
  auto frame = Frame();
  EXPECT_TRUE(Near(WorldPixel(*frame, {-150, 0}), kBlue));
  EXPECT_TRUE(Near(WorldPixel(*frame, {150, 0}), kBlue));
  EXPECT_TRUE(Near(WorldPixel(*frame, {250, 0}), kWhite));
  // Filtering at the edge next to the red half takes no red in.
  for (int x = 0; x < kW; ++x) {
    Rgb px = At(*frame, x, kH / 2);
    // With tolerance 0 a pixel must be pure white or pure blue. A single texel of the neighbouring
    // red half mixed in by the filter would turn the first blue column purple.
    EXPECT_TRUE(Near(px, kWhite, 0) || Near(px, kBlue, 0)) << "column " << x;
  }
}

TEST_F(RenderTest, ScaledTexturesBlendSymmetricallyAboutTexelEdges) {
  // 8 texels, red | blue, ten pixels each on screen, centred on the seam at x = 110.
  auto picture = Picture::Create(8, 8, Color::FromBytes(0, 0, 255));
  SDL_Rect left{0, 0, 4, 8};
  SDL_FillRect(picture->Surface(), &left, SDL_MapRGBA(picture->Surface()->format, 255, 0, 0, 255));
  // The scale is chosen so that 8 texels take 80 pixels: the sprite covers columns 70 to 149, and
  // the seam after the fourth texel falls exactly between columns 109 and 110.
  Place(Sprite::FromTexture(renderer.CreateTexture(*picture), {0.5f, 0.5f}, 8 * kPpu / 80), {0, 0, 0});
  auto frame = Frame();
  int y = kH / 2;
  EXPECT_TRUE(Near(At(*frame, 75, y), kRed));
  EXPECT_TRUE(Near(At(*frame, 144, y), kBlue));
  for (int k = 0; k < 8; ++k) {
    // Columns 109 - k and 110 + k are equally far from the seam, so the red of one must equal the
    // blue of the other. Sampling off by half a pixel would tilt the pair.
    Rgb l = At(*frame, 109 - k, y), r = At(*frame, 110 + k, y);
    EXPECT_NEAR(l[0], r[2], 3) << k;
    EXPECT_NEAR(l[2], r[0], 3) << k;
  }
  Rgb nearSeam = At(*frame, 108, y);  // 1.5 px from the seam: a mix, mostly red
  // Linear filtering spreads the change over one texel, here ten pixels. At 1.5 pixels from the
  // seam the red share is 0.5 + 1.5/10 = 0.65, about 166. Nearest sampling would give 255 and fail
  // the upper limit.
  EXPECT_GT(nearSeam[0], 140);
  EXPECT_LT(nearSeam[0], 200);
}

TEST_F(RenderTest, SoftwareTargetsHoldEachTextureOnlyAsTheEngineCopy) {
  // Drawn from the engine's premultiplied copy: an SDL texture beside it would double the memory.
  auto streaming = renderer.CreateStreamingTexture(4, 4);
  ASSERT_TRUE(streaming);
  std::vector<uint8_t> green(4 * 4 * 4, 0);
  for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
  streaming->Update(green.data(), 16);
  struct Case {
    const char* name;
    std::shared_ptr<engine::Texture> texture;
    Rgb want;
  } cases[] = {
      {"picture", renderer.CreateTexture(*Picture::Create(4, 4, Color::FromBytes(255, 0, 0))), kRed},
      {"streaming", streaming, kGreen},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.texture);
    // No SDL texture stands behind it, yet it is not empty: the engine's own pixels are what gets
    // drawn. Both ways of creating a texture have to hold to this.
    EXPECT_EQ(c.texture->Sdl(), nullptr);
    EXPECT_FALSE(c.texture->Empty());
    auto* sr = Place(Sprite::FromTexture(c.texture, {0.5f, 0.5f}, 0.01f), {0, 0, 0});
    EXPECT_TRUE(Near(WorldPixel(*Frame(), {0, 0}), c.want));
    world.Destroy(sr->GetGameObject());
    world.Step(0.01);
  }
}

TEST_F(RenderTest, KeptPicturesThatReadAsPremultipliedShareTheirPixelsUntilUpdated) {
  // Premultiplying leaves black as it is at any alpha and any colour as it is at full alpha, so
  // those pictures can be used directly. Red at half alpha would change from 255 to about 128, so
  // it needs a converted copy.
  struct Case {
    const char* name;
    Color color;
    bool shared;  // the texture shows later changes to the picture
  } cases[] = {
      {"black outline, half clear", Color{0, 0, 0, 0.5f}, true},
      {"solid", Color::FromBytes(255, 0, 0), true},
      {"colored, half clear", Color{1, 0, 0, 0.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto picture = Picture::Create(4, 4, c.color);
    auto copied = renderer.CreateTexture(*picture);
    // Passing a shared pointer lets the texture keep the picture alive and read from it; the call
    // above, given only a reference, serves as the plain copy to compare with.
    auto texture = renderer.CreateTexture(std::shared_ptr<const Picture>(picture));
    ASSERT_TRUE(texture && copied);
    auto* a = Place(Sprite::FromTexture(copied, {0.5f, 0.5f}, 0.01f), {-600, 0, 0});
    auto* b = Place(Sprite::FromTexture(texture, {0.5f, 0.5f}, 0.01f), {600, 0, 0});
    auto frame = Frame();
    EXPECT_TRUE(Near(WorldPixel(*frame, {600, 0}), WorldPixel(*frame, {-600, 0}), 0));

    SDL_FillRect(picture->Surface(), nullptr, SDL_MapRGBA(picture->Surface()->format, 0, 0, 255, 255));
    renderer.Invalidate();  // a change behind the texture's back: nothing tells the renderer
    // The picture was painted over after the texture was made. Blue shows through only where the
    // pixels are shared; the converted copy goes on showing its old colour.
    EXPECT_EQ(Near(WorldPixel(*Frame(), {600, 0}), kBlue), c.shared);
    // An update writes to a copy of the texture's own, never to the picture.
    std::vector<uint8_t> green(4 * 4 * 4, 0);
    for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    texture->Update(green.data(), 16);
    EXPECT_TRUE(Near(WorldPixel(*Frame(), {600, 0}), kGreen));
    // After the update the texture is green while the picture keeps its blue: a texture that
    // shares pixels has to part from them before its first write, as others may hold the same
    // picture.
    EXPECT_TRUE(Near(At(*picture, 0, 0), kBlue));
    world.Destroy(a->GetGameObject());
    world.Destroy(b->GetGameObject());
    world.Step(0.01);
  }
}

TEST_F(RenderTest, AdoptedPicturesDrawLikeCopiedOnesAndHeldOnesAreLeftAlone) {
  // Colored see-through pixels, drawn scaled so that neighbours blend: a wrong premultiply shows.
  auto Gradient = [] {
    auto p = Picture::Create(8, 8, Color::Clear());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        uint8_t* px = p->Pixels() + size_t(y) * p->Pitch() + x * 4;
        // Alpha runs from 0 to 252 over the 64 pixels and the colours change along both axes, so
        // each pixel would be altered differently by a missing or doubled premultiply.
        px[0] = uint8_t(x * 32), px[1] = uint8_t(200 - y * 20), px[2] = 90, px[3] = uint8_t((x + y * 8) * 4);
      }
    return p;
  };
  for (bool heldElsewhere : {false, true}) {
    SCOPED_TRACE(heldElsewhere ? "held elsewhere" : "sole owner");
    auto copied = renderer.CreateTexture(*Gradient());
    auto picture = Gradient();
    // The second owner decides the case. A picture handed over by its sole owner may be converted
    // in place, while one that somebody else still holds must keep its bytes.
    std::shared_ptr<Picture> other = heldElsewhere ? picture : nullptr;
    auto adopted = renderer.AdoptTexture(std::move(picture));
    ASSERT_TRUE(copied && adopted);
    const float d = 50 / kPpu;  // whole screen pixels apart: both sample at the same phase
    auto* a = Place(Sprite::FromTexture(copied, {0.5f, 0.5f}, 0.03f), {-d, 0, 0});
    auto* b = Place(Sprite::FromTexture(adopted, {0.5f, 0.5f}, 0.03f), {d, 0, 0});
    auto frame = Frame();
    // The sprites measure 8 / 0.03, about 267 units, so offsets up to 120 stay inside them. Each
    // point is compared with its twin a whole number of pixels away, which is why an exact match
    // can be asked for.
    for (int y = -120; y <= 120; y += 15)
      for (int x = -120; x <= 120; x += 15)
        EXPECT_TRUE(Near(WorldPixel(*frame, {d + x, float(y)}), WorldPixel(*frame, {-d + x, float(y)}), 0))
            << x << "," << y;
    if (other) {
      // Taking rows of 8 x 4 bytes, this is the red of pixel 3 in row 1: 96, with an alpha of 44.
      // Premultiplied in place it would have dropped to about 17.
      EXPECT_EQ(other->Pixels()[8 * 4 + 3 * 4 + 0], Gradient()->Pixels()[8 * 4 + 3 * 4 + 0]);
    }
    world.Destroy(a->GetGameObject());
    world.Destroy(b->GetGameObject());
    world.Step(0.01);
  }
}

TEST_F(RenderTest, LoadSpriteCachesTexturesByPathAndSizeUntilUnused) {
  TempDir tmp;
  fs::create_directories(tmp.path / "pictures");
  auto dot = Picture::Create(8, 4, Color::FromBytes(255, 0, 0));
  ASSERT_EQ(IMG_SavePNG(dot->Surface(), (tmp.path / "pictures" / "dot.png").c_str()), 0);
  engine::Platform::SetAssetsDir(tmp.path.string());
  // Assets folder and loaded resources are shared by the whole process. They are cleared here and
  // again at the end, so that neither an earlier test's pictures nor this soon deleted folder
  // affect other tests.
  engine::Resources::Clear();

  auto a = renderer.LoadSprite("pictures/dot");
  auto b = renderer.LoadSprite("pictures/dot", 0, 0, {0, 0});
  ASSERT_TRUE(a && b);
  // The pivot belongs to the sprite and not to the cache key: two sprites of the same path and
  // size differ in pivot and still share one texture. Asking for 16 x 8 adds a second entry.
  EXPECT_EQ(a->texture, b->texture);
  EXPECT_EQ(a->rect, (Rect{0, 0, 8, 4}));
  EXPECT_EQ(b->pivot, (Vec2{0, 0}));
  auto sized = renderer.LoadSprite("pictures/dot", 16, 8);
  ASSERT_TRUE(sized);
  EXPECT_NE(sized->texture, a->texture);
  EXPECT_EQ(renderer.CachedTextureCount(), 2u);

  {
    testsupport::LogWatch watch;
    EXPECT_EQ(renderer.LoadSprite("pictures/none"), nullptr);
    EXPECT_EQ(renderer.LoadSprite("../outside"), nullptr);
    // Each failed load returns null and is logged once under the name asked for. The second name
    // would climb out of the assets folder and is refused.
    EXPECT_EQ(watch.Count("pictures/none"), 1);
    EXPECT_EQ(watch.Count("../outside"), 1);
  }

  sized.reset();
  // `sized` held the last reference to its texture, so that entry goes. The other stays because
  // `a` and `b` still use it, and loading the path again finds the same texture.
  renderer.UnloadUnused();
  EXPECT_EQ(renderer.CachedTextureCount(), 1u);
  auto again = renderer.LoadSprite("pictures/dot");
  EXPECT_EQ(again->texture, a->texture);
  a.reset();
  b.reset();
  again.reset();
  renderer.UnloadUnused();
  EXPECT_EQ(renderer.CachedTextureCount(), 0u);

  engine::Resources::Clear();
  engine::Platform::SetAssetsDir("");
}

TEST_F(RenderTest, LeavingASceneReleasesItsPicturesAndKeepsThoseTheNextShares) {
  TempDir tmp;
  fs::create_directories(tmp.path / "pictures");
  for (const char* name : {"shared", "own"}) {
    auto dot = Picture::Create(8, 4, Color::FromBytes(255, 0, 0));
    ASSERT_EQ(IMG_SavePNG(dot->Surface(), (tmp.path / "pictures" / (std::string(name) + ".png")).c_str()), 0);
  }
  engine::Platform::SetAssetsDir(tmp.path.string());
  engine::Resources::Clear();
  // UnloadUnused is never called in this test: with the renderer attached, changing the scene
  // alone has to bring the cache down.
  renderer.Attach(world);
  auto show = [this](const std::string& picture) { Place(renderer.LoadSprite("pictures/" + picture), {0, 0, 0}); };
  world.RegisterScene("First", [&] {
    show("shared");
    show("own");
  });
  world.RegisterScene("Second", [&] { show("shared"); });
  world.RegisterScene("Empty", [] {});

  world.LoadScene("First");
  // Weak pointers let the test watch the textures without keeping them alive. The sprite returned
  // by LoadSprite is a temporary and is gone at the end of the statement.
  std::weak_ptr<engine::Texture> shared = renderer.LoadSprite("pictures/shared")->texture;
  std::weak_ptr<engine::Texture> own = renderer.LoadSprite("pictures/own")->texture;
  {
    // Read, uploaded and let go: no decoded copy stays behind in the resources.
    auto blue = Picture::Create(8, 4, Color::FromBytes(0, 0, 255));
    // The file is overwritten with a blue picture. If loading the sprite had left its decoded
    // picture in the resources, reading the path again would give the old red.
    ASSERT_EQ(IMG_SavePNG(blue->Surface(), (tmp.path / "pictures" / "own.png").c_str()), 0);
    auto reread = engine::Resources::LoadPicture("pictures/own");
    ASSERT_TRUE(reread);
    EXPECT_TRUE(Near(At(*reread, 0, 0), kBlue));
    engine::Resources::Clear();
  }
  world.LoadScene("Second");
  EXPECT_TRUE(own.expired());
  EXPECT_FALSE(shared.expired());
  EXPECT_EQ(renderer.CachedTextureCount(), 1u);
  world.LoadScene("Empty");
  EXPECT_TRUE(shared.expired());
  EXPECT_EQ(renderer.CachedTextureCount(), 0u);

  renderer.Detach();
  engine::Resources::Clear();
  engine::Platform::SetAssetsDir("");
}

// What a scene's objects do at their start (hide a button, close a curtain) is already in its
// first drawn frame, however the scene was asked for: no frame shows the scene as built.
class HideAtStart : public engine::Behaviour {
 protected:
  void Start() override { GetGameObject()->SetActive(false); }
};
class LoadWhenAsked : public engine::Behaviour {
 public:
  // `from` picks the point of the frame at which the scene is asked for, and `asked` is a one-shot
  // request: the test sets it and the component clears it once it has acted.
  enum class From { Update, Sequence, LateUpdate } from = From::Update;
  bool asked = false;

 protected:
  void Update() override {
    if (asked && from == From::Update) engine::SceneManager::LoadScene("Board");
    if (asked && from == From::Sequence) StartCoroutine(Load());
    // Clears the request unless LateUpdate is still to serve it later in the same frame. This
    // writes to the component after LoadScene was called, so the object has to outlive that call.
    asked = asked && from == From::LateUpdate;
  }
  void LateUpdate() override {
    if (asked) engine::SceneManager::LoadScene("Board");
    asked = false;
  }
  // Static, so the coroutine holds no pointer to the component. It waits one frame and then asks
  // for the scene, at a point outside both update methods.
  static engine::Task Load() {
    co_await engine::NextFrame();
    engine::SceneManager::LoadScene("Board");
  }
};

TEST_F(RenderTest, ANewSceneIsFirstDrawnOnceItsObjectsHaveStarted) {
  renderer.Attach(world);
  auto cover = [this](Color color, const char* name) {
    // 2400 x 1400 units is more than the 2208 x 1244 the screen shows, so a cover hides the
    // background completely and the pixel at the centre tells which state was drawn.
    SpriteRenderer* sr = Place(Solid(color, 2400, 1400), {0, 0, 0});
    sr->GetGameObject()->SetName(name);
    return sr->GetGameObject();
  };
  LoadWhenAsked* loader = nullptr;
  world.RegisterScene("Menu", [&] {
    world.CreateObject("Main Camera")->AddComponent<Camera>()->backgroundColor = Color::White();
    // Loading the menu again builds a new object each time, so the pointer is renewed here and is
    // good only until the next scene replaces it.
    loader = cover(Color::FromBytes(0, 255, 0), "MenuPicture")->AddComponent<LoadWhenAsked>();
  });
  world.RegisterScene("Board", [&] {
    world.CreateObject("Main Camera")->AddComponent<Camera>()->backgroundColor = Color::White();
    // Red is the scene as built. HideAtStart switches the cover off in its Start, which uncovers
    // the white background, so red in a frame means it was drawn too early.
    cover(Color::FromBytes(255, 0, 0), "NextButton")->AddComponent<HideAtStart>();
  });
  enum class Ask { InUpdate, InSequence, InLateUpdate, BetweenFrames };
  for (Ask ask : {Ask::InUpdate, Ask::InSequence, Ask::InLateUpdate, Ask::BetweenFrames}) {
    SCOPED_TRACE(int(ask));
    world.LoadScene("Menu");
    Frames(1);
    ASSERT_TRUE(renderer.LastFrameDrawn());
    EXPECT_TRUE(Near(At(*renderer.ReadPixels(), kW / 2, kH / 2), kGreen));
    if (ask == Ask::BetweenFrames) {
      world.LoadScene("Board");
    } else {
      loader->from = ask == Ask::InUpdate     ? LoadWhenAsked::From::Update
                     : ask == Ask::InSequence ? LoadWhenAsked::From::Sequence
                                              : LoadWhenAsked::From::LateUpdate;
      loader->asked = true;
    }
    int boardFrames = 0;
    for (int frame = 0; frame < 5; ++frame) {
      Frames(1);
      // When nothing was drawn, ReadPixels would hand back an earlier picture, and counting that
      // would make one drawing look like several.
      if (!renderer.LastFrameDrawn()) continue;
      Rgb centre = At(*renderer.ReadPixels(), kW / 2, kH / 2);
      EXPECT_FALSE(Near(centre, kRed)) << "frame " << frame << " shows the board before its start";
      // Frames that still show the green menu count as nothing, which leaves room for the routes
      // that take a frame longer. Of the five frames exactly one may be a fresh white one, as an
      // unchanged scene is not drawn again.
      boardFrames += Near(centre, kWhite);
    }
    EXPECT_EQ(world.ActiveScene(), "Board");
    EXPECT_EQ(boardFrames, 1) << "the board is drawn once, and then only when it changes";
  }
}

TEST_F(RenderTest, ScreenshotDecodesToTheSamePixels) {
  Place(Solid(Color::FromBytes(255, 0, 0), 400, 400), {-300, 100, 0});
  auto* tinted = Place(Solid(Color::White(), 300, 500), {400, -100, 0});
  tinted->color = Color{0.2f, 0.6f, 0.9f, 0.7f};
  tinted->GetTransform()->SetLocalRotation(30);
  renderer.RenderFrame();
  auto frame = renderer.ReadPixels();
  ASSERT_TRUE(frame);

  TempDir tmp;
  std::string path = (tmp.path / "shot.png").string();
  ASSERT_TRUE(renderer.SaveScreenshot(path));
  auto decoded = Picture::LoadFile(path);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->Width(), kW);
  ASSERT_EQ(decoded->Height(), kH);
  // Rows are compared one at a time over their 220 x 4 bytes, because the two pictures may differ
  // in pitch and the padding means nothing. Alpha is part of the comparison.
  for (int y = 0; y < kH; ++y)
    ASSERT_EQ(0, std::memcmp(decoded->Pixels() + y * decoded->Pitch(), frame->Pixels() + y * frame->Pitch(), kW * 4))
        << "row " << y;

  testsupport::LogWatch watch;
  // The folder does not exist, so the file cannot be created. Saving has to return false and log
  // the path once.
  EXPECT_FALSE(renderer.SaveScreenshot((tmp.path / "missing" / "shot.png").string()));
  EXPECT_EQ(watch.Count("shot.png"), 1);
}

// The window (software fallback under the dummy video driver) shows what headless draws.
TEST_F(RenderTest, WindowShowsTheSamePixelsAsHeadless) {
  // Textures belong to one renderer, so the scene is built once for each.
  auto scene = [&](Renderer& r) {
    // The three shapes cover an opaque upright sprite, a turned one with a see-through tint, and a
    // turned one whose picture and tint are both see-through, so blending and edges are compared
    // as well as position.
    auto add = [&](Color color, int w, int h, Vec3 at, float degrees, Color tint) {
      auto* sr = Place(Sprite::FromTexture(r.CreateTexture(*Picture::Create(w, h, color))), at);
      sr->GetTransform()->SetLocalRotation(degrees);
      sr->color = tint;
    };
    add(Color::FromBytes(255, 0, 0), 400, 400, {-300, 100, 0}, 0, Color::White());
    add(Color::White(), 300, 500, {400, -100, 0}, 30, {0.2f, 0.6f, 0.9f, 0.7f});
    add(Color::FromBytes(10, 200, 30, 200), 700, 90, {0, -300, 0}, -12, {1, 1, 1, 0.8f});
  };
  scene(renderer);
  auto headless = Frame();
  // Walks a copy of the list, since removing objects can change the original during the loop. The
  // first set of sprites must be gone before the second is built, or both would be drawn in the
  // window.
  for (auto* r : std::vector<engine::Renderable*>(engine::Renderable::All())) world.Destroy(r->GetGameObject());
  world.Step(0.01);

  Renderer window({.headless = false, .width = kW, .height = kH, .title = "render test"});
  if (!window.Ok()) GTEST_SKIP() << "no window available";
  EXPECT_NE(window.Window(), nullptr);
  EXPECT_FALSE(window.Headless());
  ASSERT_EQ(window.Width(), kW);
  ASSERT_EQ(window.Height(), kH);
  scene(window);
  window.RenderFrame();
  auto shown = window.ReadPixels();
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->Width(), kW);
  int differing = 0;
  // Allows one step of difference per channel, for rounding, and counts the pixels beyond it, so a
  // failure tells how much of the frame is affected.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) differing += !Near(At(*shown, x, y), At(*headless, x, y), 1);
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(Near(At(*shown, 2, 2), kWhite));

  // A resized window gets a new surface; drawing follows it.
  SDL_SetWindowSize(window.Window(), 2 * kW, 2 * kH);
  // Lets SDL process the size change before the renderer is asked for its new width and height.
  SDL_PumpEvents();
  EXPECT_EQ(window.Width(), 2 * kW);
  EXPECT_EQ(window.Height(), 2 * kH);
  window.RenderFrame();
  shown = window.ReadPixels();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->Width(), 2 * kW);
  // At twice the size the scale is 440/2208 = 0.199, so the square's centre at (-300, 100) moves
  // to 220 - 59.8 and 124 - 19.9, about (160, 104), the very pixel read here.
  EXPECT_TRUE(Near(At(*shown, kW - 60, kH - 20), kRed));  // the red square near (-300, 100), now at twice the scale
  EXPECT_TRUE(Near(At(*shown, 2 * kW - 3, 2 * kH - 3), kWhite));
}

// ---- Camera ------------------------------------------------------------------------------

TEST(RenderCamera, ExpandMatchAndRoundTripAtCommonShapes) {
  engine::World world;
  auto* camera = world.CreateObject("Main Camera")->AddComponent<Camera>();
  camera->GetTransform()->SetPosition({120, -40, 0});
  struct Case {
    const char* name;
    int w, h;
    float ppu;
    bool widthMatches;
  };
  // The smaller of width/2208 and height/1242 wins, so the whole reference stays visible. For 2560
  // x 1080 these are 1.16 and 0.87: the height matches and the width shows 2560 / 0.87, about 2944
  // units. For 600 x 1000 the width matches and about 3680 units are visible in height.
  const std::vector<Case> cases = {
      {"16:9", 1920, 1080, 1920 / 2208.0f, true},  // exactly the reference shape: both match
      {"4:3", 1024, 768, 1024 / 2208.0f, true},     {"21:9", 2560, 1080, 1080 / 1242.0f, false},
      {"portrait", 600, 1000, 600 / 2208.0f, true}, {"reference", 2208, 1242, 1.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(camera->PixelsPerUnit(c.w, c.h), c.ppu, 1e-5);
    // This becomes the current renderer for one pass of the loop, and the camera takes its screen
    // size from there. The camera itself is the same in all cases.
    Renderer renderer({.headless = true, .width = c.w, .height = c.h});
    ASSERT_TRUE(renderer.Ok());

    // The camera's position is the centre of the screen; world y goes up.
    Vec2 centre = camera->WorldToScreen({120, -40, 0});
    EXPECT_NEAR(centre.x, c.w / 2.0f, 1e-3);
    EXPECT_NEAR(centre.y, c.h / 2.0f, 1e-3);
    Vec2 upRight = camera->WorldToScreen({220, 60, 0});
    EXPECT_NEAR(upRight.x, c.w / 2.0f + 100 * c.ppu, 1e-3);
    EXPECT_NEAR(upRight.y, c.h / 2.0f - 100 * c.ppu, 1e-3);

    // Two opposite corners and a point between pixels: going to the world and back must return the
    // same place, fractions kept, and the world point always lies at z 0.
    for (Vec2 s : {Vec2{0, 0}, Vec2{float(c.w), float(c.h)}, Vec2{13.5f, 700.25f}}) {
      Vec3 w = camera->ScreenToWorld(s);
      EXPECT_EQ(w.z, 0);
      Vec2 back = camera->WorldToScreen(w);
      EXPECT_NEAR(back.x, s.x, 1e-2);
      EXPECT_NEAR(back.y, s.y, 1e-2);
    }

    // Expand: the matched side shows exactly the reference, the other side at least it.
    Rect visible = camera->VisibleWorldRect();
    if (c.widthMatches) {
      EXPECT_NEAR(visible.width, 2208, 0.05);
      EXPECT_GE(visible.height, 1242 - 0.05);
    } else {
      EXPECT_NEAR(visible.height, 1242, 0.05);
      EXPECT_GT(visible.width, 2208);
    }
    EXPECT_NEAR(visible.Center().x, 120, 1e-2);
    EXPECT_NEAR(visible.Center().y, -40, 1e-2);
    Vec3 topLeft = camera->ScreenToWorld({0, 0});
    EXPECT_NEAR(topLeft.x, visible.x, 1e-2);
    // The top of the screen is the largest y in the world, so the top-left pixel corresponds to
    // the rectangle's x and its upper end, not to its y.
    EXPECT_NEAR(topLeft.y, visible.YMax(), 1e-2);

    // Renderables place things through the context, so it has to agree with the camera, or sprites
    // would be drawn somewhere other than where input is looked up.
    RenderContext context = renderer.Context();
    Vec2 viaContext = context.WorldToScreen({220, 60, 0});
    EXPECT_NEAR(viaContext.x, upRight.x, 1e-3);
    EXPECT_NEAR(viaContext.y, upRight.y, 1e-3);
  }
}

TEST(RenderCamera, WithoutRendererTheReferenceSizeIsUsed) {
  // Only holds if no earlier test left a renderer alive. With one around, its size would be used
  // and the numbers below would be different.
  ASSERT_EQ(Renderer::Current(), nullptr);
  engine::World world;
  auto* camera = world.CreateObject("Main Camera")->AddComponent<Camera>();
  // With 2208 x 1242 assumed, one unit is one pixel and the origin falls on half of each, (1104,
  // 621).
  Vec2 s = camera->WorldToScreen({0, 0, 0});
  EXPECT_NEAR(s.x, 1104, 1e-3);
  EXPECT_NEAR(s.y, 621, 1e-3);
  Vec3 w = camera->ScreenToWorld({0, 0});
  EXPECT_NEAR(w.x, -1104, 1e-3);
  EXPECT_NEAR(w.y, 621, 1e-3);
  EXPECT_EQ(camera->VisibleWorldRect(), (Rect{-1104, -621, 2208, 1242}));
}
