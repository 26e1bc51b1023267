#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/AppRunner.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/core/AnalyticsManager.h"
#include "game/helpers/RandomHelper.h"
#include "game/puzzle/PuzzleGameManager.h"
#include "scenes/dialogs/DialogTemplates.h"
#include "scenes/menus/MenuScenes.h"
#include "scenes/puzzle/PuzzleScenes.h"
#include "support/LevelLog.h"
#include "support/TempFiles.h"

using namespace engine;

namespace {

using testsupport::LevelLog;

AppOptions Headless(double seconds, std::string script) {
  AppOptions o;
  o.headless = true;
  o.width = 1280, o.height = 720;
  o.scene = "Puzzle";
  o.seconds = seconds;
  o.dt = 1.0 / 30;
  o.scriptText = std::move(script);
  return o;
}

// The order the first board offers its pieces in, for a run with this seed.
std::vector<std::string> OfferOrder(uint32_t seed) {
  Assets::Helpers::RandomHelper::SetSeed(seed);
  AppRunner runner(Headless(0.2, ""));
  scenes::RegisterPuzzleScenes(runner.GetWorld());
  runner.Run();
  std::vector<std::string> names;
  if (PuzzleGameManager* m = PuzzleGameManager::instance())
    if (Puzzle* board = m->currentPuzzle.Get())
      for (auto& p : board->Pieces) names.push_back(p->Name().substr(0, p->Name().size() - 5));
  return names;
}

}  // namespace

// A whole board played headless like a child would: every piece dragged from the tray onto
// its silhouette (the first grabbed 30 px off its centre), the balloons, Next, the next board.
TEST(PuzzleRoad, AWholeBoardThenNextShowsTheFollowingBoard) {
  testsupport::TempDir dir;
  Platform::SetDataDir(dir.Path());
  PuzzleGameManager::PuzzleIndex = 0;
  PuzzleGameManager::StartWithLoadingImage = false;
  const uint32_t seed = 4242;
  std::vector<std::string> order = OfferOrder(seed);
  ASSERT_EQ(order.size(), 5u);  // the barnyard

  // The tray's centre on a 1280 x 720 screen (0.58 px per world unit), and 30 px off it.
  const float ppu = 720 / 1242.0f;
  const float trayX = 640 + scenes::kTrayX * ppu, trayY = 360 - scenes::kTrayY * ppu;
  std::ostringstream script;
  double t = 1.0;
  script << t << " screenshot " << (dir / "unfinished.png") << "\n";
  for (size_t i = 0; i < order.size(); ++i, t += 1.6) {
    if (i == 0)
      script << t << " drag " << trayX + 30 << " " << trayY - 10 << " @" << order[i] << "Silhouette 0.7 0\n";
    else
      script << t << " drag @" << order[i] << "Piece @" << order[i] << "Silhouette 0.7 0\n";
  }
  script << t + 2.5 << " screenshot " << (dir / "balloons.png") << "\n";
  double next = t + 16;  // 200 balloons, each wait a whole number of 30 Hz frames
  script << next << " tap @NextButton\n";
  script << next + 3 << " screenshot " << (dir / "next.png") << "\n";

  std::vector<std::string> levels;
  AnalyticsManager::SetInstance(std::make_unique<LevelLog>(&levels));
  Assets::Helpers::RandomHelper::SetSeed(seed);
  {
    AppRunner runner(Headless(next + 3.5, script.str()));
    scenes::RegisterPuzzleScenes(runner.GetWorld());
    scenes::RegisterDialogTemplates();
    EXPECT_EQ(runner.Run(), kExitOk);
    EXPECT_TRUE(runner.Script().Finished());
    EXPECT_EQ(runner.Script().ErrorCount(), 0);
    EXPECT_EQ(runner.GetWorld().ActiveScene(), "Puzzle");
    PuzzleGameManager* m = PuzzleGameManager::instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(PuzzleGameManager::PuzzleIndex, 1);
    ASSERT_NE(m->currentPuzzle.Get(), nullptr);
    EXPECT_EQ(m->currentPuzzle->PuzzleName, "jungle");
    EXPECT_FALSE(m->NextButton->ActiveSelf());
    EXPECT_TRUE(m->currentPuzzle->ActivePiece->IsInPiecesTray);
  }
  AnalyticsManager::SetInstance(nullptr);
  EXPECT_EQ(levels, (std::vector<std::string>{"start Puzzle-barnyard", "end Puzzle-barnyard", "start Puzzle-jungle"}));
  for (const char* shot : {"unfinished.png", "balloons.png", "next.png"})
    EXPECT_TRUE(std::filesystem::exists(dir / shot)) << shot;
  if (const char* keep = std::getenv("WIMBLY_KEEP_SHOTS"))
    for (const char* shot : {"unfinished.png", "balloons.png", "next.png"})
      std::filesystem::copy_file(dir / shot, std::string(keep) + "/" + shot,
                                 std::filesystem::copy_options::overwrite_existing);
}

