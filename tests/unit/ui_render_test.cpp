// UI drawn through the headless renderer: images, text, drawing order and canvas stacking.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "engine/base/Platform.h"
#include "engine/core/Picture.h"
#include "engine/core/Resources.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

using Rgb = std::array<int, 3>;
// The pure colors that probes are compared with. The fills use the same full-strength values, so
// Near only has to absorb small rounding differences.
constexpr Rgb kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

// Reads one pixel as red, green and blue from four-byte pixels and drops the alpha. Rows are
// Pitch() bytes apart, which need not equal width times four. Nothing checks the range here, so
// callers must keep x and y inside the picture.
Rgb At(const Picture& p, int x, int y) {
  const uint8_t* px = p.Pixels() + y * p.Pitch() + x * 4;
  return {px[0], px[1], px[2]};
}

::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance = 3) {
  // Channels are compared one by one and the first that is off by more than the tolerance ends the
  // check. With the default of 3, a red of 252 still passes for 255 and 251 does not.
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > tolerance)
      return ::testing::AssertionFailure() << "got (" << got[0] << "," << got[1] << "," << got[2] << ") want ("
                                           << want[0] << "," << want[1] << "," << want[2] << ")";
  return ::testing::AssertionSuccess();
}

// 552 x 310 pixels show the 2208 x 1242 reference at a quarter (height-bound by a hair):
// canvas point (x, y) lands at (276 + x * s, 155 - y * s).
class UiRender : public testsupport::WorldTest {
 protected:
  static constexpr int kW = 552, kH = 310;
  // The height gives 310 / 1242 = 0.2496 and the width 552 / 2208 = 0.25. The smaller one counts,
  // which is why the scale comes from the height.
  static constexpr float kScale = kH / 1242.0f;

  // Every test starts with a camera, the renderer attached to the world and an empty overlay
  // canvas in root. The renderer member is already built when this body runs, so it can be
  // attached here.
  UiRender() {
    CreateGameObject("Main Camera")->AddComponent<Camera>();
    renderer.Attach(world);
    root = MakeCanvas("Canvas", RenderMode::ScreenSpaceOverlay);
  }

  // Canvas y grows upward and screen y downward, hence the minus. Canvas (-200, 100) gives (276 -
  // 49.9, 155 - 25.0), about (226, 130). The top left corner of a screen box therefore comes from
  // the smallest x and the largest y.
  static Vec2 ScreenOf(Vec2 canvas) { return {kW / 2.0f + canvas.x * kScale, kH / 2.0f - canvas.y * kScale}; }

  Canvas* MakeCanvas(const char* name, RenderMode mode, Transform* parent = nullptr) {
    GameObject* go = CreateGameObject(name, parent);
    auto* canvas = go->AddComponent<Canvas>();
    canvas->renderMode = mode;
    // Only a canvas without a parent gets a scaler. ScreenOf counts on such canvases being fitted
    // to the reference size.
    if (!parent) go->AddComponent<CanvasScaler>();
    return canvas;
  }

  // Puts an object under a parent and gives it a size and position in canvas units. A null parent
  // leaves the object where it is in the hierarchy.
  RectTransform* Box(GameObject* go, Transform* parent, Vec2 position, Vec2 size) {
    if (parent) go->GetTransform()->SetParent(parent, false);
    RectTransform* rt = RectTransform::Of(go);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
  }

  // The box is set up before the Image is added, so the graphic starts on an object that already
  // has its parent and size. Siblings draw in creation order, so the order of these calls in a
  // test matters.
  Image* MakeImage(const char* name, Component* parent, Vec2 position, Vec2 size, Color color) {
    GameObject* go = CreateGameObject(name);
    Box(go, parent->GetTransform(), position, size);
    auto* image = go->AddComponent<Image>();
    image->color = color;
    return image;
  }

  // Black text on the white background is what Ink counts, so a test that changes the color must
  // keep it dark enough for that threshold. The font stays unset unless the test assigns one.
  Text* MakeText(const char* name, Component* parent, Vec2 position, Vec2 size, const std::string& text) {
    GameObject* go = CreateGameObject(name);
    Box(go, parent->GetTransform(), position, size);
    auto* label = go->AddComponent<Text>();
    label->text = text;
    label->color = Color::Black();
    label->fontSize = 150;
    label->alignment = TextAnchor::MiddleCenter;
    return label;
  }

  // The texture is made by this fixture's renderer, so the sprite is meant for the scene of the
  // same test.
  std::shared_ptr<Sprite> Solid(Color color, int w, int h) {
    return Sprite::FromTexture(renderer.CreateTexture(*Picture::Create(w, h, color)));
  }

  // Advances the world by 16 ms and reads back what was drawn. Changes to a scene show up in
  // pixels only after another call, and each call also moves running tweens forward.
  std::shared_ptr<Picture> Frame() {
    world.Step(0.016);
    return renderer.ReadPixels();
  }

