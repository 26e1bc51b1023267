// Boards and the puzzle screen: the shuffled offer order, the tray, the celebration and Next,
// the curtain, Back; built from small boards of bare pieces (no pictures needed).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/SoundManager.h"
#include "game/helpers/RandomHelper.h"
#include "game/puzzle/Baloon.h"
#include "game/puzzle/PuzzleGameManager.h"
#include "support/LevelLog.h"
#include "support/PuzzleFixture.h"
#include "support/TempFiles.h"

using namespace engine;

namespace {

using testsupport::LevelLog;

// The middle of the tray. An offered piece rests here, so the tests start their drags from this
// point.
constexpr Vec3 kTray{-800, -200, 0};

// A board of `count` bare pieces, silhouettes in a row at y 300.
ObjectTemplate Board(const std::string& name, int count) {
  // The builder runs later and possibly more than once, so it captures name and count by value.
  return ObjectTemplate(name, [name, count](Transform* parent) {
    GameObject* root = CreateGameObject(name, parent);
    auto* puzzle = root->AddComponent<Puzzle>();
    puzzle->PuzzleName = name;
    GameObject* tray = CreateGameObject("PiecesTray", root->GetTransform());
    tray->GetTransform()->SetPosition(kTray);
    // The tray reaches 200 to each side of its centre, the border that the drag and sound test
    // crosses.
    tray->AddComponent<BoxCollider2D>()->size = {400, 400};
    puzzle->PiecesTray = tray;
    for (int i = 0; i < count; ++i) {
      // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "P" + std::to_string(i).
      std::string n = "P";
      n += std::to_string(i);
      GameObject* target = CreateGameObject(n + "Silhouette", root->GetTransform());
      // The silhouettes stand 300 apart: -400, -100, 200 and so on.
      target->GetTransform()->SetPosition({-400.0f + i * 300, 300, 0});
      GameObject* go = CreateGameObject(n + "Piece", root->GetTransform());
      go->AddComponent<SpriteRenderer>();
      go->AddComponent<BoxCollider2D>()->size = {200, 200};
      auto* piece = go->AddComponent<Piece>();
      piece->target = target;
      // Half size in the tray, full size outside it.
      piece->PiecesTrayScale = 0.5f;
      puzzle->Pieces.push_back(piece);
    }
    return root;
  });
}

class BoardTest : public testsupport::PuzzleWorld {
 protected:
  // The seed, the board index and the loading flag are static and outlive a test, so they are set
  // afresh for each one. The fixed seed also makes the shuffles the same on each run.
  BoardTest() {
    AnalyticsManager::SetInstance(std::make_unique<LevelLog>(&levels));
    Assets::Helpers::RandomHelper::SetSeed(1234);
    PuzzleGameManager::PuzzleIndex = 0;
    PuzzleGameManager::StartWithLoadingImage = false;
    world.RegisterScene("PuzzleMenu", [] { CreateGameObject("MenuMarker"); });
  }
  // LevelLog holds a pointer to levels. The destructor body runs before the members are destroyed,
  // so the log is gone before the vector it writes to.
  ~BoardTest() override { AnalyticsManager::SetInstance(nullptr); }

  // The puzzle screen with these boards; balloons are quick (`balloons` of them).
  PuzzleGameManager* Screen(std::vector<ObjectTemplate> boards, int64_t balloons = 4) {
    BuildScope build;
    GameObject* curtain = CreateGameObject("Courtain");
    // 1400 is the open position, above the board; the curtain tests compare against it.
    curtain->GetTransform()->SetPosition({0, 1400, 0});
    GameObject* celebrationObject = CreateGameObject("BaloonCelebration");
    RectTransform::Of(celebrationObject)->SetSize({1000, 10});
    celebrationObject->GetTransform()->SetPosition({0, -800, 0});
    auto* celebration = celebrationObject->AddComponent<BaloonCelebration>();
    celebration->BaloonCount = balloons;
    celebration->BaloonTemplates.push_back(ObjectTemplate("B", [](Transform* p) {
      GameObject* go = CreateGameObject("Baloon", p);
      go->AddComponent<Baloon>();
      return go;
    }));
    GameObject* next = CreateGameObject("NextButton");
    next->AddComponent<Button>();
    GameObject* back = CreateGameObject("BackButton");
    back->AddComponent<Button>();
    auto* m = CreateGameObject("PuzzleGameManager")->AddComponent<PuzzleGameManager>();
    m->Courtain = curtain;
    m->Celebration = celebration;
    m->NextButton = next;
    m->BackButton = back;
    m->puzzleSpawnPoint = CreateGameObject("PuzzleSpawnPoint");
    m->puzzlesTemplates = std::move(boards);
    return m;
  }

