/*
 * Turns BeginTouch, Moved and EndTouch into sprite objects under the tool. The pencil lays marks
 * at a set spacing and gathers them in trazoActual, which EndTouch hands to the caller; the
 * sticker tool drags one object and wraps it in an element at the end. In both, BeginTouch raises
 * isDrawing, and a move or end without it does nothing.
 */
#include "game/draw/DrawingTool.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/SoundManager.h"

using namespace engine;

namespace Assets::Scripts::Draw {

void PencilTool::Start() {
  // The standard default seed, as the other pencils get; each pencil that starts replaces it.
  random = std::mt19937{std::random_device{}()};
  if (SparkleEffect) SparkleEffect->playOnAwake = false;
}

void PencilTool::BeginTouch(Vec3 p) {
  isDrawing = true;
  lastPrintedPosition.reset();
  trazoActual = std::make_unique<DrawElement>();
  DrawToward(p);
  Log::Debug("BeginTouch Processed");
}

void PencilTool::Moved(Vec3 p) {
  if (isDrawing) DrawToward(p);
}

// A move no longer than the spacing leaves lastPrintedPosition alone, so short, slow moves add up
// until they pass it.
void PencilTool::DrawToward(Vec3 p) {
  if (!lastPrintedPosition) {
    PlaceMark(p);
    return;
  }
  float d = (p - *lastPrintedPosition).Length();
  if (!(d > DistanciaEntrePuntos)) return;
  LayTrace(*lastPrintedPosition, p);
  // The last mark can fall short of p; starting the next segment at p keeps the trace on the
  // finger's path.
  lastPrintedPosition = p;
}

void PencilTool::LayTrace(Vec3 a, Vec3 b) {
  float n = (b - a).Length() / DistanciaEntrePuntos;
  Vec3 step = (b - a) / n;
  // With spacing 10 and a length of 25, n is 2.5 and marks fall at 0, 10 and 20. With a length of
  // 20 they fall at 0 and 10, and b is left to the next segment.
  for (int k = 0; k < n; ++k) PlaceMark(a + step * static_cast<float>(k));
}

void PencilTool::PlaceMark(Vec3 q) {
  GameObject* mark = Instantiate(TrazoTemplate, q, 0, GetTransform());
  if (!mark) return;
  if (RandomRotation) {
    // A non-negative 31-bit integer, taken as degrees.
    mark->GetTransform()->SetRotation(static_cast<float>(random() >> 1));
  }
  if (auto* r = mark->GetComponentInChildren<SpriteRenderer>(true)) {
    r->color = GetColor();
    r->SetSortingOrder(SortingOrder);
  }
  lastPrintedPosition = q;
  if (trazoActual) trazoActual->SceneObjects.push_back(mark);
}

std::unique_ptr<DrawElement> PencilTool::EndTouch(std::optional<Vec3> position) {
  if (!isDrawing) return nullptr;
  Vec3 e = position ? *position : lastPrintedPosition.value_or(Vec3{});
  // Must come before trazoActual is moved out, so that the closing marks still join the element.
  DrawToward(e);
  isDrawing = false;
  lastPrintedPosition.reset();
  std::unique_ptr<DrawElement> element = std::move(trazoActual);
  if (!element) element = std::make_unique<DrawElement>();
  if (SparkleEffect) {
    SparkleEffect->startColor = GetColor();
    SparkleEffect->GetTransform()->SetPosition(e);
    SparkleEffect->Play();
    if (SoundManager* sm = SoundManager::instance()) sm->PlaySparkle();
  }
  Log::Debug("EndTouch Processed");
  return element;
}

void StickerTool::BeginTouch(Vec3 p) {
  isDrawing = true;
  GameObject* sticker = Instantiate(StickerTemplate, p, 0, GetTransform());
  currentPoint = sticker;
  if (sticker) {
    if (auto* r = sticker->GetComponentInChildren<SpriteRenderer>(true)) {
      r->sprite = Sticker;
      r->SetSortingOrder(SortingOrder);
    }
  }
  Log::Debug("BeginTouch Processed");
}

void StickerTool::Moved(Vec3 p) {
  if (isDrawing && currentPoint) currentPoint->GetTransform()->SetPosition(p);
}

std::unique_ptr<DrawElement> StickerTool::EndTouch(std::optional<Vec3> position) {
  if (!isDrawing || !currentPoint) return nullptr;
  if (position) currentPoint->GetTransform()->SetPosition(*position);
  // currentPoint still refers to the placed sticker, so clearing isDrawing is what keeps later
  // moves from dragging it.
  isDrawing = false;
  auto element = std::make_unique<DrawElement>();
  element->SceneObjects.push_back(currentPoint);
  Log::Debug("EndTouch Processed");
  return element;
}

}  // namespace Assets::Scripts::Draw