  // Samples the single pixel under a canvas point, with the fraction cut off. The point must be on
  // screen, roughly within 1100 units of the center sideways and 620 up or down, because At does
  // no range check.
  Rgb CanvasPixel(const Picture& frame, Vec2 canvas) {
    Vec2 s = ScreenOf(canvas);
    return At(frame, int(s.x), int(s.y));
  }

  // Pixels of a screen box (inclusive) that are darker than the white background.
  static int Ink(const Picture& frame, int x0, int y0, int x1, int y1) {
    // The box is clamped to the frame first, so callers may pass edges that lie outside it. A box
    // that is empty after clamping counts 0.
    int n = 0;
    for (int y = std::max(0, y0); y <= std::min(kH - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(kW - 1, x1); ++x) {
        Rgb c = At(frame, x, y);
        // A pixel counts when its channels sum to less than 480, an average below 160. White sums
        // to 765 and is left out, as are faint glyph edges, while the dark red (200, 0, 0) sums to
        // 200 and counts.
        n += (c[0] + c[1] + c[2]) < 3 * 160;
      }
    return n;
  }

  // As a member of the derived fixture, the renderer is destroyed before the WorldTest base and
  // what that base owns.
  Renderer renderer{{.headless = true, .width = kW, .height = kH}};
  Canvas* root = nullptr;
};

}  // namespace

// ---- Images ------------------------------------------------------------------------------

TEST_F(UiRender, ImageFillsItsBoxWithItsColor) {
  MakeImage("Red", root, {0, 0}, {400, 200}, Color::FromBytes(255, 0, 0));
  auto frame = Frame();
  ASSERT_TRUE(frame);
  // The box spans canvas (-200, -100)-(200, 100).
  EXPECT_TRUE(Near(CanvasPixel(*frame, {0, 0}), kRed));
  // These probes sit 10 units, about 2.5 pixels, inside the edges. The white ones below lie 20 to
  // 25 units outside, so a box off by a few pixels fails on one side or the other.
  EXPECT_TRUE(Near(CanvasPixel(*frame, {-190, 90}), kRed));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {190, -90}), kRed));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {-220, 0}), kWhite));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {0, 125}), kWhite));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {225, -50}), kWhite));

  // Graphics are Colored: the tint and fade tweens drive them.
  Image* red = GameObject::Find("Red")->GetComponent<Image>();
  Tween::Fade(red, 0.0f, 0.05);
  // Six steps of 0.016 s make 0.096 s, well past the 0.05 s fade. The alpha can then be compared
  // with exactly 0, and one more frame shows the result on screen.
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(red->color.a, 0);
  frame = Frame();
  EXPECT_TRUE(Near(CanvasPixel(*frame, {0, 0}), kWhite));
}

TEST_F(UiRender, SpriteImagesKeepTheirOrientationTintAndAspect) {
  // Top half red, bottom half blue.
  auto picture = Picture::Create(20, 20, Color::FromBytes(0, 0, 255));
  // Row 0 is the top of a picture, so the first ten rows are the upper half. Only the color bytes
  // are written and the alpha stays as Create left it.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      uint8_t* px = picture->Pixels() + y * picture->Pitch() + x * 4;
      px[0] = 255, px[1] = 0, px[2] = 0;
    }
  auto split = Sprite::FromTexture(renderer.CreateTexture(*picture));
  Image* upright = MakeImage("Split", root, {-600, 0}, {400, 400}, Color::White());
  upright->sprite = split;
  // A tint multiplies the sprite's color, so a white sprite under a green tint must come out pure
  // green.
  Image* tinted = MakeImage("Tinted", root, {0, 0}, {200, 200}, Color::FromBytes(0, 255, 0));
  tinted->sprite = Solid(Color::White(), 8, 8);
  Image* fitted = MakeImage("Fitted", root, {600, 0}, {400, 400}, Color::White());
  fitted->sprite = Solid(Color::FromBytes(0, 0, 255), 40, 20);  // 2:1 in a square box
  fitted->preserveAspect = true;

  auto frame = Frame();
  EXPECT_TRUE(Near(CanvasPixel(*frame, {-600, 150}), kRed));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {-600, -150}), kBlue));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {0, 0}), kGreen));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {600, 0}), kBlue));
  // The 2:1 sprite fits the 400-unit width and is then 200 high, from -100 to 100. A probe at 80
  // hits it, while 150 is still inside the box but must show the background.
  EXPECT_TRUE(Near(CanvasPixel(*frame, {600, 80}), kBlue));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {600, 150}), kWhite));  // above the 400 x 200 band
  EXPECT_TRUE(Near(CanvasPixel(*frame, {600, -150}), kWhite));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {790, 0}), kBlue));  // full width

  // The native size takes the sprite's 40 x 20 pixels as canvas units and overrides the 400 x 400
  // box.
  fitted->SetNativeSize();
  EXPECT_EQ(fitted->GetRectTransform()->Size(), (Vec2{40, 20}));
}