// In and out from the games hub: its puzzle button, a board from the menu behind the curtain,
// Back to the menu (the curtain rises again), Back to the hub (the flag is cleared).
TEST(PuzzleRoad, FromTheGamesHubToABoardAndBack) {
  testsupport::TempDir dir;
  Platform::SetDataDir(dir.Path());
  PuzzleGameManager::StartWithLoadingImage = false;
  AppOptions o = Headless(9,
                          "0.5 tap @PuzzleButton\n"
                          "1.5 tap @PuzzleBoard3\n"
                          "3.5 screenshot " +
                              (dir / "sea.png") +
                              "\n"
                              "4.0 tap @BackButton\n"
                              "6.5 tap @BackButton\n"
                              "8.0 screenshot " +
                              (dir / "hub.png") + "\n");
  o.scene = "GameMode";
  AppRunner runner(o);
  scenes::RegisterMenuScenes(runner.GetWorld());
  scenes::RegisterPuzzleScenes(runner.GetWorld());
  scenes::RegisterDialogTemplates();
  std::vector<std::string> seen;
  bool curtainRose = false;
  runner.GetWorld().AddHook(FramePhase::EndOfFrame, [&] {
    const std::string& scene = runner.GetWorld().ActiveScene();
    if (seen.empty() || seen.back() != scene) seen.push_back(scene);
    if (scene == "Puzzle" && PuzzleGameManager::instance() && PuzzleGameManager::instance()->currentPuzzle) {
      EXPECT_EQ(PuzzleGameManager::instance()->currentPuzzle->PuzzleName, "sea");
    }
    if (GameObject* c = GameObject::Find("Courtain"); c && scene == "PuzzleMenu" && c->GetTransform()->Position().y < 0)
      curtainRose = true;  // coming back from the board, the menu opens behind the curtain
  });
  EXPECT_EQ(runner.Run(), kExitOk);
  EXPECT_EQ(runner.Script().ErrorCount(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"GameMode", "PuzzleMenu", "Puzzle", "PuzzleMenu", "GameMode"}));
  EXPECT_TRUE(curtainRose);
  EXPECT_FALSE(PuzzleGameManager::StartWithLoadingImage);
  EXPECT_EQ(PuzzleGameManager::PuzzleIndex, 2);
}

// The puzzle menu shows it scrolls: at 16:9 and 4:3 (and wider or narrower rows) a card is cut
// by each edge of the screen, a good part of it showing and a good part hidden, and the first
// board is the leftmost whole card.
TEST(PuzzleRoad, TheMenuRowShowsACardCutByEachEdge) {
  constexpr float kSpacing = 440, kCard = 400;
  for (float width : {2208.0f, 1656.0f, 2484.0f, 2898.0f, 1987.0f, 3000.0f}) {
    SCOPED_TRACE("view " + std::to_string(width));
    float first = scenes::PuzzleRingFirstX(width, kSpacing, kCard);
    float half = width / 2;
    EXPECT_GE(first - kCard / 2, -half);             // whole
    EXPECT_LT(first - kSpacing - kCard / 2, -half);  // the one before it is not
    for (float edge : {-half, half}) {
      // The card whose box holds the edge: a lattice point within half a card of it.
      float k = std::round((edge - first) / kSpacing), centre = first + k * kSpacing;
      float shown = edge > 0 ? edge - (centre - kCard / 2) : (centre + kCard / 2) - edge;
      EXPECT_GE(shown, 0.2f * kCard) << "at the edge " << edge;
      EXPECT_LE(shown, 0.8f * kCard) << "at the edge " << edge;
    }
  }
  testsupport::TempDir dir;
  Platform::SetDataDir(dir.Path());
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    AppOptions o = Headless(0.5, "");
    o.scene = "PuzzleMenu";
    o.width = w, o.height = h;
    AppRunner runner(o);
    scenes::RegisterPuzzleScenes(runner.GetWorld());
    ASSERT_TRUE(runner.Start());
    for (int i = 0; i < 5; ++i) runner.StepFrame();
    Rect view = Camera::Main()->VisibleWorldRect();
    int cutLeft = 0, cutRight = 0, whole = 0;
    float leftmostWhole = 1e9f, board1 = 0;
    for (int i = 1; i <= 13; ++i) {
      GameObject* card = GameObject::Find("PuzzleBoard" + std::to_string(i));
      ASSERT_NE(card, nullptr);
      Rect r = RectTransform::Of(card)->WorldRect();
      if (r.x < view.x && r.XMax() > view.x + 0.2f * r.width) ++cutLeft;
      if (r.XMax() > view.XMax() && r.x < view.XMax() - 0.2f * r.width) ++cutRight;
      if (r.x >= view.x && r.XMax() <= view.XMax()) ++whole, leftmostWhole = std::min(leftmostWhole, r.x);
      if (i == 1) board1 = r.x;
    }
    EXPECT_EQ(cutLeft, 1);
    EXPECT_EQ(cutRight, 1);
    EXPECT_EQ(whole, 4);
    EXPECT_FLOAT_EQ(board1, leftmostWhole);
    runner.Finish();
  }
}
