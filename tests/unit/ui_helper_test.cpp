/*
 * Checks two ways of setting a scene aside for a modal dialog, then the helpers that place
 * rectangles. One way hides the listed root objects and later shows those it hid; the other leaves
 * them visible and switches their buttons off. Both work on objects that UIHelper gathers from the
 * current world, so a test builds its scene first, calls a disabling helper, and then calls the
 * matching enabling one. The rectangle tests compare sizes, anchors and offsets after each call.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/World.h"
#include "game/helpers/RectTransformExtensions.h"
#include "game/helpers/UIHelper.h"
#include "support/WorldFixture.h"

using namespace engine;
using namespace Assets::Helpers;

namespace {

// The scene has one button in plain reach and one under an inactive panel, which a search limited
// to active objects would miss. Decor is the object that the helpers must leave alone.
class ModalTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    canvas = CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    play = CreateGameObject("PlayButton", canvas->GetTransform())->AddComponent<Button>();
    GameObject* panel = CreateGameObject("Panel", canvas->GetTransform());
    hidden = CreateGameObject("LaterButton", panel->GetTransform())->AddComponent<Button>();
    panel->SetActive(false);
    painting = CreateGameObject("PaintingCanvas");
    input = CreateGameObject("ScreenCameraAndInput");
    other = CreateGameObject("Decor");
  }
  GameObject *canvas, *painting, *input, *other;
  Button *play, *hidden;
};

}  // namespace

TEST_F(ModalTest, HidingStyleShowsAgainExactlyWhatItHid) {
  UIHelper::CreateCanvasList();
  // Just the first of the three has a Canvas component here, so having one is not a condition for
  // being listed. The order is checked too.
  ASSERT_EQ(UIHelper::CanvasList().size(), 3u);
  EXPECT_EQ(UIHelper::CanvasList()[0].Get(), canvas);
  EXPECT_EQ(UIHelper::CanvasList()[1].Get(), painting);
  EXPECT_EQ(UIHelper::CanvasList()[2].Get(), input);

  input->SetActive(false);  // already hidden: not listed, so not shown afterwards
  UIHelper::DisableAllCanvasForModal();
  EXPECT_FALSE(canvas->ActiveSelf());
  EXPECT_FALSE(painting->ActiveSelf());
  EXPECT_TRUE(other->ActiveSelf());
  UIHelper::EnableAllCanvas();
  EXPECT_TRUE(canvas->ActiveSelf());
  EXPECT_TRUE(painting->ActiveSelf());
  EXPECT_FALSE(input->ActiveSelf());

  UIHelper::DisableAllCanvasForModal();
  Destroy(painting);
  // Gives the destruction a frame to take effect, so that the list still holds an entry whose
  // object is gone when everything is shown again.
  Frames(1);
  UIHelper::EnableAllCanvas();  // a destroyed entry is skipped
  EXPECT_TRUE(canvas->ActiveSelf());
}

TEST_F(ModalTest, InertStyleSwitchesButtonsOnInactiveChildrenToo) {
  GameObject* dialog = CreateGameObject("Dialog");
  auto* dialogCanvas = dialog->AddComponent<Canvas>();
  auto* ok = CreateGameObject("OkButton", dialog->GetTransform())->AddComponent<Button>();
  UIHelper::ConfigureCanvasForModal(dialogCanvas);
  UIHelper::DisableButtonsInAllCanvasForModal();
  // Comes after the general switch-off, so the dialog's button ends up usable whichever objects
  // that call touched.
  UIHelper::EnableButtonsInComponent(dialog);
  EXPECT_FALSE(play->interactable);
  EXPECT_FALSE(hidden->interactable);
  EXPECT_TRUE(ok->interactable);
  EXPECT_TRUE(canvas->ActiveSelf());
  EXPECT_EQ(dialogCanvas->renderMode, RenderMode::ScreenSpaceCamera);
  EXPECT_FLOAT_EQ(dialogCanvas->planeDistance, 100);
  EXPECT_EQ(dialogCanvas->SortingLayerName(), "modal1");
  // The dialog was made without a scaler, so finding one shows that ConfigureCanvasForModal added
  // it.
  auto* scaler = dialog->GetComponent<CanvasScaler>();
  ASSERT_NE(scaler, nullptr);
  EXPECT_EQ(scaler->screenMatchMode, ScreenMatchMode::Expand);
  EXPECT_EQ(scaler->referenceResolution, (Vec2{2208, 1242}));

  // The reverse of the opening steps: the dialog's buttons go off and those of the scene come
  // back, including the one under the inactive panel.
  UIHelper::DisableButtonsInComponent(dialog);
  UIHelper::EnableButtonsInAllCanvas();
  EXPECT_TRUE(play->interactable);
  EXPECT_TRUE(hidden->interactable);
  EXPECT_FALSE(ok->interactable);
  UIHelper::EnableButtonsInComponent(nullptr);  // nothing happens
}

TEST(UIHelperEmptyScene, NothingListedNothingDone) {
  // No fixture here, so the test makes its own world, before the objects that are to live in it.
  World world;
  GameObject* decor = CreateGameObject("Decor");
  UIHelper::DisableAllCanvasForModal();
  EXPECT_TRUE(UIHelper::CanvasList().empty());
  UIHelper::EnableAllCanvas();
  EXPECT_TRUE(decor->ActiveSelf());
  // Null while no suitable object exists. Decor alone does not count, and the container made next
  // is found once it has its Canvas.
  EXPECT_EQ(UIHelper::FindRootCanvas(), nullptr);
  GameObject* container = CreateGameObject("PuzzleContainer");
  auto* c = container->AddComponent<Canvas>();
  EXPECT_EQ(UIHelper::FindRootCanvas(), c);
}

TEST(RectTransformExtensions, PresetsAndMargins) {
  World world;
  GameObject* root = CreateGameObject("Canvas");
  root->AddComponent<Canvas>();
  RectTransform* parent = RectTransform::Of(CreateGameObject("Parent", root->GetTransform()));
  parent->SetSizeDelta({400, 200});
  RectTransform* rt = RectTransform::Of(CreateGameObject("Child", parent->GetGameObject()->GetTransform()));
  rt->SetSizeDelta({50, 50});

  RectTransformExtensions::SetAnchor(rt, AnchorPresets::StretchAll);
  // With stretched anchors the size is the parent's minus the margins, so four zero margins give
  // the full 400 x 200.
  RectTransformExtensions::SetBottom(rt, 0);
  RectTransformExtensions::SetTop(rt, 0);
  RectTransformExtensions::SetLeft(rt, 0);
  RectTransformExtensions::SetRight(rt, 0);
  EXPECT_EQ(rt->Size(), (Vec2{400, 200}));  // fills the parent exactly

  // 400 - 10 = 390 and 200 - 20 = 180. OffsetMax is measured from the parent's top right corner,
  // so margins that go inwards appear as negative numbers.
  RectTransformExtensions::SetRight(rt, 10);
  RectTransformExtensions::SetTop(rt, 20);
  EXPECT_EQ(rt->Size(), (Vec2{390, 180}));
  EXPECT_EQ(rt->OffsetMax(), (Vec2{-10, -20}));

  RectTransformExtensions::SetAnchor(rt, AnchorPresets::TopRight, 5, -7);
  EXPECT_EQ(rt->AnchorMin(), (Vec2{1, 1}));
  EXPECT_EQ(rt->AnchorMax(), (Vec2{1, 1}));
  EXPECT_EQ(rt->AnchoredPosition(), (Vec2{5, -7}));

  // 42 matches no preset: the anchors keep their top right values from the call before, while the
  // position still changes.
  RectTransformExtensions::SetAnchor(rt, static_cast<AnchorPresets>(42), 1, 2);  // position only
  EXPECT_EQ(rt->AnchorMin(), (Vec2{1, 1}));
  EXPECT_EQ(rt->AnchoredPosition(), (Vec2{1, 2}));

  RectTransformExtensions::SetPivot(rt, PivotPresets::BottomCenter);
  EXPECT_EQ(rt->Pivot(), (Vec2{0.5f, 0}));
  // An unknown pivot preset changes nothing, so the bottom centre pivot stays.
  RectTransformExtensions::SetPivot(rt, static_cast<PivotPresets>(-1));
  EXPECT_EQ(rt->Pivot(), (Vec2{0.5f, 0}));
}
