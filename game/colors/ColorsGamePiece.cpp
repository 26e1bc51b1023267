/*
 * Gives a piece its look, its resting place and its answers to being dropped, tapped or placed.
 * The movements are tweens that start and return at once, so the later ones are delayed or chained
 * to follow the earlier. Misses and taps both lead back to GetStartPosition, which depends on the
 * spawn point and the collider's height.
 */
#include "game/colors/ColorsGamePiece.h"

#include "engine/core/Ease.h"
#include "engine/core/Tween.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/colors/ColorsPictures.h"
#include "game/core/SoundManager.h"

using namespace engine;

void ColorsGamePiece::ConfigureColor(const ::RoundColor& roundColor) {
  RoundColor = roundColor;
  std::string picture = NombreObjeto + "_" + roundColor.ColorName;
  if (auto* sr = GetComponent<SpriteRenderer>())
    sr->sprite = ColorsPictures::Load("colorsGame/objetos/" + picture, kPictureSize, kPictureSize);
  GetGameObject()->SetName(picture);
}

float ColorsGamePiece::BottomOffset() const {
  auto* box = GetComponent<BoxCollider2D>();
  return box ? box->size.y / 2 : 0;
}

Vec3 ColorsGamePiece::GetStartPosition() const {
  GameObject* spawn = SpawnPoint.Get();
  Vec3 at = spawn ? spawn->GetTransform()->Position() : GetTransform()->Position();
  return at + Vec3{0, BottomOffset(), 0};
}

void ColorsGamePiece::AnimateNoPlacedPiece() {
  Transform* t = GetTransform();
  Tween::ShakeRotation(t, kShakeSeconds, {0, 0, 30}, 10, 90, true);
  // The delay equals the shake's 0.5 seconds, so the slide begins as the shake ends.
  Tween::Move(t, GetStartPosition(), kReturnSeconds).SetDelay(kReturnDelay).SetEase(Ease::OutCubic);
}

bool ColorsGamePiece::LetGoWherePickedUp() const {
  // Depth is ignored and the limit is strict: a move of (24, 32) is exactly 40 long and counts as
  // a drop.
  return (GetTransform()->Position() - pickedUpAt_).XY().Length() < kTapDistance;
}

void ColorsGamePiece::AnimateTappedPiece() {
  Transform* t = GetTransform();
  // Even, not random: a friendly answer, and the same in every run.
  Tween::ShakeRotation(t, kWiggleSeconds, {0, 0, 12}, 8, 0, true);
  Vec3 home = GetStartPosition();
  // Within half a unit of home, no return tween is started.
  if ((t->Position() - home).Length() > 0.5f)
    Tween::Move(t, home, kReturnSeconds).SetDelay(kWiggleSeconds).SetEase(Ease::OutCubic);
}

void ColorsGamePiece::PlayPieceAnimation() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlaySingle(RoundColor.Audio);
  Transform* t = GetTransform();
  Ref<ColorsGamePiece> self = this;
  Tween::Move(t, t->Position() + Vec3{0, static_cast<float>(UpAnimationDistance), 0}, kRiseSeconds)
      .SetEase(Ease::OutCubic)
      .OnComplete([self] {
        ColorsGamePiece* p = self.Get();
        if (!p) return;
        // Lowered at the top of the jump, so it rises at its drag order and falls at order 0.
        if (auto* sr = p->GetComponent<SpriteRenderer>()) sr->SetSortingOrder(0);
        GameObject* bag = p->target.Get();
        Vec3 rest = bag ? bag->GetTransform()->Position() : p->GetTransform()->Position();
        Tween::Move(p->GetTransform(), rest + Vec3{0, static_cast<float>(p->TargetOffsetY), 0}, kFallSeconds)
            .SetEase(Ease::OutCubic);
      });
}