TEST_F(UiRender, ChildrenDrawAfterParentsAndLaterSiblingsOnTop) {
  Image* back = MakeImage("Back", root, {0, 0}, {800, 400}, Color::FromBytes(0, 0, 255));
  Image* child = MakeImage("Child", back, {0, 0}, {200, 200}, Color::FromBytes(255, 0, 0));
  // First spans x from -850 to -550 and Second from -750 to -450. At -650 the two overlap and the
  // draw order decides, while at -800 only First can show.
  Image* first = MakeImage("First", root, {-700, 0}, {300, 300}, Color::FromBytes(0, 255, 0));
  Image* second = MakeImage("Second", root, {-600, 0}, {300, 300}, Color::FromBytes(255, 0, 0));
  auto frame = Frame();
  EXPECT_TRUE(Near(CanvasPixel(*frame, {0, 0}), kRed));  // child over parent
  EXPECT_TRUE(Near(CanvasPixel(*frame, {300, 0}), kBlue));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {-650, 0}), kRed));  // the later sibling on top
  EXPECT_TRUE(Near(CanvasPixel(*frame, {-800, 0}), kGreen));

  // Moving Second to the front of the sibling list makes it draw earliest, so First now covers it
  // at -650.
  second->GetTransform()->SetAsFirstSibling();
  frame = Frame();
  EXPECT_TRUE(Near(CanvasPixel(*frame, {-650, 0}), kGreen));

  // A disabled graphic hides only itself; an inactive object hides its subtree.
  back->SetEnabled(false);
  first->GetGameObject()->SetActive(false);
  // Back's blue is gone at (300, 0) but its child still draws at the center. With First inactive,
  // -800 is empty and Second shows through at -650.
  frame = Frame();
  EXPECT_TRUE(Near(CanvasPixel(*frame, {300, 0}), kWhite));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {0, 0}), kRed));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {-800, 0}), kWhite));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {-650, 0}), kRed));
  (void)child;
}

TEST_F(UiRender, OverlayCanvasesDrawOverCameraCanvasesWhichSortAmongSprites) {
  Canvas* behind = MakeCanvas("CameraCanvas", RenderMode::ScreenSpaceCamera);
  // A high sorting layer and order are set on purpose: even so, the overlay canvas must cover this
  // one. The probe at (400, 0) lies outside the red box and shows that the green one was drawn at
  // all.
  behind->SetSortingLayerName("modal2");
  behind->SetSortingOrder(100);
  MakeImage("Green", behind, {0, 0}, {1000, 600}, Color::FromBytes(0, 255, 0));
  MakeImage("Red", root, {0, 0}, {200, 200}, Color::FromBytes(255, 0, 0));
  auto frame = Frame();
  EXPECT_TRUE(Near(CanvasPixel(*frame, {0, 0}), kRed));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {400, 0}), kGreen));

  // Among sprites, a camera canvas goes by its sorting layer.
  GameObject* go = CreateGameObject("Sprite");
  auto* sprite = go->AddComponent<SpriteRenderer>();
  sprite->sprite = Solid(Color::FromBytes(0, 0, 255), 1200, 800);
  // The checks rely on the layer order Default, then Effects, then modal1. The canvas starts below
  // the blue sprite and rises above it when only its layer name changes.
  sprite->SetSortingLayerName("Effects");
  behind->SetSortingLayerName("Default");
  behind->SetSortingOrder(0);
  frame = Frame();
  EXPECT_TRUE(Near(CanvasPixel(*frame, {400, 0}), kBlue));
  behind->SetSortingLayerName("modal1");
  frame = Frame();
  EXPECT_TRUE(Near(CanvasPixel(*frame, {400, 0}), kGreen));
  EXPECT_TRUE(Near(CanvasPixel(*frame, {0, 0}), kRed));

  // Hit tests stack the same way.
  auto hits = CreateGameObject("Events")->AddComponent<EventSystem>()->RaycastAll(ScreenOf({0, 0}));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0]->Name(), "Red");
  EXPECT_EQ(hits[1]->Name(), "Green");
}

