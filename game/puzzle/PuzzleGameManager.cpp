/*
 * Runs the boards of one scene in a loop: StartPuzzle replaces the current board with the one at
 * `PuzzleIndex`, the finished board calls PuzzleCompleted, and the celebration ends by showing
 * Next, which advances the index and starts over. The index and the loading flag are static, so
 * the menu can set them before this scene exists.
 */
#include "game/puzzle/PuzzleGameManager.h"

#include "engine/base/Log.h"
#include "engine/core/Ease.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "game/core/SoundManager.h"
#include "game/helpers/UIHelper.h"
#include "game/monetisation/ScreensManager.h"

using namespace engine;
using Assets::Helpers::UIHelper;

namespace {
void Tick() {
  if (auto* sm = SoundManager::instance()) sm->PlayTick();
}
void StopSounds() {
  if (auto* sm = SoundManager::instance()) sm->StopAll();
}
}  // namespace

void PuzzleGameManager::Start() {
  if (GameObject* next = NextButton.Get()) next->SetActive(false);
  if (GameObject* c = Courtain.Get()) {
    // Must be read before the curtain moves, since both its positions derive from this height: a
    // start at y 700 gives open 700 and closed -100.
    courtainStartY = c->GetTransform()->Position().y;
    if (StartWithLoadingImage) {
      c->GetTransform()->SetPosition(ClosedPosition());
      Tween::Move(c->GetTransform(), OpenPosition(), 0.7).SetEase(Ease::InQuad);
    }
  }
  StartPuzzle();
}

const ObjectTemplate* PuzzleGameManager::GetNextPuzzle() const {
  if (PuzzleIndex < 0 || PuzzleIndex >= static_cast<int>(puzzlesTemplates.size())) return nullptr;
  return &puzzlesTemplates[PuzzleIndex];
}

void PuzzleGameManager::StartPuzzle() {
  // The old board goes before the new one is looked up, so two boards are not left in play
  // together.
  if (Puzzle* old = currentPuzzle.Get()) Destroy(old->GetGameObject());
  currentPuzzle = nullptr;
  const ObjectTemplate* t = GetNextPuzzle();
  if (!t || !*t) {
    // A bad index must not leave the child on an empty screen: show the first board.
    std::string line = "Puzzle index ";
    line += std::to_string(PuzzleIndex);
    line += " has no board; showing the first / sin tablero";
    Log::Warning(line);
    PuzzleIndex = 0;
    t = GetNextPuzzle();
    if (!t || !*t) return;
  }
  GameObject* spawn = puzzleSpawnPoint.Get();
  Vec3 at = spawn ? spawn->GetTransform()->Position() : Vec3{};
  GameObject* board = Instantiate(*t, at, 0, spawn ? spawn->GetTransform() : nullptr);
  currentPuzzle = board ? board->GetComponent<Puzzle>() : nullptr;
  // Each new board is a screen of the cadence.
  if (ScreensManager* s = ScreensManager::instance()) s->NewScreenDisplayed(false);
}

void PuzzleGameManager::PuzzleCompleted() { StartCoroutine(Celebrate()); }

// Next appears last, so the child cannot move on while the balloons are still being awaited.
Task PuzzleGameManager::Celebrate() {
  co_await Wait(0.5);
  if (auto* sm = SoundManager::instance()) sm->PlayYeah();
  if (BaloonCelebration* c = Celebration.Get()) co_await c->Celebrate();
  co_await Wait(0.5);
  if (GameObject* next = NextButton.Get()) next->SetActive(true);
}

void PuzzleGameManager::NextButton_Clicked() {
  Tick();
  int count = static_cast<int>(puzzlesTemplates.size());
  // With 13 boards, index 11 leads to 12 and 12 back to 0; with an empty list the index stays 0.
  PuzzleIndex = PuzzleIndex + 1 < count ? PuzzleIndex + 1 : 0;
  ContinueToNextPuzzle();
  if (GameObject* next = NextButton.Get()) next->SetActive(false);
}

void PuzzleGameManager::ContinueToNextPuzzle() {
  GameObject* c = Courtain.Get();
  if (!c) {
    StopSounds();
    StartPuzzle();
    return;
  }
  // The swap waits until the curtain has closed, so the change of boards stays hidden. The manager
  // may be gone by then, hence the weak handle.
  Ref<PuzzleGameManager> self = this;
  Tween::Move(c->GetTransform(), ClosedPosition(), 1).OnComplete([self] {
    if (!self) return;
    StopSounds();
    self->StartPuzzle();
    if (GameObject* curtain = self->Courtain.Get()) Tween::Move(curtain->GetTransform(), self->OpenPosition(), 1);
  });
}

void PuzzleGameManager::BackButton_Clicked() {
  Tick();
  UIHelper::DisableButton(BackButton.Get());
  // Captures nothing, so it can run at the end of the tween without depending on this manager.
  auto leave = [] {
    StopSounds();
    SceneManager::LoadScene("PuzzleMenu");
  };
  if (GameObject* c = Courtain.Get())
    Tween::Move(c->GetTransform(), ClosedPosition(), 1).OnComplete(leave);
  else
    leave();
}
