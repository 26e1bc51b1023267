#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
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

// Dialogs stacked by covers of their own: two hiding and one inert, closed in every order.
// The scene's canvas shows while no hiding cover is left, its buttons answer while no inert
// one is, and what was already off before the first cover stays off.
TEST_F(ModalTest, CoversGiveBackInAnyOrder) {
  GameObject* dialog = CreateGameObject("Gate", canvas->GetTransform());  // opened inside the canvas
  Button* own = CreateGameObject("Answer", dialog->GetTransform())->AddComponent<Button>();
  Button* locked = CreateGameObject("Locked", canvas->GetTransform())->AddComponent<Button>();
  locked->SetInteractable(false);
  input->SetActive(false);
  enum Kind { kHide, kInert };
  const Kind kinds[3] = {kHide, kInert, kHide};
  std::vector<int> order{0, 1, 2};
  do {
    SCOPED_TRACE(::testing::PrintToString(order));
    std::vector<ModalCover> covers;
    for (Kind k : kinds)
      covers.push_back(k == kHide ? UIHelper::HideSceneForModal() : UIHelper::DisableSceneButtonsForModal(dialog));
    EXPECT_EQ(UIHelper::ModalCount(), 3u);
    EXPECT_TRUE(own->interactable);  // the inert dialog's own buttons are its own
    bool open[3] = {true, true, true};
    for (int i : order) {
      covers[size_t(i)].Release();
      open[i] = false;
      const bool covered = open[0] || open[2], inert = open[1];
      EXPECT_EQ(canvas->ActiveSelf(), !covered);
      EXPECT_EQ(painting->ActiveSelf(), !covered);
      EXPECT_EQ(play->interactable, !inert);
      EXPECT_EQ(hidden->interactable, !inert);  // inactive children too
      EXPECT_FALSE(locked->interactable);
      EXPECT_FALSE(input->ActiveSelf());
      EXPECT_TRUE(other->ActiveSelf());
    }
    EXPECT_EQ(UIHelper::ModalCount(), 0u);
  } while (std::next_permutation(order.begin(), order.end()));
}

// Something else that changes a covered object meanwhile has the last word; a cover dropped
// with its dialog (a scene change) gives back too, and one whose objects are gone is harmless.
TEST_F(ModalTest, CoversLeaveLaterChangesAloneAndEndWithTheirHolder) {
  {
    play->SetInteractable(false);  // off before any dialog
    ModalCover inert = UIHelper::DisableSceneButtonsForModal(nullptr);
    ModalCover hide = UIHelper::HideSceneForModal();
    play->SetInteractable(true);  // its own code switched it on while covered
    inert.Release();
    EXPECT_TRUE(play->interactable);  // not put back to how it was before
    EXPECT_FALSE(canvas->ActiveSelf());
  }  // the hiding cover goes with its holder
  EXPECT_TRUE(canvas->ActiveSelf());
  ModalCover hide = UIHelper::HideSceneForModal();
  Destroy(painting);
  Frames(1);
  hide.Release();
  EXPECT_TRUE(canvas->ActiveSelf());
  EXPECT_EQ(UIHelper::ModalCount(), 0u);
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
