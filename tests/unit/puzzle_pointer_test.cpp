// A finger and the mouse play the puzzle alike: each row runs once with a finger and once
// with the mouse's button. A grab mid-hop ends the hop for good and plays the touch sound, a
// tap on a placed piece replays its bounce and word, a tap bursts a balloon, and a piece let
// go over a button glides clear of it.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/SoundManager.h"
#include "game/puzzle/Baloon.h"
#include "support/PuzzleFixture.h"

using namespace engine;

namespace {

using testsupport::Hand;

class EveryHand : public testsupport::PuzzleWorld, public ::testing::WithParamInterface<Hand> {
 protected:
  int Shots() const { return sounds->FXSource->PlayingOneShots(); }

  Hand hand = GetParam();
  SoundManager* sounds = AddSoundManager();
};

TEST_P(EveryHand, AGrabMidHopEndsTheHopForGoodAndPlaysTheTouchSound) {
  sounds->tocaClip = Clip(0.3);
  Piece* p = MakePiece("Frog", {0, 0, 0}, {900, 400, 0});
  p->BounceInTray = true;
  p->StartCoroutine(p->BouncePieceInTrayAnimation(1.0f));
  Frames(66, 1.0 / 60);  // the hop began 0.1 s ago: the piece is in the air
  float midHop = p->GetTransform()->Position().y;
  ASSERT_GT(midHop, 5);
  ASSERT_EQ(Shots(), 0);
  Press(hand, {0, midHop});
  EXPECT_FALSE(p->BounceInTray);
  EXPECT_EQ(p->DragOwner(), hand == Hand::Finger ? 0 : -1);
  EXPECT_EQ(Shots(), 1);  // the touch sound, once although a finger reaches the piece twice
  float frozen = p->GetTransform()->Position().y;
  Frames(30, 1.0 / 60);
  EXPECT_FLOAT_EQ(p->GetTransform()->Position().y, frozen);  // the hop's fall stopped where it stood
  Slide(hand, {300, midHop});                                // carried along: no hop pulls it back behind the pointer
  EXPECT_FLOAT_EQ(p->GetTransform()->Position().y, frozen);
  Lift(hand, {300, midHop});
  Frames(100);  // ten seconds: no hop comes back
  EXPECT_FLOAT_EQ(p->GetTransform()->Position().y, frozen);
  EXPECT_NEAR(p->GetTransform()->Position().x, 300, 0.01f);
}

TEST_P(EveryHand, ATapOnAPlacedPieceReplaysItsBounceAndWord) {
  Piece* p = MakePiece("Duck", {0, 0, 0}, {0, 300, 0});
  p->PieceSound = Clip(0.5);
  Carry(hand, {0, 0}, {0, 260});
  Lift(hand, {0, 260});
  ASSERT_TRUE(p->IsPlaced);
  Frames(60, 1.0 / 60);  // the drop-and-bounce and the word are over
  ASSERT_FALSE(p->isAnimationRunning);
  ASSERT_EQ(Shots(), 0);
  Press(hand, {20, 310});
  EXPECT_GT(p->GetTransform()->Position().y, 350);  // lifted for the bounce
  EXPECT_EQ(Shots(), 1);                            // its word
  Lift(hand, {20, 310});
  Frames(90, 1.0 / 60);
  EXPECT_NEAR(p->GetTransform()->Position().y, 300, 0.01f);  // back on its place, never dragged
}

TEST_P(EveryHand, ATapBurstsABalloonAndOnlyTheStartOfAPressCounts) {
  sounds->popClip = Clip(0.2);
  auto balloon = [](const char* name, Vec3 at) {
    GameObject* go = CreateGameObject(name);
    go->GetTransform()->SetPosition(at);
    go->AddComponent<BoxCollider2D>()->size = {150, 180};
    go->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Static;
    go->AddComponent<Baloon>();
    return Ref<GameObject>(go);
  };
  Ref<GameObject> a = balloon("A", {0, 0, 0}), b = balloon("B", {60, 40, 0}), far = balloon("Far", {600, 0, 0});
  Frames(1);
  Press(hand, {380, 0});  // next to the far one, then over it
  Slide(hand, {600, 0});
  Frames(3);
  EXPECT_TRUE(far);
  Lift(hand, {600, 0});
  EXPECT_TRUE(far);
  Tap(hand, {30, 20});  // on the two that overlap: both burst
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(far);
  EXPECT_EQ(Shots(), 2);
}

TEST_P(EveryHand, APieceLetGoOverAButtonGlidesClearOfIt) {
  GameObject* canvasObject = CreateGameObject("Canvas");
  canvasObject->AddComponent<Canvas>();
  canvasObject->AddComponent<CanvasScaler>();
  int clicks = 0;
  auto button = [&](const char* name, Vec2 at, float size) {
    RectTransform* rt = RectTransform::Of(CreateGameObject(name, canvasObject->GetTransform()));
    rt->SetSizeDelta({size, size});
    rt->SetAnchoredPosition(at);
    rt->GetGameObject()->AddComponent<Image>();
    rt->GetGameObject()->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
    return rt;
  };
  // The puzzle screen's two buttons: Back in the top left corner, Next in the bottom right.
  struct Case {
    const char* name;
    Vec2 at;
    float size;
    float pieceSize = 200;  // the real boards' pieces are larger than the 120 units' grip
  };
  const Case cases[] = {{"BackButton", {-970, 490}, 170},
                        {"NextButton", {990, -510}, 200},
                        {"Middle", {0, -200}, 170},
                        {"BackButtonLargePiece", {-970, 490}, 170, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* rt = button(c.name, c.at, c.size);
    Piece* p = MakePiece("Ball", {0, 200, 0}, {-900, -500, 0});
    p->GetComponent<BoxCollider2D>()->size = {c.pieceSize, c.pieceSize};
    Frames(1);
    Carry(hand, {0, 200}, c.at + Vec2{10, -10});
    Lift(hand, c.at + Vec2{10, -10});
    Frames(20);
    Rect piece = p->GetComponent<BoxCollider2D>()->Bounds(), area = rt->WorldRect();
    bool overlap = piece.x < area.XMax() && area.x < piece.XMax() && piece.y < area.YMax() && area.y < piece.YMax();
    EXPECT_FALSE(overlap) << "piece at " << piece.Center().x << ", " << piece.Center().y;
    Rect view = Camera::Main()->VisibleWorldRect();
    EXPECT_GE(piece.x, view.x);
    EXPECT_LE(piece.YMax(), view.YMax());
    EXPECT_LE(piece.XMax(), view.XMax());
    EXPECT_GE(piece.y, view.y);
    // Where it came to rest, a tap takes the piece, not the button.
    std::optional<int> owner;
    Press(hand, piece.Center());
    owner = p->DragOwner();
    Lift(hand, piece.Center());
    EXPECT_TRUE(owner.has_value());
    EXPECT_EQ(clicks, 0);
    Destroy(p->GetGameObject());
    Destroy(p->target.Get());
    Destroy(rt->GetGameObject());
    Frames(1);
  }
}

INSTANTIATE_TEST_SUITE_P(FingerAndMouse, EveryHand, ::testing::Values(Hand::Finger, Hand::Mouse),
                         [](const ::testing::TestParamInfo<Hand>& info) {
                           return std::string(testsupport::Name(info.param));
                         });

}  // namespace