TEST_F(UiRender, NestedCanvasesDrawWithTheirParentUnlessTheyOverrideSorting) {
  GameObject* holder = CreateGameObject("Nested");
  Box(holder, root->GetTransform(), {0, 0}, {600, 400});
  Canvas* nested = holder->AddComponent<Canvas>();
  // This order has no effect until overrideSorting is set further down. The first frame proves
  // that a nested canvas ignores it by default.
  nested->SetSortingOrder(5);
  MakeImage("NestedRed", nested, {0, 0}, {400, 400}, Color::FromBytes(255, 0, 0));
  // NestedRed covers x from -200 to 200 and LaterBlue from -100 to 300. Both lie under (0, 0),
  // only the red one under (-150, 0) and only the blue one under (250, 0), so each probe below
  // isolates one case.
  MakeImage("LaterBlue", root, {100, 0}, {400, 400}, Color::FromBytes(0, 0, 255));
  EventSystem* events = CreateGameObject("Events")->AddComponent<EventSystem>();

  auto frame = Frame();
  EXPECT_TRUE(Near(CanvasPixel(*frame, {0, 0}), kBlue));  // in hierarchy order
  EXPECT_EQ(events->RaycastAll(ScreenOf({0, 0}))[0]->Name(), "LaterBlue");
  // Without the override, the nested graphics are drawn as part of the root's list, so the nested
  // canvas has none of its own.
  EXPECT_TRUE(nested->DrawList().empty());

  nested->overrideSorting = true;
  frame = Frame();
  EXPECT_TRUE(Near(CanvasPixel(*frame, {0, 0}), kRed));  // its own order, above the root
  EXPECT_TRUE(Near(CanvasPixel(*frame, {250, 0}), kBlue));
  EXPECT_EQ(events->RaycastAll(ScreenOf({0, 0}))[0]->Name(), "NestedRed");
  ASSERT_EQ(root->DrawList().size(), 1u);  // the nested graphics are not the root's

  // A disabled canvas hides what is under it.
  nested->SetEnabled(false);
  frame = Frame();
  // Only NestedRed ever covered this point, so white here and an empty hit list mean that the
  // disabled canvas neither draws nor catches hits.
  EXPECT_TRUE(Near(CanvasPixel(*frame, {-150, 0}), kWhite));
  EXPECT_EQ(events->RaycastAll(ScreenOf({-150, 0})).size(), 0u);
}

// ---- Text --------------------------------------------------------------------------------

TEST_F(UiRender, TextInksInsideItsBoxOnly) {
  Text* label = MakeText("Label", root, {0, 0}, {1200, 300}, "Hello");
  label->color = Color::FromBytes(200, 0, 0);
  auto frame = Frame();
  ASSERT_TRUE(label->RenderedTexture());
  // The box: canvas (-600, -150)-(600, 150).
  Vec2 lo = ScreenOf({-600, 150}), hi = ScreenOf({600, -150});
  int inside = Ink(*frame, int(lo.x), int(lo.y), int(hi.x), int(hi.y));
  // Counting the whole frame and comparing it with the box count catches any ink that falls
  // outside the box. The minimum of 200 keeps two empty counts from passing as equal.
  int all = Ink(*frame, 0, 0, kW - 1, kH - 1);
  EXPECT_GT(inside, 200);
  EXPECT_EQ(all, inside);
  // In the text's color: strong red, little green.
  bool sawRed = false;
  for (int y = int(lo.y); y <= int(hi.y) && !sawRed; ++y)
    for (int x = int(lo.x); x <= int(hi.x); ++x) {
      Rgb c = At(*frame, x, y);
      // Only pixels that a glyph covers fully come close to (200, 0, 0). Edge pixels are mixed
      // with white, which lifts green and blue, so the search needs just one solid pixel.
      if (c[0] > 180 && c[1] < 40 && c[2] < 40) {
        sawRed = true;
        break;
      }
    }
  EXPECT_TRUE(sawRed);
}

TEST_F(UiRender, TextAlignmentPlacesTheInk) {
  struct Case {
    TextAnchor anchor;
    int column, row;  // third of the box that holds the ink: 0 left/top .. 2 right/bottom
  } cases[] = {
      {TextAnchor::UpperLeft, 0, 0},  {TextAnchor::UpperCenter, 1, 0},  {TextAnchor::UpperRight, 2, 0},
      {TextAnchor::MiddleLeft, 0, 1}, {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::MiddleRight, 2, 1},
      {TextAnchor::LowerLeft, 0, 2},  {TextAnchor::LowerCenter, 1, 2},  {TextAnchor::LowerRight, 2, 2},
  };
  Text* label = MakeText("Label", root, {0, 0}, {1800, 900}, "Hi");
  label->fontSize = 100;
  Vec2 lo = ScreenOf({-900, 450}), hi = ScreenOf({900, -450});
  // The box is about 449 x 225 pixels, so each of the nine cells is about 150 x 75. The text is
  // small enough to fit in one cell.
  float cw = (hi.x - lo.x) / 3, ch = (hi.y - lo.y) / 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    label->alignment = c.anchor;
    auto frame = Frame();
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        // Each cell is shrunk by a pixel on every side so that rounding at a shared border can't
        // put ink in the wrong cell. The first column of cells ends at x = 200 and the second
        // starts at 202.
        int n = Ink(*frame, int(lo.x + col * cw) + 1, int(lo.y + row * ch) + 1, int(lo.x + (col + 1) * cw) - 1,
                    int(lo.y + (row + 1) * ch) - 1);
        if (col == c.column && row == c.row) {
          EXPECT_GT(n, 20) << col << "," << row;
        } else {
          EXPECT_EQ(n, 0) << col << "," << row;
        }
      }
  }
}

