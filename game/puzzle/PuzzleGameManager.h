#pragma once
// The puzzle screen's manager: shows one board at a time from `puzzlesTemplates`, celebrates
// a finished board with a cheer and balloons, then offers Next (the following board, after the
// last the first) behind a curtain; Back closes the curtain and returns to the puzzle menu.
// One per puzzle scene; holds weak handles to the scene objects it drives.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "game/puzzle/BaloonCelebration.h"
#include "game/puzzle/Puzzle.h"

class PuzzleGameManager : public engine::Behaviour {
 public:
  static PuzzleGameManager* instance() { return instance_.Get(); }
  static inline int PuzzleIndex = 0;
  static inline bool StartWithLoadingImage = false;

  engine::Ref<BaloonCelebration> Celebration;
  engine::Ref<engine::GameObject> Courtain;
  engine::Ref<engine::GameObject> NextButton;
  engine::Ref<engine::GameObject> BackButton;
  std::vector<engine::ObjectTemplate> puzzlesTemplates;
  engine::Ref<engine::GameObject> puzzleSpawnPoint;
  float courtainStartY = 0;
  engine::Ref<Puzzle> currentPuzzle;

  void PuzzleCompleted();
  const engine::ObjectTemplate* GetNextPuzzle() const;
  void ContinueToNextPuzzle();
  void NextButton_Clicked();
  void BackButton_Clicked();

 protected:
  void Awake() override { instance_ = this; }
  void Start() override;

 private:
  void StartPuzzle();
  engine::Task Celebrate();
  engine::Vec3 OpenPosition() const { return {0, courtainStartY, 0}; }
  engine::Vec3 ClosedPosition() const { return {0, courtainStartY / -7, 0}; }
  static inline engine::Ref<PuzzleGameManager> instance_;
};
