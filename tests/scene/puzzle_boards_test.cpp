#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/AppRunner.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/puzzle/PieceArt.h"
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

// Board k on the puzzle screen, headless at w x h, a second after it opened (the first piece
// is in the tray); null when the app does not start. Each in a data folder of its own, so the
// screen count starts afresh and no rating prompt covers a later board.
std::unique_ptr<AppRunner> OpenBoard(size_t k, int w, int h, const testsupport::TempDir& data) {
  Platform::SetDataDir(data.Path());
  PuzzleGameManager::PuzzleIndex = static_cast<int>(k);
  PuzzleGameManager::StartWithLoadingImage = false;
  AppOptions o;
  o.headless = true;
  o.width = w, o.height = h;
  o.scene = "Puzzle";
  o.dt = 1.0 / 30;
  auto runner = std::make_unique<AppRunner>(o);
  scenes::RegisterPuzzleScenes(runner->GetWorld());
  if (!runner->Start()) return nullptr;
  for (int i = 0; i < 30; ++i) runner->StepFrame();
  return runner;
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

// Every board at 16:9 and 4:3: its background's sides in view, its silhouettes all on screen, clear of the tray, of
// Back and of Next and of one another, and every piece big enough to grab. With WIMBLY_KEEP_SHOTS=DIR each board is
// also saved unfinished and finished, to look at.
TEST(PuzzleBoards, EveryBoardLaysOutOnScreenClearOfTheTrayAndTheButtons) {
  const char* keep = std::getenv("WIMBLY_KEEP_SHOTS");
  const auto& boards = scenes::PuzzleBoards();
  ASSERT_GE(boards.size(), 13u);
  struct Size {
    int w, h;
  };
  for (Size size : {Size{1280, 720}, Size{1024, 768}}) {
    for (size_t k = 0; k < boards.size(); ++k) {
      SCOPED_TRACE(boards[k].Name + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
      testsupport::TempDir data;
      auto shown = OpenBoard(k, size.w, size.h, data);
      ASSERT_NE(shown, nullptr);
      AppRunner& runner = *shown;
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

namespace {
// WCAG relative luminance of an sRGB pixel, and the contrast ratio of two.
double Luminance(const uint8_t* px) {
  auto lin = [](uint8_t c) {
    double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(px[0]) + 0.7152 * lin(px[1]) + 0.0722 * lin(px[2]);
}
double Contrast(const uint8_t* a, const uint8_t* b) {
  double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}  // namespace

// Every silhouette of every board, drawn: one flat opaque ink (the horizon behind it does not
// show through) that stands out from what lies under it by at least 3:1, the contrast asked of
// shapes that must be seen.
TEST(PuzzleBoards, EverySilhouetteIsOneOpaqueInkThatReadsOnItsBoard) {
  const auto& boards = scenes::PuzzleBoards();
  for (size_t k = 0; k < boards.size(); ++k) {
    SCOPED_TRACE(boards[k].Name);
    testsupport::TempDir data;
    auto shown = OpenBoard(k, 1280, 720, data);
    ASSERT_NE(shown, nullptr);
    AppRunner& runner = *shown;
    Puzzle* board = PuzzleGameManager::instance()->currentPuzzle.Get();
    ASSERT_NE(board, nullptr);
    auto with = runner.GetRenderer()->ReadPixels();
    for (auto& ref : board->Pieces) ref->target->SetActive(false);
    runner.StepFrame();
    auto without = runner.GetRenderer()->ReadPixels();
    ASSERT_TRUE(with && without);
    const Color inkColor = boards[k].LightSilhouettes ? PieceArt::kLightSilhouette : PieceArt::kDarkSilhouette;
    auto byte = [](float v) { return static_cast<uint8_t>(v * 255 + 0.5f); };
    const uint8_t ink[3] = {byte(inkColor.r), byte(inkColor.g), byte(inkColor.b)};
    Camera* cam = Camera::Main();
    for (auto& ref : board->Pieces) {
      Piece* p = ref.Get();
      SCOPED_TRACE(p->Name());
      Rect s = Bounds(p->target.Get());
      Vec2 a = cam->WorldToScreen({s.x, s.YMax(), 0}), b = cam->WorldToScreen({s.XMax(), s.y, 0});
      const int x0 = std::max(0, int(a.x)), x1 = std::min(with->Width() - 1, int(b.x) + 1);
      const int y0 = std::max(0, int(a.y)), y1 = std::min(with->Height() - 1, int(b.y) + 1);
      auto at = [](const std::shared_ptr<Picture>& pic, int x, int y) {
        return pic->Pixels() + y * pic->Pitch() + x * 4;
      };
      // More ink than what lies below: nearer the ink's colour than the background's.
      auto covers = [&](int x, int y) {
        const uint8_t *w = at(with, x, y), *n = at(without, x, y);
        int toInk = 0, toGround = 0;
        for (int c = 0; c < 3; ++c) toInk += std::abs(w[c] - ink[c]), toGround += std::abs(w[c] - n[c]);
        return toInk < toGround;
      };
      // What lies a few pixels inside its smoothed edge (the drawn picture is scaled up) is the
      // ink itself, whatever lies below.
      const int w = x1 - x0 + 1, h = y1 - y0 + 1;
      std::vector<char> mask(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) mask[y * w + x] = covers(x0 + x, y0 + y);
      const int covered = static_cast<int>(std::count(mask.begin(), mask.end(), 1));
      for (int pass = 0; pass < 4; ++pass) {
        std::vector<char> eroded(mask.size(), 0);
        for (int y = 1; y < h - 1; ++y)
          for (int x = 1; x < w - 1; ++x)
            eroded[y * w + x] = mask[y * w + x] && mask[y * w + x - 1] && mask[y * w + x + 1] &&
                                mask[(y - 1) * w + x] && mask[(y + 1) * w + x];
        mask.swap(eroded);
      }
      int inside = 0, inked = 0, readable = 0;
      double worst = 1e9;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (!mask[y * w + x]) continue;
          ++inside;
          const uint8_t* px = at(with, x0 + x, y0 + y);
          if (!std::equal(px, px + 3, ink)) continue;
          ++inked;
          double c = Contrast(px, at(without, x0 + x, y0 + y));
          worst = std::min(worst, c);
          if (c >= 3) ++readable;
        }
      ASSERT_GT(covered, 1000);
      ASSERT_GT(inside, 300);
      EXPECT_GE(inked, 0.98 * inside);
      EXPECT_GE(readable, 0.98 * inked) << "worst contrast " << worst;
    }
    runner.Finish();
  }
}
