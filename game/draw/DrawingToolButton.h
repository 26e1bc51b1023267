#pragma once
// One button of the drawing tool row: its two looks (selected, unselected), an image that
// shows its color or picture, and the kit brush and line scale it draws with. Sticker and
// texture tools are the derived kinds; every other tool draws in a color.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Picture.h"
#include "engine/render/SpriteRenderer.h"
#include "paintkit/LineConfiguration.h"

class DrawingGameManager;

namespace Assets::Scripts::Draw {

class DrawingToolButton : public engine::Behaviour {
 public:
  paintkit::Brush Brush;
  engine::Ref<DrawingGameManager> GameManager;
  engine::Ref<engine::SpriteRenderer> ToolColorImage;
  engine::Ref<engine::SpriteRenderer> UnselectedToolImage;
  engine::Ref<engine::SpriteRenderer> SelectedToolImage;
  bool IsActive = false;
  float LineConfigScale = 1;
  bool HasColor = true;
  bool SparkleEnabled = true;

  void ToolClicked();
  void SelectTool();
  void UnselectTool();
  void ChangeColor(engine::Color color);

 protected:
  void Start() override;
};

class StickerToolButton : public DrawingToolButton {
 public:
  std::shared_ptr<engine::Picture> SelectedTexture;
};

class TextureToolButton : public DrawingToolButton {
 public:
  std::shared_ptr<engine::Picture> SelectedTexture;
};

}  // namespace Assets::Scripts::Draw