  Puzzle* Current(PuzzleGameManager* m) { return m->currentPuzzle.Get(); }
  // Drags the offered piece onto its silhouette.
  Piece* PlaceOffered(Puzzle* board) {
    // Held from before the drag, because once the piece snaps the board offers the next one and
    // ActivePiece no longer names this one.
    Piece* p = board->ActivePiece.Get();
    Vec3 goal = p->target->GetTransform()->Position();
    DragTo(0, p->GetTransform()->Position().XY(), goal.XY());
    Up(0, goal.XY());
    return p;
  }

  std::vector<std::string> levels;
};

TEST_F(BoardTest, EveryPlayThroughShufflesAnewAndOffersInDrawingOrder) {
  PuzzleGameManager* m = Screen({Board("Farm", 5)});
  Frames(8);  // the first piece has grown into the tray
  // Collects the distinct orders of six rounds. Five pieces have 120 orders, and one that kept
  // coming back would leave a single entry.
  std::set<std::vector<std::string>> orders;
  for (int round = 0; round < 6; ++round) {
    Puzzle* board = Current(m);
    ASSERT_NE(board, nullptr);
    std::vector<std::string> shuffled, offered;
    for (size_t i = 0; i < board->Pieces.size(); ++i) {
      Piece* p = board->Pieces[i].Get();
      shuffled.push_back(p->Name());
      // The place in the shuffled list is also the drawing order, so a piece offered later is
      // drawn above the earlier ones.
      EXPECT_EQ(p->GetComponent<SpriteRenderer>()->SortingOrder(), static_cast<int>(i));
    }
    while (board->ActivePiece && !board->ActivePiece->IsPlaced) offered.push_back(PlaceOffered(board)->Name());
    // The pieces were recorded as they were placed, so this ties the order of the offers to the
    // shuffled list.
    EXPECT_EQ(offered, shuffled);
    orders.insert(shuffled);

    Frames(15);  // balloons out, Next shown
    ASSERT_TRUE(m->NextButton->ActiveSelf());
    m->NextButton_Clicked();  // one board: Next brings the same board again
    // Long enough for the curtain to close and open again and for the new board to offer its first
    // piece.
    Frames(30);
  }
  EXPECT_GT(orders.size(), 1u);
}

TEST_F(BoardTest, AOnePieceBoardCelebratesTheMomentItSnaps) {
  PuzzleGameManager* m = Screen({Board("Solo", 1)});
  Frames(8);
  Puzzle* board = Current(m);
  Piece* p = board->ActivePiece.Get();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsInPiecesTray && p->IsVisible && p->IsDraggable && p->BounceInTray);
  EXPECT_EQ(p->GetTransform()->Position().XY(), kTray.XY());
  Vec3 goal = p->target->GetTransform()->Position();
  // There is no Up after this: the snap happens during the drag, and the level has to end without
  // waiting for the finger to lift.
  DragTo(0, kTray.XY(), goal.XY());  // the finger is still down

  EXPECT_EQ(levels, (std::vector<std::string>{"start Puzzle-Solo", "end Puzzle-Solo"}));
  EXPECT_GT(m->RunningCoroutines(), 0u);
  EXPECT_FALSE(m->NextButton->ActiveSelf());
}

