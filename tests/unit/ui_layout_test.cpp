// RectTransform layout, the canvas rect and scaler, and how the Transform follows the box.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

::testing::AssertionResult RectNear(const Rect& got, const Rect& want, float tol = 0.01f) {
  if (std::fabs(got.x - want.x) > tol || std::fabs(got.y - want.y) > tol || std::fabs(got.width - want.width) > tol ||
      std::fabs(got.height - want.height) > tol)
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.width << ", " << got.height
                                         << ") want (" << want.x << ", " << want.y << ", " << want.width << ", "
                                         << want.height << ")";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult VecNear(Vec2 got, Vec2 want, float tol = 0.01f) {
  if (std::fabs(got.x - want.x) > tol || std::fabs(got.y - want.y) > tol)
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ") want (" << want.x << ", " << want.y
                                         << ")";
  return ::testing::AssertionSuccess();
}

// With no Renderer the screen counts as the 2208 x 1242 reference: one canvas unit a pixel.
// The panel is 1000 x 600, centred on the canvas, so its own rect is (-500, -300)-(500, 300).
class UiLayout : public testsupport::WorldTest {
 protected:
  UiLayout() {
    canvasObject = CreateGameObject("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<CanvasScaler>();
    canvas->UpdateLayout();
    panel = RectTransform::Of(CreateGameObject("Panel", canvasObject->GetTransform()));
    panel->SetSizeDelta({1000, 600});
  }
  RectTransform* Child(const char* name = "Child") {
    return RectTransform::Of(CreateGameObject(name, panel->GetTransform()));
  }

  GameObject* canvasObject;
  Canvas* canvas;
  RectTransform* panel;
};

}  // namespace

TEST_F(UiLayout, AnchorsPivotsAndOffsetsGiveTheExpectedRects) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot;
    bool byOffsets;
    Vec2 a, b;  // anchored position and size delta, or offset min and offset max
    Rect local;
  } cases[] = {
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, false, {0, 0}, {100, 50}, {-50, -25, 100, 50}},
      {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, false, {10, 20}, {100, 50}, {-490, -280, 100, 50}},
      {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, false, {-10, -20}, {100, 50}, {390, 230, 100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, true, {10, 20}, {-30, -40}, {-490, -280, 960, 540}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, false, {0, -5}, {-20, 80}, {-490, 215, 980, 80}},
      {"middle half, left pivot",
       {0.25f, 0.5f},
       {0.75f, 0.5f},
       {0, 0.5f},
       false,
       {0, 0},
       {0, 100},
       {-250, -50, 500, 100}},
      {"off-centre pivot",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.25f, 0.75f},
       false,
       {40, 0},
       {200, 100},
       {-10, -75, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* rt = Child(c.name);
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetPivot(c.pivot);
    if (c.byOffsets) {
      rt->SetOffsetMin(c.a);
      rt->SetOffsetMax(c.b);
    } else {
      rt->SetAnchoredPosition(c.a);
      rt->SetSizeDelta(c.b);
    }
    EXPECT_TRUE(RectNear(rt->LocalRect(), c.local));
    EXPECT_TRUE(RectNear(rt->ParentRect(), {-500, -300, 1000, 600}));
    // The Transform stands on the pivot.
    Vec2 pivotPoint{c.local.x + c.local.width * c.pivot.x, c.local.y + c.local.height * c.pivot.y};
    EXPECT_TRUE(VecNear(rt->GetTransform()->LocalPosition().XY(), pivotPoint));
    // Offsets read back as the corners' distances from their anchors.
    Vec2 lowAnchor{-500 + 1000 * c.anchorMin.x, -300 + 600 * c.anchorMin.y};
    Vec2 highAnchor{-500 + 1000 * c.anchorMax.x, -300 + 600 * c.anchorMax.y};
    EXPECT_TRUE(VecNear(rt->OffsetMin(), Vec2{c.local.x, c.local.y} - lowAnchor));
    EXPECT_TRUE(VecNear(rt->OffsetMax(), Vec2{c.local.XMax(), c.local.YMax()} - highAnchor));
    // The world corners go lower-left, upper-left, upper-right, lower-right.
    Vec3 corners[4];
    rt->GetWorldCorners(corners);
    EXPECT_TRUE(VecNear(corners[0].XY(), {c.local.x, c.local.y}));
    EXPECT_TRUE(VecNear(corners[1].XY(), {c.local.x, c.local.YMax()}));
    EXPECT_TRUE(VecNear(corners[2].XY(), {c.local.XMax(), c.local.YMax()}));
    EXPECT_TRUE(VecNear(corners[3].XY(), {c.local.XMax(), c.local.y}));
  }
}

