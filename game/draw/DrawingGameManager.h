#pragma once
// The manager of the "Draw" scene: joins the tool row, the three palettes and the painting
// kit's line configuration, plays the curtain and the sparkle at each stroke end, and reports
// the page to analytics. The page and the scene to return to are handed over in statics.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "game/draw/ColorPallete.h"
#include "game/draw/DrawingToolButton.h"
#include "paintkit/LineConfiguration.h"
#include "paintkit/PageConfiguration.h"

namespace paintkit {
class PaintingCanvas;
}

class DrawingGameManager : public engine::Behaviour, public IPalleteListener {
 public:
  static inline std::shared_ptr<paintkit::PageConfiguration> PageConfig;
  static inline std::string PageConfigName;
  static inline std::string SceneReturnName;
  static inline bool StartWithLoadingImage = false;
  static DrawingGameManager* Instance() { return instance_.Get(); }

  std::vector<engine::Ref<Assets::Scripts::Draw::DrawingToolButton>> ToolButtons;
  engine::Ref<ColorPallete> ColorPallete_;
  engine::Ref<SpritePallete> StickerPallete;
  engine::Ref<SpritePallete> TexturePallete;
  paintkit::LineConfiguration* LineConfig = &paintkit::LineConfiguration::Current();
  // What shows the line configuration (the color preview); hidden for sticker and texture tools.
  engine::Ref<engine::GameObject> LineConfigObject;
  engine::Ref<engine::GameObject> PaintingCamera;
  engine::Ref<paintkit::PaintingCanvas> CanvasController;
  engine::Ref<engine::ParticleSystem> SparkleEffect;
  engine::Ref<engine::Button> SaveButton;
  // Shown while the kit could not save the page (a full disk), so Save does not look like
  // all is well; the drawing stays in the kit's memory meanwhile.
  engine::Ref<engine::GameObject> UnsavedMark;
  engine::Ref<engine::Transform> Courtain;
  float courtainStartY = 0;
  bool firstFrame = true;

  void Undo();
  void Trash();
  void Save();
  void ToolPicked(Assets::Scripts::Draw::DrawingToolButton* button);
  void ColorPicked(engine::Color color) override;
  void StickerPicked(std::shared_ptr<engine::Sprite> sticker) override;
  void TexturePicked(std::shared_ptr<engine::Sprite> sprite, std::shared_ptr<engine::Picture> texture) override;
  void LineEnded(engine::Vec2 position);

  // "Drawing-" + the page's id.
  static std::string LevelName(const paintkit::PageConfiguration& page) { return "Drawing-" + page.Id(); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The tool button that is selected, or null.
  Assets::Scripts::Draw::DrawingToolButton* ActiveTool() const;
  static inline engine::Ref<DrawingGameManager> instance_;
  bool saving_ = false;
  std::string savePath_;  // the page's drawing, worked out once
};