TEST_F(BoardTest, NextIsShownHalfASecondAfterTheLastBalloonIsOut) {
  PuzzleGameManager* m = Screen({Board("Solo", 1)}, 4);
  Frames(8);
  PlaceOffered(Current(m));
  // 0.5 s wait, 4 balloons at 0.05 s, 0.5 s wait: 1.2 s after the snap (10 ms frames).
  for (int i = 0; i < 110; ++i) world.Step(0.01);
  EXPECT_FALSE(m->NextButton->ActiveSelf());
  // After 1.1 s the four balloons are out, and it is just the last wait that still holds Next
  // back.
  EXPECT_EQ(m->Celebration->GetTransform()->ChildCount(), 4u);
  // This brings the time to 1.3 s, past the 1.2 s mark.
  for (int i = 0; i < 20; ++i) world.Step(0.01);
  EXPECT_TRUE(m->NextButton->ActiveSelf());
}

TEST_F(BoardTest, NextAfterTheLastBoardShowsTheFirst) {
  std::vector<ObjectTemplate> boards;
  for (int i = 0; i < 13; ++i) boards.push_back(Board(std::string("B").append(std::to_string(i)), 1));
  PuzzleGameManager::PuzzleIndex = 12;
  PuzzleGameManager* m = Screen(boards);
  Frames(8);
  EXPECT_EQ(Current(m)->PuzzleName, "B12");
  PlaceOffered(Current(m));
  Frames(12);
  m->NextButton_Clicked();
  // The button is hidden and the index wraps from 12 to 0 within the click itself, while the board
  // on screen changes later, behind the curtain.
  EXPECT_FALSE(m->NextButton->ActiveSelf());
  EXPECT_EQ(PuzzleGameManager::PuzzleIndex, 0);
  Frames(5);  // the curtain closes over 1 s, then the board changes behind it
  // Still the old board: changing it this early would be seen by the player.
  EXPECT_EQ(Current(m)->PuzzleName, "B12");
  Frames(8);
  EXPECT_EQ(Current(m)->PuzzleName, "B0");
  Frames(12);
  EXPECT_NEAR(m->Courtain->GetTransform()->Position().y, 1400, 0.01f);
}

TEST_F(BoardTest, TheTrayBorderSoundsOnceEachWayAndScalesThePiece) {
  testsupport::TempDir dir;
  // Three seconds is longer than the whole drag, so the first sound is still playing when the
  // second starts and the count can reach 2.
  testsupport::WriteWav(dir / "drag.wav", 3.0);
  GameObject* so = CreateGameObject("SoundManager");
  auto* sm = so->AddComponent<SoundManager>();
  sm->FXSource = CreateGameObject("FX", so->GetTransform())->AddComponent<AudioSource>();
  sm->MusicSource = CreateGameObject("Music", so->GetTransform())->AddComponent<AudioSource>();
  sm->MenuMusicSource = CreateGameObject("MenuMusic", so->GetTransform())->AddComponent<AudioSource>();
  sm->arrastraClip = AudioClip::LoadFile(dir / "drag.wav");
  PuzzleGameManager* m = Screen({Board("Farm", 3)});
  Frames(8);  // grown into the tray
  Piece* p = Current(m)->ActivePiece.Get();
  EXPECT_NEAR(p->GetTransform()->LocalScale().x, 0.5f, 1e-4f);
  Vec2 start = kTray.XY();
  DragTo(0, start, start + Vec2{80, 60});  // about inside the tray
  EXPECT_EQ(sm->FXSource->PlayingOneShots(), 0);
  // The offset from the tray's centre goes from 140 to 440 in steps of 60, past the border at 200.
  // The later moves are outside already and must not sound again.
  for (int i = 1; i <= 6; ++i) Move(0, start + Vec2{80.0f + i * 60, 60});  // out
  EXPECT_EQ(sm->FXSource->PlayingOneShots(), 1);
  EXPECT_FALSE(p->IsInPiecesTray);
  // Half a second for the piece to grow from 0.5 to its full size.
  Frames(30, 1.0 / 60);
  EXPECT_NEAR(p->GetTransform()->LocalScale().x, 1.0f, 1e-4f);
  Move(0, start);  // back in: the board sees it on its next frame
  Frames(1, 1.0 / 60);
  EXPECT_EQ(sm->FXSource->PlayingOneShots(), 2);
  Frames(30, 1.0 / 60);
  EXPECT_NEAR(p->GetTransform()->LocalScale().x, 0.5f, 1e-4f);
  // Dropped away from the tray and its silhouette: it stays, at scale 1, and nothing new comes.
  Move(0, {300, -300});
  // The silhouettes lie at y 300, 600 above this point, so there is nothing near to snap to.
  Up(0, {300, -300});
  Frames(30, 1.0 / 60);
  EXPECT_EQ(p->GetTransform()->Position().XY(), (Vec2{300, -300}));
  EXPECT_NEAR(p->GetTransform()->LocalScale().x, 1.0f, 1e-4f);
  // The same piece stays on offer until it is placed.
  EXPECT_EQ(Current(m)->ActivePiece.Get(), p);
  EXPECT_FALSE(p->IsPlaced);
}