TEST_F(UiLayout, WorldCornersFollowTheCameraAndParentTransforms) {
  GameObject* camObject = CreateGameObject("Camera");
  camObject->AddComponent<Camera>();
  camObject->GetTransform()->SetPosition({300, -100, 0});
  canvas->UpdateLayout();  // the canvas sits on the camera

  RectTransform* rt = Child();
  rt->SetSizeDelta({200, 100});
  rt->SetAnchoredPosition({50, 0});
  panel->GetTransform()->SetLocalRotation(90);
  Vec3 c[4];
  rt->GetWorldCorners(c);
  // Turned a quarter about the panel's centre, then moved with the camera.
  EXPECT_TRUE(VecNear(c[0].XY(), {300 + 50, -100 - 50}));   // local (-50, -50)
  EXPECT_TRUE(VecNear(c[2].XY(), {300 - 50, -100 + 150}));  // local (150, 50)
  EXPECT_TRUE(RectNear(rt->WorldRect(), {300 - 50, -100 - 50, 100, 200}));
}

TEST_F(UiLayout, ParentResizeKeepsAnchoredPositionsAndStretchesChildren) {
  RectTransform* corner = Child("Corner");
  corner->SetAnchors({1, 1}, {1, 1});
  corner->SetPivot({1, 1});
  corner->SetAnchoredPosition({-10, -10});
  corner->SetSizeDelta({50, 50});
  RectTransform* fill = Child("Fill");
  fill->SetAnchors({0, 0}, {1, 1});
  fill->SetSizeDelta({-20, -20});
  RectTransform* grandchild = RectTransform::Of(CreateGameObject("Grandchild", fill->GetTransform()));
  grandchild->SetAnchors({0, 0}, {0, 0});
  grandchild->SetPivot({0, 0});
  grandchild->SetAnchoredPosition({0, 0});

  panel->SetSizeDelta({400, 200});
  // The raw Transforms follow at once, not only on the next query.
  EXPECT_TRUE(VecNear(corner->GetTransform()->LocalPosition().XY(), {190, 90}));
  EXPECT_TRUE(VecNear(grandchild->GetTransform()->LocalPosition().XY(), {-190, -90}));
  EXPECT_TRUE(VecNear(corner->AnchoredPosition(), {-10, -10}));
  EXPECT_TRUE(RectNear(fill->LocalRect(), {-190, -90, 380, 180}));

  // The same through a tween of the size delta.
  TweenSize(panel, {1000, 600}, 1.0).SetEase(Ease::Linear);
  Frames(11);
  EXPECT_TRUE(VecNear(panel->SizeDelta(), {1000, 600}));
  EXPECT_TRUE(VecNear(corner->GetTransform()->LocalPosition().XY(), {490, 290}));
}

TEST_F(UiLayout, TransformMovesAndAnchorTweensStayInStep) {
  RectTransform* rt = Child();
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetAnchoredPosition({100, 100});
  // Moving the Transform moves the box; the anchored position reads it back.
  rt->GetTransform()->SetLocalPosition({-300, -100, 5});
  EXPECT_TRUE(VecNear(rt->AnchoredPosition(), {200, 200}));
  EXPECT_EQ(rt->GetTransform()->LocalPosition().z, 5);

  TweenAnchorPos(rt, {0, 400}, 1.0).SetEase(Ease::Linear);
  Frames(5);  // half way, 0.5 s
  EXPECT_TRUE(VecNear(rt->AnchoredPosition(), {100, 300}, 0.5f));
  EXPECT_TRUE(VecNear(rt->GetTransform()->LocalPosition().XY(), {-400, 0}, 0.5f));
  Frames(6);
  EXPECT_TRUE(VecNear(rt->AnchoredPosition(), {0, 400}));
  EXPECT_EQ(rt->GetTransform()->LocalPosition().z, 5);
}

