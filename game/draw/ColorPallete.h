#pragma once
// A vertical, endless palette: a column of buttons on a panel that a scroll view drags; the
// button nearest the centre marker is selected and the panel snaps onto it. Reports only
// changes of selection. SpritePallete serves the sticker and texture palettes.
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Picture.h"
#include "engine/render/Render.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

// Who hears a palette's picks: the drawing manager, or a free canvas scene's adapter.
class IPalleteListener {
 public:
  virtual ~IPalleteListener() = default;
  virtual void ColorPicked(engine::Color color) { (void)color; }
  virtual void StickerPicked(std::shared_ptr<engine::Sprite> sticker) { (void)sticker; }
  virtual void TexturePicked(std::shared_ptr<engine::Sprite> sprite, std::shared_ptr<engine::Picture> texture) {
    (void)sprite;
    (void)texture;
  }
};

// The listener is a component of the scene, held weakly like any other: once it is destroyed
// the palette reports to no one.
class PalleteListenerRef {
 public:
  PalleteListenerRef() = default;
  PalleteListenerRef(std::nullptr_t) {}
  template <class T>
  requires std::is_base_of_v<engine::Object, T> && std::is_base_of_v<IPalleteListener, T> PalleteListenerRef(
      T* listener)
      : owner_(listener), listener_(listener) {}

  IPalleteListener* Get() const { return owner_ ? listener_ : nullptr; }
  IPalleteListener* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  engine::Ref<engine::Object> owner_;
  IPalleteListener* listener_ = nullptr;
};

class ColorPallete : public engine::Behaviour {
 public:
  engine::Ref<engine::RectTransform> panel;
  std::vector<engine::Ref<engine::Button>> bttn;
  engine::Ref<engine::RectTransform> center;
  PalleteListenerRef GameManager;
  std::vector<float> distance;
  std::vector<float> distReposition;
  bool dragging = false;
  int bttnDistance = 0;
  int minButtonNum = 0;
  int bttnLength = 0;
  engine::Color selectedColor{0, 0, 0, 0};

  virtual void InitializePallete();
  void ScrollToColor(engine::Color color);
  void StartDrag() { dragging = true; }
  // Also stops a glide of the scroll view on this object: the palette snaps from where the
  // finger let go.
  void EndDrag();

  static bool SameColor(engine::Color a, engine::Color b);
  // The entry's child sprite renderer (its color, or its picture on a sprite palette).
  static engine::SpriteRenderer* EntryRenderer(engine::Button* button);

 protected:
  virtual void OnButtonClick(engine::Button* button);
  virtual void LerpToBttn(float position);
  void Start() override;
  void Update() override;
  void ListenToButtons();
  // The buttons' boxes, looked up once at Start rather than on every frame.
  std::vector<engine::Ref<engine::RectTransform>> bttnRects_;
  void MovePanelY(float y);
  // Closes the fraction 10 x frame time (at most all) of the gap to the target y.
  void EasePanel(float target);

 private:
  void SelectColor(engine::Color color);
};

class SpritePallete : public ColorPallete {
 public:
  std::shared_ptr<engine::Sprite> selectedSprite;
  std::string PalleteID;

  void InitializePallete() override;
  void ScrollToImage(const std::shared_ptr<engine::Sprite>& sprite);

 protected:
  void OnButtonClick(engine::Button* button) override;
  void LerpToBttn(float position) override;

 private:
  void SelectSprite(const std::shared_ptr<engine::Sprite>& sprite, engine::Button* button);
};

// Marks a texture-palette button with the texture it paints with.
class TexturePalleteButton : public engine::Component {
 public:
  std::shared_ptr<engine::Picture> Texture;
};