TEST_F(UiRender, TextWrapsToTheBoxWidthAndOverflowsDownward) {
  Text* label = MakeText("Label", root, {0, 0}, {800, 100}, "one two three four five six seven eight");
  label->fontSize = 60;
  label->alignment = TextAnchor::UpperLeft;
  // PreferredSize answers from the current settings without a frame being drawn, so the layout
  // checks up to the Frame call below need no rendering.
  Vec2 wrapped = label->PreferredSize();
  EXPECT_LE(wrapped.x, 800);
  EXPECT_GT(wrapped.y, 2 * 60);  // several lines

  label->lineSpacing = 3;  // two or more lines: at least 1.5 times as tall
  EXPECT_GT(label->PreferredSize().y, wrapped.y * 1.5f);
  label->lineSpacing = 1;

  label->wrapping = false;
  // On one line the same words are wider than the box but lower than the wrapped block. This
  // height also serves as the measure of a single line below.
  Vec2 single = label->PreferredSize();
  EXPECT_GT(single.x, 800);
  EXPECT_LT(single.y, wrapped.y);

  // Explicit newlines break lines with or without wrapping.
  label->text = "one\ntwo";
  EXPECT_GT(label->PreferredSize().y, single.y * 1.5f);

  // A word longer than the box breaks inside it rather than overflowing sideways.
  label->wrapping = true;
  label->text = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz";
  EXPECT_LE(label->PreferredSize().x, 800);

  // Wrapped text runs below a short box, but stays within its width on screen.
  label->text = "one two three four five six seven eight";
  auto frame = Frame();
  Vec2 lo = ScreenOf({-400, 50}), hi = ScreenOf({400, -50});
  // The upper left anchor makes extra lines run downward. The two-pixel margins here and in the
  // side checks leave room for rounding and soft glyph edges at the box border.
  EXPECT_GT(Ink(*frame, int(lo.x), int(hi.y) + 2, int(hi.x), kH - 1), 0);
  EXPECT_EQ(Ink(*frame, 0, 0, int(lo.x) - 2, kH - 1), 0);
  EXPECT_EQ(Ink(*frame, int(hi.x) + 2, 0, kW - 1, kH - 1), 0);
}

TEST_F(UiRender, ArabicRendersAndTheFontSwitchesAtRunTime) {
  Text* label = MakeText("Label", root, {0, 0}, {1600, 400}, "مرحبا بكم");
  label->font = Font::Arabic();
  auto frame = Frame();
  ASSERT_TRUE(label->RenderedTexture());
  EXPECT_GT(label->RenderedTexture()->Width(), 0);
  Vec2 lo = ScreenOf({-800, 200}), hi = ScreenOf({800, -200});
  EXPECT_GT(Ink(*frame, int(lo.x), int(lo.y), int(hi.x), int(hi.y)), 100);
  // The count and the texture are the baseline: each later step checks that it causes either no
  // new text rendering or exactly one.
  int renders = label->RenderCount();
  auto firstTexture = label->RenderedTexture();

  // Nothing changed: the cached texture stays. A color change is only a tint.
  label->color = Color::FromBytes(0, 0, 200);
  Frame();
  EXPECT_EQ(label->RenderCount(), renders);
  EXPECT_EQ(label->RenderedTexture(), firstTexture);

  // This font has to be installed at this path on the machine that runs the test, otherwise the
  // next assertion ends it.
  auto naskh = Font::FromFile("/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf");
  ASSERT_TRUE(naskh);
  label->font = naskh;
  frame = Frame();
  EXPECT_EQ(label->RenderCount(), renders + 1);
  EXPECT_NE(label->RenderedTexture(), firstTexture);
  EXPECT_GT(Ink(*frame, int(lo.x), int(lo.y), int(hi.x), int(hi.y)), 100);

  // New text is the second change that needs fresh glyphs, so the count is now two above the
  // baseline.
  label->text = "أهلا";
  Frame();
  EXPECT_EQ(label->RenderCount(), renders + 2);
}