TEST_F(UiLayout, ReparentingKeepsTheWorldPlaceOrTheLayoutAsAsked) {
  RectTransform* other = RectTransform::Of(CreateGameObject("Other", canvasObject->GetTransform()));
  other->SetSizeDelta({200, 200});
  other->SetAnchoredPosition({600, 0});

  RectTransform* kept = Child("KeepsWorld");
  kept->SetAnchors({0, 0}, {0, 0});
  kept->SetAnchoredPosition({50, 50});
  Vec3 before[4];
  kept->GetWorldCorners(before);
  kept->GetTransform()->SetParent(other->GetTransform(), true);
  Vec3 after[4];
  kept->GetWorldCorners(after);
  EXPECT_TRUE(VecNear(after[0].XY(), before[0].XY()));
  // (-450, -250) on the canvas is (-1050, -250) from Other's centre, (-950, -150) from its corner.
  EXPECT_TRUE(VecNear(kept->AnchoredPosition(), {-950, -150}));

  RectTransform* moved = Child("KeepsLayout");
  moved->SetAnchors({0, 0}, {0, 0});
  moved->SetAnchoredPosition({50, 50});
  moved->GetTransform()->SetParent(other->GetTransform(), false);
  EXPECT_TRUE(VecNear(moved->AnchoredPosition(), {50, 50}));
  EXPECT_TRUE(RectNear(moved->LocalRect(), {-100, -100, 100, 100}));
}

TEST_F(UiLayout, ScalerMatchesTheScreenAndTheCanvasRectIsTheScreenInCanvasUnits) {
  struct Case {
    int w, h;
    ScreenMatchMode mode;
    float match;
    float scale;
  } cases[] = {
      {1104, 621, ScreenMatchMode::Expand, 0, 0.5f},          // 16:9, the reference shape
      {552, 310, ScreenMatchMode::Expand, 0, 310 / 1242.0f},  // height is the tighter fit
      {800, 600, ScreenMatchMode::Expand, 0, 800 / 2208.0f},  // 4:3 sees more height
      {800, 600, ScreenMatchMode::Shrink, 0, 600 / 1242.0f},  // 4:3 cut at the sides
      {800, 600, ScreenMatchMode::MatchWidthOrHeight, 0, 800 / 2208.0f},
      {800, 600, ScreenMatchMode::MatchWidthOrHeight, 1, 600 / 1242.0f},
      {2208 * 2, 1242 / 2, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.0f},  // halfway in log space
  };
  auto* scaler = canvasObject->GetComponent<CanvasScaler>();
  RectTransform* fill = Child("Fill");
  fill->GetTransform()->SetParent(canvasObject->GetTransform(), false);
  fill->SetAnchors({0, 0}, {1, 1});
  fill->SetSizeDelta({0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    scaler->screenMatchMode = c.mode;
    scaler->matchWidthOrHeight = c.match;
    Renderer renderer({.headless = true, .width = c.w, .height = c.h});
    EXPECT_NEAR(scaler->ScaleFactorFor(c.w, c.h), c.scale, 1e-4);
    canvas->UpdateLayout();
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4);
    Vec2 size{c.w / c.scale, c.h / c.scale};
    EXPECT_TRUE(VecNear(canvas->CanvasSize(), size, 0.05f));
    EXPECT_TRUE(VecNear(RectTransform::Of(canvasObject)->Size(), size, 0.05f));
    // A stretched child fills the screen exactly.
    Vec3 corners[4];
    fill->GetWorldCorners(corners);
    Affine2D toScreen = canvas->WorldToScreenMatrix();
    EXPECT_TRUE(VecNear(toScreen.Apply(corners[1]).XY(), {0, 0}, 0.05f));
    EXPECT_TRUE(VecNear(toScreen.Apply(corners[3]).XY(), {float(c.w), float(c.h)}, 0.05f));
  }
  // Without a scaler a canvas unit is a pixel.
  Destroy(scaler);
  Frames(1);
  Renderer renderer({.headless = true, .width = 640, .height = 480});
  EXPECT_EQ(canvas->ScaleFactor(), 1);
  EXPECT_TRUE(VecNear(canvas->CanvasSize(), {640, 480}));
}

