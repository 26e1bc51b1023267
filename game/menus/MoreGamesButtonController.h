#pragma once
// The main menus' more-games button: cycles through pictures of the maker's other apps,
// wears a badge while there are offers the family has not looked at yet, and opens the
// more-games modal. A scene component; its fields are objects under it (weak handles).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"

class MoreGamesButtonController : public engine::Behaviour {
 public:
  engine::Ref<engine::Canvas> Canvas;
  std::vector<std::shared_ptr<engine::Sprite>> ButtonImages;  // one per offered app
  engine::Ref<engine::SpriteRenderer> PictureRenderer;
  engine::Ref<engine::SpriteRenderer> Notification;  // the badge

  static constexpr double kFadeSeconds = 0.5;
  static constexpr double kHoldSeconds = 3.5;  // from the start of the fade-in

  void Button_Clicked();
  // The picture on show now (an index into ButtonImages), -1 before the cycle starts.
  int CurrentPicture() const { return current_; }

 protected:
  void Start() override;

 private:
  static engine::Task PictureCycle(engine::Ref<MoreGamesButtonController> self);
  int current_ = -1;
};
