#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/AppRunner.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/physics/Physics2D.h"
#include "engine/base/Platform.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/core/World.h"
#include "game/puzzle/PuzzleGameManager.h"
#include "scenes/puzzle/PuzzleScenes.h"
#include "support/TempFiles.h"

using namespace engine;

namespace {

Rect Bounds(GameObject* go) {
  auto* sr = go ? go->GetComponent<SpriteRenderer>() : nullptr;
  return sr ? sr->WorldBounds() : Rect{};
}
float Overlap(const Rect& a, const Rect& b) {
  float w = std::min(a.XMax(), b.XMax()) - std::max(a.x, b.x), h = std::min(a.YMax(), b.YMax()) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}
Rect ButtonWorldRect(const char* name) {
  GameObject* go = GameObject::Find(name);
  auto* rt = go ? go->GetComponent<RectTransform>() : nullptr;
  return rt ? rt->WorldRect() : Rect{};
}

}  // namespace

// Every piece has its word in every language, as the board names it.
TEST(PuzzleBoards, EveryPieceHasItsWordInEveryLanguage) {
  Audio::RegisterLoaders();
  for (const scenes::PuzzleBoardEntry& board : scenes::PuzzleBoards())
    for (const scenes::PuzzlePieceEntry& piece : board.Pieces)
      for (const char* lang : {"es", "en", "fr", "pt", "ar"}) {
        std::string path = board.SoundsPath + "/" + piece.AudioFile + "_" + lang;
        auto clip = Resources::Load<AudioClip>(path);
        ASSERT_NE(clip, nullptr) << path;
        EXPECT_GT(clip->Length(), 0.25) << path;
        EXPECT_LT(clip->Length(), 2.5) << path;
      }
}

// Every board at 16:9 and 4:3: its background's sides in view, its silhouettes all on screen, clear of the tray, of Back and
// of Next and of one another, and every piece big enough to grab. With WIMBLY_KEEP_SHOTS=DIR
// each board is also saved unfinished and finished, to look at.
TEST(PuzzleBoards, EveryBoardLaysOutOnScreenClearOfTheTrayAndTheButtons) {
  testsupport::TempDir dir;
  Platform::SetDataDir(dir.Path());
  const char* keep = std::getenv("WIMBLY_KEEP_SHOTS");
  const auto& boards = scenes::PuzzleBoards();
  ASSERT_GE(boards.size(), 13u);
  struct Size {
    int w, h;
  };
  for (Size size : {Size{1280, 720}, Size{1024, 768}}) {
    for (size_t k = 0; k < boards.size(); ++k) {
      SCOPED_TRACE(boards[k].Name + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
      PuzzleGameManager::PuzzleIndex = static_cast<int>(k);
      PuzzleGameManager::StartWithLoadingImage = false;
      AppOptions o;
      o.headless = true;
      o.width = size.w, o.height = size.h;
      o.scene = "Puzzle";
      o.dt = 1.0 / 30;
      AppRunner runner(o);
      scenes::RegisterPuzzleScenes(runner.GetWorld());
      ASSERT_TRUE(runner.Start());
      for (int i = 0; i < 30; ++i) runner.StepFrame();
      Puzzle* board = PuzzleGameManager::instance()->currentPuzzle.Get();
      ASSERT_NE(board, nullptr);
      EXPECT_EQ(board->PuzzleName, boards[k].Name);
      std::string base = keep ? std::string(keep) + "/" + boards[k].Name + "_" + std::to_string(size.w) : "";
      if (keep) runner.WriteScreenshot(base + "_unfinished.png");

      Rect view = Camera::Main()->VisibleWorldRect();
      // The background covers the view with its sides in it (a taller screen sees its bleed).
      GameObject* background = GameObject::Find("Background");
      ASSERT_NE(background, nullptr);
      Rect art = Bounds(background);
      EXPECT_LE(art.y, view.y + 0.5f);
      EXPECT_GE(art.YMax(), view.YMax() - 0.5f);
      EXPECT_NEAR(art.x, view.x, 0.5f);
      EXPECT_NEAR(art.XMax(), view.XMax(), 0.5f);
      Rect tray = Bounds(board->PiecesTray.Get());
      Rect back = ButtonWorldRect("BackButton"), next = ButtonWorldRect("NextButton");
      std::vector<Rect> placed;
      for (auto& ref : board->Pieces) {
        Piece* p = ref.Get();
        SCOPED_TRACE(p->Name());
        Rect s = Bounds(p->target.Get());
        EXPECT_GE(std::max(s.width, s.height), 200);
        EXPECT_GE(s.x, view.x);
        EXPECT_LE(s.XMax(), view.XMax());
        EXPECT_GE(s.y, view.y);
        EXPECT_LE(s.YMax(), view.YMax());
        EXPECT_EQ(Overlap(s, tray), 0);
        EXPECT_EQ(Overlap(s, back), 0);
        EXPECT_EQ(Overlap(s, next), 0);
        for (const Rect& other : placed) EXPECT_LT(Overlap(s, other), 0.05f * s.width * s.height);
        placed.push_back(s);
        // The touch area is at least the picture.
        Rect box = p->GetComponent<BoxCollider2D>()->Bounds(), pic = Bounds(p->GetGameObject());
        EXPECT_GE(box.width + 0.5f, pic.width);
        EXPECT_GE(box.height + 0.5f, pic.height);
        EXPECT_NE(p->PieceSound, nullptr);  // its word, in the app's language
      }
      if (keep) {
        // Finished: every piece on its silhouette, as the snaps leave them.
        for (auto& ref : board->Pieces) {
          Piece* p = ref.Get();
          p->IsPlaced = true;
          p->GetTransform()->SetLocalScale(1.0f);
          p->GetTransform()->SetPosition(p->target->GetTransform()->Position());
          p->target->SetActive(false);
        }
        runner.StepFrame();
        runner.WriteScreenshot(base + "_finished.png");
      }
      runner.Finish();
    }
  }
}