TEST_F(UiLayout, ScreenPointsMapIntoTheBox) {
  Renderer renderer({.headless = true, .width = 1104, .height = 621});  // half scale
  canvas->UpdateLayout();
  RectTransform* rt = Child();
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetPivot({0, 0});
  rt->SetAnchoredPosition({0, 0});
  rt->SetSizeDelta({200, 100});
  // The panel's lower-left corner is at canvas (-500, -300): screen (552 - 250, 310.5 + 150).
  Vec2 local;
  ASSERT_TRUE(rt->ScreenPointToLocal({302 + 10, 460.5f - 5}, local));
  EXPECT_TRUE(VecNear(local, {20, 10}));
  EXPECT_TRUE(rt->ContainsScreenPoint({302 + 99, 460.5f - 49}));
  EXPECT_FALSE(rt->ContainsScreenPoint({302 + 101, 460.5f - 10}));
  EXPECT_FALSE(rt->ContainsScreenPoint({302 + 10, 460.5f + 2}));
  // Off any canvas there is no screen mapping.
  RectTransform* loose = RectTransform::Of(CreateGameObject("Loose"));
  EXPECT_FALSE(loose->ScreenPointToLocal({0, 0}, local));
}

// ---- layout only when something changed ----

namespace {

// A settled tree, stepped on its own World: a panel with a corner box, a stretched box with a
// grandchild and a plain (box-less) holder of a box; a bar along the top of the canvas with a
// box at its right end; another panel to move boxes into.
struct SettledTree {
  SettledTree() {
    GameObject* canvasObject = CreateGameObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<CanvasScaler>();
    canvas = RectTransform::Of(canvasObject);
    panel = Box("Panel", canvas);
    panel->SetSizeDelta({1000, 600});
    corner = Box("Corner", panel);
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetPivot({1, 1});
    corner->SetAnchoredPosition({-10, -10});
    corner->SetSizeDelta({50, 50});
    fill = Box("Fill", panel);
    fill->SetAnchors({0, 0}, {1, 1});
    fill->SetSizeDelta({-20, -20});
    grandchild = Box("Grandchild", fill);
    grandchild->SetAnchors({0, 0}, {0, 0});
    grandchild->SetPivot({0, 0});
    grandchild->SetAnchoredPosition({0, 0});
    holder = CreateGameObject("Holder", panel->GetTransform());
    held = RectTransform::Of(CreateGameObject("Held", holder->GetTransform()));
    held->SetAnchors({1, 1}, {1, 1});
    held->SetPivot({1, 1});
    held->SetAnchoredPosition({0, 0});
    bar = Box("Bar", canvas);
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetPivot({0.5f, 1});
    bar->SetSizeDelta({0, 100});
    bar->SetAnchoredPosition({0, 0});
    barEnd = Box("BarEnd", bar);
    barEnd->SetAnchors({1, 0.5f}, {1, 0.5f});
    barEnd->SetPivot({1, 0.5f});
    barEnd->SetAnchoredPosition({0, 0});
    other = Box("Other", canvas);
    other->SetSizeDelta({200, 200});
    other->SetAnchoredPosition({600, 0});
    Frames(2);
  }
  static RectTransform* Box(const char* name, RectTransform* parent) {
    return RectTransform::Of(CreateGameObject(name, parent->GetTransform()));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.1);
  }
  // Where every Transform stands, read raw (no box query brings it up to date).
  std::vector<Vec3> Places() const {
    std::vector<Vec3> out;
    for (auto& o : world.Objects()) out.push_back(o->GetTransform()->LocalPosition());
    return out;
  }

  World world;
  std::unique_ptr<Renderer> screen;  // none: the reference screen
  RectTransform *canvas, *panel, *corner, *fill, *grandchild, *held, *bar, *barEnd, *other;
  RectTransform* added = nullptr;
  GameObject* holder;
};

}  // namespace