TEST_F(UiRender, ArabicFallsBackFromALatinFontAndShapesRightToLeft) {
  // The default font has no Arabic letters; the Arabic font steps in.
  Text* latin = MakeText("Latin", root, {0, 300}, {2000, 300}, "سلام");
  Text* arabic = MakeText("Arabic", root, {0, -300}, {2000, 300}, "سلام");
  arabic->font = Font::Arabic();
  Frame();
  ASSERT_TRUE(latin->RenderedTexture());
  ASSERT_TRUE(arabic->RenderedTexture());
  // Equal widths show that the fallback draws the same glyphs at the same size as asking for the
  // Arabic font directly.
  EXPECT_EQ(latin->RenderedTexture()->Width(), arabic->RenderedTexture()->Width());

  // Joined letters: shaping makes the word narrower than its isolated letters side by side.
  Text* word = MakeText("Word", root, {0, 0}, {2000, 300}, "سلام");
  word->font = Font::Arabic();
  word->wrapping = false;
  // The four letters are kept apart by three spaces, which stops them from joining. The Space
  // label measures three spaces alone, and subtracting that width leaves just the isolated
  // letters.
  Text* apart = MakeText("Apart", root, {0, 0}, {2000, 300}, "س ل ا م");
  apart->font = Font::Arabic();
  apart->wrapping = false;
  Text* space = MakeText("Space", root, {0, 0}, {2000, 300}, "   ");
  space->font = Font::Arabic();
  space->wrapping = false;
  EXPECT_LT(word->PreferredSize().x, apart->PreferredSize().x - space->PreferredSize().x);
}

TEST_F(UiRender, MissingOrBrokenFontsFallBackWithAWarning) {
  // The watch has to exist before the first load so that the warning is counted.
  testsupport::LogWatch log;
  EXPECT_EQ(Font::FromFile("/no/such/font.ttf"), nullptr);
  EXPECT_EQ(log.Count("font"), 1);
  EXPECT_EQ(Resources::Load<Font>("fonts/none"), nullptr);

  Text* label = MakeText("Label", root, {0, 0}, {1200, 300}, "Hello");
  // Unlike FromFile, the constructor hands back an object even for an unreadable file. The label
  // therefore really holds a broken font when the frame is drawn.
  label->font = std::make_shared<Font>("/dev/null");
  Frame();  // the unreadable font is reported, and the default font stands in
  EXPECT_EQ(log.Count("/dev/null"), 1);
  EXPECT_TRUE(label->RenderedTexture());
  ASSERT_TRUE(Font::Default());
  EXPECT_TRUE(Font::Default()->Ok());
  EXPECT_NE(Font::Default()->File().find("Quicksand-Medium"), std::string::npos);
  EXPECT_NE(Font::Arabic()->File().find("Arabic"), std::string::npos);
}

