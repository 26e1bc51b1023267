#pragma once
// The colors game: rounds of three colors, each a few sequences of three objects that the
// child sorts into the bags of their colors; confetti, a cheer and Next at the end of a round,
// Back to the main menu behind the curtain. One per "ColorsGame" scene; holds weak handles
// to the scene's objects and to the objects it creates.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "game/colors/ColorsGamePiece.h"
#include "game/colors/ColorsGameTarget.h"
#include "game/colors/RoundColor.h"

class ColorsGameManager : public engine::Behaviour {
 public:
  using Clip = std::shared_ptr<engine::AudioClip>;

  std::vector<std::string> SufijosColores;
  Clip NoNoSound;
  Clip BackgroundMusic;
  engine::Ref<engine::Button> BackButton;
  engine::Ref<engine::GameObject> NextButton;
  // While set, the scene opens with the curtain rising; nothing clears it.
  static inline bool StartWithLoadingImage = true;
  std::vector<engine::Ref<engine::GameObject>> SpawnPoints;
  std::vector<engine::ObjectTemplate> PiecesTemplate;
  std::vector<engine::Ref<ColorsGameTarget>> Targets;
  int SnapDistance = 200;
  int pieceTemplateIndex = 0;
  std::vector<engine::Ref<ColorsGamePiece>> activePieces;
  std::vector<engine::Ref<ColorsGamePiece>> roundPieces;
  std::vector<engine::ObjectTemplate> roundTemplates;
  std::vector<RoundColor> roundColors;
  int64_t roundIndex = 0;
  engine::Ref<ColorsGamePiece> ActivePiece;
  std::vector<Clip> SonidosColores;
  int sequenceIndex = 0;
  int colorIndex = 0;
  engine::Ref<engine::Transform> Courtain;
  float courtainStartY = 0;

  static constexpr double kSpawnWait = 0.5, kGrowSeconds = 0.5, kGrowStagger = 0.3, kCurtainSeconds = 0.7;

  void ButtonBack_Clicked();
  void NextButton_Clicked();
  engine::Task StartNextSequence();

  void Piece_OnPiecePlaced(Piece* sender);
  void Piece_OnBeginDrag(Piece* sender);
  void Piece_OnEndDrag(Piece* sender);

  // The remote round length, kept playable: 1 .. templates / 3 (one warning line otherwise).
  static int RoundLength(int64_t remote, size_t templateCount);
  // Round set-up: the next three colors, the round's templates, the bags in their colors.
  void InitializeGame();
  void SpawnPieces();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void LoadSounds();
  engine::Task Celebrate();
  void ClearPieces();
  // The screen cadence counts this screen: once per visit, at the scene's start.
  void ScreenShown();
  // An interstitial after every AdsFrequenceColorsGame rounds: at the end of each round's
  // celebration, before Next shows (Next shows either way).
  void RoundCelebrated();
  bool leaving_ = false;
};
