#pragma once
// An object of the colors game: a piece that takes one of the round's colors, stands on its
// spawn point, and is moved only by a press on its own collider. Dropped on its bag it says
// its color, jumps and falls into the bag; dropped elsewhere it shakes and slides back;
// tapped where it stands it wiggles (its manager has it say its color).
// A scene component on a template; holds weak handles to its spawn point and bag.
#include <string>

#include "engine/core/GameObject.h"
#include "game/colors/RoundColor.h"
#include "game/puzzle/Piece.h"

class ColorsGamePiece : public Piece {
 public:
  engine::Ref<engine::GameObject> SpawnPoint;
  int UpAnimationDistance = 250;
  std::string NombreObjeto;
  ::RoundColor RoundColor;
  int TargetOffsetY = 0;

  static constexpr int kPictureSize = 280;  // world units, square

  // Takes the color and shows "colorsGame/objetos/{object}_{color}"; the object is named
  // after its picture so scripts find it.
  void ConfigureColor(const ::RoundColor& roundColor);
  // Half the height of the box collider.
  float BottomOffset() const;
  // The spawn point raised by BottomOffset: the object stands on it.
  engine::Vec3 GetStartPosition() const;
  // The miss: a shake on the spot, then a slide back to the spawn point.
  void AnimateNoPlacedPiece();
  // Let go where it was picked up (a tap, not a drop): nearer than kTapDistance.
  bool LetGoWherePickedUp() const;
  // The answer to a tap: a small even wiggle, then back to the spawn point if it stood elsewhere.
  void AnimateTappedPiece();

  static constexpr double kShakeSeconds = 0.5, kReturnDelay = 0.5, kReturnSeconds = 0.3;
  static constexpr double kWiggleSeconds = 0.4;
  static constexpr float kTapDistance = 40;  // world units; a small hand's tap wanders a little
  static constexpr double kRiseSeconds = 0.5, kFallSeconds = 0.5;

 protected:
  // The bag stays shown; an object in its bag stays put when pressed.
  void Awake() override {
    SetShowTargetAfterPiecePlaced(true);
    AnimateOnTouch = false;
  }
  // No word to load and no per-frame touch handling: only the press on its own collider moves it.
  void Start() override {}
  void Update() override {}
  // The manager's pick-up stops the object's tweens and stands it upright; no hop, no sound.
  // Where it was picked up is kept to tell a tap from a drop.
  void OnPickedUp() override { pickedUpAt_ = GetTransform()->Position(); }
  void PlayPieceAnimation() override;

 private:
  engine::Vec3 pickedUpAt_;
};
