#pragma once
// The "DrawingMenu" scene: the pages of one category as an endless horizontal row of big
// buttons, each showing the page's outline over the child's saved drawing; a press opens the
// page in "Draw" behind the curtain. The category is handed over in CategoryName.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Picture.h"
#include "engine/core/Template.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/draw/DrawMenuCategory.h"
#include "game/draw/ThumbnailDecoder.h"
#include "paintkit/PageConfiguration.h"

class DrawMenuButtonController;

class DrawingMenuController : public engine::Behaviour {
 public:
  static inline std::string CategoryName;

  engine::Ref<engine::RectTransform> panel;
  std::vector<engine::Ref<engine::GameObject>> bttn;  // the template's own button first
  // Builds a page button (the scene's first button is one); copies come from it.
  engine::ObjectTemplate ButtonTemplate;
  std::vector<std::shared_ptr<paintkit::PageConfiguration>> PageConfigs;
  std::vector<std::shared_ptr<DrawMenuCategory>> Categories;
  engine::Ref<engine::GameObject> DrawingGameButton;
  engine::Ref<engine::GameObject> SceneCanvas;
  engine::Ref<engine::RectTransform> center;
  engine::Ref<engine::Transform> Courtain;
  engine::Ref<engine::Button> BackButton;
  engine::Ref<engine::Transform> ButtonOffset;
  std::vector<float> distReposition;
  float bttnDistance = 1000;
  int bttnLength = 0;
  float courtainStartY = 0;
  bool firstFrame = true;

  void Draw_Clicked(DrawMenuButtonController* button);
  void Back_Clicked();
  void ScrollToItem(const std::string& pageConfigName);
  std::shared_ptr<DrawMenuCategory> GetCategory() const;
  // Set by the cross-promotion when it exists; nothing until then.
  std::function<void()> DrawingGameButton_Clicked;

  // The thumbnail of a page, decoded when the row was built (on worker threads) and fitted
  // into the size it is shown at; null when the page has none or it could not be read (why
  // says which).
  std::shared_ptr<engine::Picture> TakeThumbnail(const paintkit::PageConfiguration& page, std::string* why);
  // Screen pixels per thumbnail pixel at the saved size: below 1 on screens smaller than the
  // reference, 1 without a camera.
  static float ThumbnailScale();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BuildCarousel();
  // The handed-over category, or the first with pages when it has none.
  std::shared_ptr<DrawMenuCategory> ShownCategory() const;
  void StartThumbnails();
  void LayOutRow();
  std::map<std::string, size_t> thumbnails_;  // page id -> the decoder's file
  std::unique_ptr<ThumbnailDecoder> decoder_;
  bool leaving_ = false;
};

class DrawMenuButtonController : public engine::Behaviour {
 public:
  std::shared_ptr<paintkit::PageConfiguration> Page;
  engine::Ref<DrawingMenuController> Menu;

  void OnButtonClick();

 protected:
  void Start() override;
};