// After the tree settled, each change is followed within the frame exactly as a full layout
// of the whole tree would place it, though no walk runs on frames where nothing changed.
TEST(UiLayoutWhenChanged, ChangesMoveTheBoxesAsAFullLayoutWould) {
  struct Case {
    const char* name;
    std::function<void(SettledTree&)> change;
    RectTransform* SettledTree::*box;
    Vec2 pivotAt;  // the box's Transform, raw, in its parent's space
  } cases[] = {
      {"parent resized",
       [](SettledTree& t) {
         t.panel->SetSizeDelta({400, 200});
       },
       &SettledTree::corner,
       {190, 90}},
      {"stretched parent resized, grandchild",
       [](SettledTree& t) {
         t.panel->SetSizeDelta({400, 200});
       },
       &SettledTree::grandchild,
       {-190, -90}},
      {"anchors moved",
       [](SettledTree& t) {
         t.corner->SetAnchors({0, 0}, {0, 0});
       },
       &SettledTree::corner,
       {-510, -310}},
      {"parent's pivot moved",
       [](SettledTree& t) {
         t.fill->SetPivot({0, 0});
       },
       &SettledTree::grandchild,
       {0, 0}},
      // 2208 x 621 is half the reference height: the canvas doubles in width.
      {"screen resized",
       [](SettledTree& t) {
         t.screen = std::make_unique<Renderer>(Renderer::Options{.headless = true, .width = 2208, .height = 621});
       },
       &SettledTree::barEnd,
       {2208, -50}},
      {"reparented keeping the layout, then the new parent resized",
       [](SettledTree& t) {
         t.corner->GetTransform()->SetParent(t.other->GetTransform(), false);
         t.Frames(1);
         t.other->SetSizeDelta({400, 300});
       },
       &SettledTree::corner,
       {190, 140}},
      // The corner's pivot (490, 290) on the canvas is (-110, 290) from Other's centre.
      {"reparented keeping the world place",
       [](SettledTree& t) { t.corner->GetTransform()->SetParent(t.other->GetTransform(), true); },
       &SettledTree::corner,
       {-110, 290}},
      {"moved, then reparented keeping the layout",
       [](SettledTree& t) {
         t.corner->GetTransform()->SetLocalPosition({0, 0, 0});  // anchored (-500, -300)
         t.Frames(3);
         t.corner->GetTransform()->SetParent(t.other->GetTransform(), false);
       },
       &SettledTree::corner,
       {100 - 500, 100 - 300}},
      {"a plain parent given a box", [](SettledTree& t) { RectTransform::Of(t.holder); }, &SettledTree::held, {50, 50}},
      {"a parent's box removed",
       [](SettledTree& t) {
         RectTransform::Of(t.holder);
         t.Frames(1);
         Destroy(t.holder->GetComponent<RectTransform>());
       },
       &SettledTree::held,
       {0, 0}},
      {"a child hidden while its parent resized, shown again",
       [](SettledTree& t) {
         t.corner->GetGameObject()->SetActive(false);
         t.panel->SetSizeDelta({400, 200});
         t.Frames(1);
         t.corner->GetGameObject()->SetActive(true);
       },
       &SettledTree::corner,
       {190, 90}},
      {"a box added under a stretched parent",
       [](SettledTree& t) {
         t.added = SettledTree::Box("Added", t.fill);
         t.added->SetAnchors({1, 1}, {1, 1});
         t.panel->SetSizeDelta({400, 200});
       },
       &SettledTree::added,
       {190, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettledTree tree;
    c.change(tree);
    tree.Frames(1);
    EXPECT_TRUE(VecNear((tree.*c.box)->GetTransform()->LocalPosition().XY(), c.pivotAt));
    // A full layout now moves nothing.
    std::vector<Vec3> before = tree.Places();
    tree.canvas->LayoutSubtree();
    std::vector<Vec3> after = tree.Places();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(before[i].x, after[i].x) << tree.world.Objects()[i]->Name();
      EXPECT_EQ(before[i].y, after[i].y) << tree.world.Objects()[i]->Name();
    }
  }
}

TEST(UiLayoutWhenChanged, AStillTreeIsNotWalkedAgain) {
  SettledTree tree;
  const uint64_t settled = Canvas::TreeLayouts();
  tree.Frames(10);
  EXPECT_EQ(Canvas::TreeLayouts(), settled);
  // Setters lay their own subtree: still no walk.
  tree.panel->SetSizeDelta({800, 500});
  TweenAnchorPos(tree.corner, {-20, -20}, 0.5);
  tree.Frames(10);
  EXPECT_EQ(Canvas::TreeLayouts(), settled);
  // A reparent is walked once, in its frame, and not again.
  tree.corner->GetTransform()->SetParent(tree.other->GetTransform(), false);
  tree.Frames(1);
  const uint64_t reparented = Canvas::TreeLayouts();
  EXPECT_GT(reparented, settled);
  tree.Frames(10);
  EXPECT_EQ(Canvas::TreeLayouts(), reparented);
}