TEST_F(BoardTest, TheCurtainRisesOnlyWhenEnteredFromTheMenu) {
  for (bool fromMenu : {true, false}) {
    SCOPED_TRACE(fromMenu ? "from the menu" : "from elsewhere");
    PuzzleGameManager::StartWithLoadingImage = fromMenu;
    PuzzleGameManager* m = Screen({Board("Farm", 3)});
    Frames(1, 1.0 / 60);
    Frames(1, 1.0 / 60);
    // The closed position is -200. Two short frames after entering from the menu the curtain must
    // still be near it, below -150; otherwise it has been at 1400 from the start.
    float closed = 1400 / -7.0f, open = 1400;
    float y = m->Courtain->GetTransform()->Position().y;
    if (fromMenu)
      EXPECT_LT(y, closed + 50);
    else
      EXPECT_FLOAT_EQ(y, open);
    // With the two frames above this is a little over 0.7 s, by which time the rise has to be
    // finished.
    Frames(42, 1.0 / 60);  // 0.7 s
    EXPECT_NEAR(m->Courtain->GetTransform()->Position().y, open, 0.01f);
    EXPECT_EQ(PuzzleGameManager::StartWithLoadingImage, fromMenu);  // not changed here
    // Empties the world so that the second round builds its screen without the objects of the
    // first.
    for (auto& o : world.Objects()) Destroy(o.get());
    Frames(1);
  }
}

TEST_F(BoardTest, BackClosesTheCurtainOnceThenOpensTheMenu) {
  PuzzleGameManager* m = Screen({Board("Farm", 3)});
  Frames(2);
  m->BackButton_Clicked();
  // Switched off within the click, so a second tap cannot start the closing again.
  EXPECT_FALSE(m->BackButton->GetComponent<Button>()->interactable);
  Frames(5);
  // The curtain is still closing, so the menu scene is not open yet.
  EXPECT_EQ(world.ActiveScene(), "");
  Frames(7);
  EXPECT_EQ(world.ActiveScene(), "PuzzleMenu");
  // The marker is made by the scene's own builder, which proves that the scene was built and not
  // merely named.
  EXPECT_NE(GameObject::Find("MenuMarker"), nullptr);
}

TEST_F(BoardTest, ABadBoardIndexShowsTheFirstBoardWithALogLine) {
  // Set up before the screen, so that a line logged while the board is chosen is caught.
  testsupport::LogWatch log;
  // Far past the two boards below. The fixture's constructor sets the index back to 0 for the next
  // test.
  PuzzleGameManager::PuzzleIndex = 40;
  PuzzleGameManager* m = Screen({Board("A", 1), Board("B", 1)});
  Frames(2);
  ASSERT_NE(Current(m), nullptr);
  EXPECT_EQ(Current(m)->PuzzleName, "A");
  EXPECT_EQ(log.Count("has no board"), 1);
}

}  // namespace