TEST_F(UiRender, FontsLoadAsResourcesFromTheAssetsFolder) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  fs::path dir = fs::temp_directory_path() / ("wimbly_ui_fonts_" + std::to_string(::getpid()));
  fs::create_directories(dir / "fonts");
  // A copy of the default font serves as a font file known to load. Overwriting is allowed because
  // an earlier run with the same process id may have left one behind.
  fs::copy_file(Font::Default()->File(), dir / "fonts" / "round.ttf", fs::copy_options::overwrite_existing);
  {
    std::FILE* f = std::fopen((dir / "fonts" / "broken.otf").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("not a font at all", f);
    std::fclose(f);
  }
  Platform::SetAssetsDir(dir.string());
  testsupport::LogWatch log;
  // Resource names carry no extension: fonts/round finds round.ttf and fonts/broken finds
  // broken.otf.
  auto font = Resources::Load<Font>("fonts/round");
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->Ok());
  EXPECT_EQ(Resources::Load<Font>("fonts/round"), font);  // cached
  EXPECT_EQ(Resources::Load<Font>("fonts/broken"), nullptr);
  EXPECT_EQ(log.Count("broken.otf"), 1);
  EXPECT_EQ(Resources::Load<Font>("../fonts/round"), nullptr);  // refused path

  Text* label = MakeText("Label", root, {0, 0}, {1200, 300}, "Hello");
  label->font = font;
  Frame();
  EXPECT_TRUE(label->RenderedTexture());
  // The resource cache and the assets folder are static state that outlives this test, so both are
  // changed back before the folder goes. The error code passed to remove_all keeps a failed delete
  // from throwing.
  Resources::Clear();
  Platform::SetAssetsDir("");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST_F(UiRender, RightToLeftTextReadsFromTheRightWithLatinRunsKeptWhole) {
  // Where the widest blank gap between inked columns sits, 0 at the ink's left end, 1 at its
  // right: a long word and a short one, apart by a space, show which side the short one is.
  int gapWidth = 0;
  // Draws a frame, marks which pixel columns of the text hold ink and returns the middle of the
  // widest blank run as a fraction of the inked width. The label sits at (0, 0), so its TextRect
  // can go straight to ScreenOf.
  auto gapAt = [&](Text* label) {
    auto frame = Frame();
    Rect r = label->TextRect();
    Vec2 lo = ScreenOf({r.x, r.YMax()}), hi = ScreenOf({r.XMax(), r.y});
    std::vector<bool> inked;
    for (int x = int(lo.x); x <= int(hi.x); ++x) inked.push_back(Ink(*frame, x, int(lo.y), x, int(hi.y)) > 0);
    int first = -1, last = -1;
    // Finds the first and last inked columns, so that blank margins around the text don't count as
    // gaps.
    for (int i = 0; i < int(inked.size()); ++i)
      if (inked[i]) {
        if (first < 0) first = i;
        last = i;
      }
    int bestStart = 0, bestLength = 0;
    // run counts blank columns in a row and restarts at ink. For ink 1 1 0 0 0 1 it reaches 3 at i
    // = 4, so the gap starts at 2 and is 3 long, and the result is (2 + 1.5 - 0) / 5 = 0.7. Of
    // equal gaps the leftmost wins.
    for (int i = first, run = 0; i <= last && first >= 0; ++i) {
      run = inked[i] ? 0 : run + 1;
      if (run > bestLength) bestLength = run, bestStart = i - run + 1;
    }
    gapWidth = bestLength;
    // With no ink, or ink in a single column, there is no width to divide by and the result is -1.
    return last > first ? (bestStart + bestLength / 2.0f - first) / float(last - first) : -1.0f;
  };
  Text* label = MakeText("Label", root, {0, 0}, {2000, 400}, "");
  label->font = Font::Arabic();
  label->wrapping = false;
  label->alignment = TextAnchor::MiddleLeft;

  // A long word then a one-letter word: read from the right, the short one ends up left.
  label->text = "ممممممم ب";
  EXPECT_LT(gapAt(label), 0.4f);

  // Latin inside Arabic keeps its own order and sits after (left of) the Arabic word:
  // "WWWWWWW i" then the letter, not the Latin words swapped around.
  label->font = nullptr;
  label->text = "ب WWWWWWW i";
  // On screen this must read WWWWWWW, i, then the Arabic letter at the right end. Both gaps then
  // lie right of the middle. Swapping the Latin words would move the long one right and a gap to
  // the left.
  EXPECT_GT(gapAt(label), 0.6f);
  // And the Arabic word's trailing space stays between the two, not at the far end.
  label->text = "ممممممم i";
  EXPECT_LT(gapAt(label), 0.4f);
  // gapWidth still holds the last measurement. Four pixels or more means a real space between the
  // words, not the thin slit between two glyphs.
  EXPECT_GE(gapWidth, 4);

  // Left-to-right text is untouched.
  label->text = "WWWWWWW i";
  EXPECT_GT(gapAt(label), 0.6f);
}

TEST_F(UiRender, LinesOfABlockAlignWithinIt) {
  Text* label = MakeText("Label", root, {0, 0}, {1800, 900}, "i\nWWWWWWWW");
  label->fontSize = 100;
  // Where the first (short) line's ink sits across the block, 0 left .. 1 right.
  auto firstLineAt = [&](TextAnchor anchor) {
    label->alignment = anchor;
    auto frame = Frame();
    Rect r = label->TextRect();
    Vec2 lo = ScreenOf({r.x, r.YMax()}), hi = ScreenOf({r.XMax(), r.y});
    // The block has two lines, so the upper 40 percent holds ink of the first only. The wide
    // second line would otherwise pull the average to the middle.
    int bottom = int(lo.y + (hi.y - lo.y) * 0.4f);
    float sum = 0;
    int n = 0;
    for (int x = int(lo.x); x <= int(hi.x); ++x) {
      int ink = Ink(*frame, x, int(lo.y), x, bottom);
      // Each column's position, from 0 to 1 across the block, is weighted by its dark pixels, and
      // dividing by n gives the center of the ink. Six dark pixels halfway across add 3 to the sum
      // and 6 to n, which gives 0.5.
      sum += ink * (x - lo.x) / (hi.x - lo.x);
      n += ink;
    }
    return n ? sum / n : -1.0f;
  };
  EXPECT_LT(firstLineAt(TextAnchor::UpperLeft), 0.2f);
  EXPECT_NEAR(firstLineAt(TextAnchor::MiddleCenter), 0.5f, 0.1f);
  EXPECT_GT(firstLineAt(TextAnchor::LowerRight), 0.8f);
}

TEST_F(UiRender, AHugeTextIsCutToWhatItsBoxOrTheScreenCanShow) {
  // Thousands of lines with stacked combining marks, in a box on a small screen.
  std::string line = "a\xcc\x81\xcc\x82\xcc\x83\xcc\x84 word word word word word\n";
  std::string text;
  for (int i = 0; i < 3000; ++i) text += line;
  Text* label = MakeText("Label", root, {0, 0}, {800, 300}, text);
  label->fontSize = 60;
  testsupport::LogWatch log;
  Frame();
  ASSERT_TRUE(label->RenderedTexture());
  // The box is about 200 x 75 pixels, so the larger bound is the screen's in both directions: the
  // texture may be at most 552 wide and 310 high.
  EXPECT_LE(label->RenderedTexture()->Width(), std::max(kW, int(std::ceil(800 * kScale))));
  EXPECT_LE(label->RenderedTexture()->Height(), std::max(kH, int(std::ceil(300 * kScale))));
  EXPECT_EQ(log.Count("Text too large to draw in full"), 1);
}

