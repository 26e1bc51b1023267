#pragma once
// The free canvas's stroke tools. Every stroke is a row of small sprite objects ("marks")
// made from a template along the finger's path; a sticker is one sprite object that follows
// the finger. A finished stroke or sticker is one DrawElement, the unit of undo. The tools
// own what they create (as children) until undo or trash destroys it.
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/render/ParticleSystem.h"

namespace Assets::Scripts::Draw {

class DrawElement {
 public:
  std::vector<engine::Ref<engine::GameObject>> SceneObjects;
};

class DrawingTool : public engine::Behaviour {
 public:
  virtual engine::Color GetColor() const { return color_; }
  virtual void SetColor(engine::Color color) { color_ = color; }
  engine::Ref<engine::ParticleSystem> SparkleEffect;
  int SortingOrder = 0;

  virtual void BeginTouch(engine::Vec3 position) { (void)position; }
  virtual void Moved(engine::Vec3 position) { (void)position; }
  // Absent position: the touch ended off the canvas.
  virtual std::unique_ptr<DrawElement> EndTouch(std::optional<engine::Vec3> position) {
    (void)position;
    return nullptr;
  }

 protected:
  engine::Color color_ = engine::Color::Black();
};

class PencilTool : public DrawingTool {
 public:
  engine::ObjectTemplate TrazoTemplate;
  float DistanciaEntrePuntos = 10;
  bool RandomRotation = false;
  std::optional<engine::Vec3> lastPrintedPosition;
  bool isDrawing = false;
  static inline std::mt19937 random;
  std::unique_ptr<DrawElement> trazoActual;

  void BeginTouch(engine::Vec3 position) override;
  void Moved(engine::Vec3 position) override;
  std::unique_ptr<DrawElement> EndTouch(std::optional<engine::Vec3> position) override;

 protected:
  void Start() override;

 private:
  void DrawToward(engine::Vec3 p);
  void LayTrace(engine::Vec3 a, engine::Vec3 b);
  void PlaceMark(engine::Vec3 q);
};

class EraserTool : public PencilTool {
 public:
  engine::Color GetColor() const override { return engine::Color::White(); }
  void SetColor(engine::Color) override { color_ = engine::Color::White(); }
};

class StickerTool : public DrawingTool {
 public:
  engine::ObjectTemplate StickerTemplate;
  std::shared_ptr<engine::Sprite> Sticker;
  engine::Ref<engine::GameObject> currentPoint;
  bool isDrawing = false;

  void BeginTouch(engine::Vec3 position) override;
  void Moved(engine::Vec3 position) override;
  std::unique_ptr<DrawElement> EndTouch(std::optional<engine::Vec3> position) override;
};

}  // namespace Assets::Scripts::Draw