// Ten million characters of any shape show exactly what a short start of them shows: only
// what the box can show is laid out (the benchmark has the time and memory that saves).
TEST_F(UiRender, ATextOfAnyLengthIsLaidOutOnlyAsFarAsItShows) {
  struct Case {
    const char* name;
    std::string unit;  // repeated to the length
    bool wrapping;
    TextAnchor alignment;
  } cases[] = {
      {"words, wrapped", "the quick brown fox jumps over the lazy dog ", true, TextAnchor::UpperLeft},
      {"Arabic words, wrapped", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd9\x83 ", true,
       TextAnchor::UpperRight},
      {"one word, wrapped", "abcdefghij", true, TextAnchor::MiddleCenter},
      {"combining marks, wrapped", "a\xcc\x81\xcc\x82\xcc\x83", true, TextAnchor::UpperLeft},
      {"one line, unwrapped", "one line going on and on ", false, TextAnchor::MiddleLeft},
      {"short lines", "a line\n", true, TextAnchor::UpperCenter},
      {"empty lines", "\n", true, TextAnchor::UpperLeft},
  };
  // Repeats whole units until the byte length is reached, so a multi-byte character is never cut.
  // The text may run over by less than one unit: 44-byte units for 20000 bytes give 455 copies,
  // 20020 bytes. The reserve includes that excess.
  auto repeat = [](const std::string& unit, size_t length) {
    std::string text;
    text.reserve(length + unit.size());
    while (text.size() < length) text += unit;
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text* label = MakeText("Label", root, {0, 0}, {800, 300}, "");
    label->fontSize = 60;
    label->wrapping = c.wrapping;
    label->alignment = c.alignment;
    auto frameOf = [&](const std::string& text) {
      label->text = text;
      return Frame();
    };
    // 20000 bytes already overfill the box in each case, so this frame is the reference picture.
    // The log watch starts after it, so only the warning of the long text is counted.
    auto start = frameOf(repeat(c.unit, 20000));
    testsupport::LogWatch log;
    auto huge = frameOf(repeat(c.unit, 10'000'000));
    ASSERT_TRUE(start && huge);
    // The frames must match byte for byte over all rows, with no tolerance as in Near.
    EXPECT_TRUE(std::equal(start->Pixels(), start->Pixels() + size_t(start->Pitch()) * kH, huge->Pixels()))
        << "the long text shows otherwise than its start";
    // Text made only of newlines has no glyphs, so for it only the equality of the two frames is
    // checked.
    if (c.unit != "\n") {
      ASSERT_TRUE(label->RenderedTexture());
      EXPECT_LE(label->RenderedTexture()->Width(), std::max(kW, int(std::ceil(800 * kScale))));
      EXPECT_LE(label->RenderedTexture()->Height(), std::max(kH, int(std::ceil(300 * kScale))));
      EXPECT_GT(Ink(*huge, 0, 0, kW - 1, kH - 1), 0);
      EXPECT_EQ(log.Count("Text too large to draw in full"), 1);
    }
    // The next case makes its own label at the same place, so this one is destroyed and a frame is
    // run before that.
    Destroy(label->GetGameObject());
    Frame();
  }
}

TEST_F(UiRender, OddTextInputDrawsSafely) {
  // The bytes ff and fe never occur in UTF-8, and e2 82 is the start of a three-byte character
  // that breaks off at the space. The readable words around them must still give a texture.
  Text* label = MakeText("Label", root, {0, 0}, {1200, 300}, std::string("ok \xff\xfe bad \xe2\x82 cut"));
  Frame();
  EXPECT_TRUE(label->RenderedTexture());
  label->text = "";
  Frame();
  // Empty text must drop the texture left from the previous string instead of showing it again.
  EXPECT_FALSE(label->RenderedTexture());
  label->text = "Hi";
  label->fontSize = 1000000;  // clamped
  label->lineSpacing = std::numeric_limits<float>::quiet_NaN();
  // The zero-sized box comes on top of the huge font size and the NaN spacing, so one frame has to
  // cope with all three at once.
  GameObject::Find("Label")->GetComponent<RectTransform>()->SetSizeDelta({0, 0});
  Frame();
  EXPECT_TRUE(label->RenderedTexture());
  label->fontSize = -5;
  Frame();
  EXPECT_TRUE(label->RenderedTexture());
}
