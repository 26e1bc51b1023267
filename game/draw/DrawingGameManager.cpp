/*
 * Runs one visit to a drawing page, from the rising curtain to the return scene. Awake takes the
 * page from the statics and hooks up the stroke callback; the first Update picks the first tool
 * and starts the palettes, whose reports come back through ColorPicked, StickerPicked and
 * TexturePicked. Tools and palettes meet in LineConfig: picking a tool loads its settings there,
 * and a palette pick is written there and passed to a fitting tool. Save closes the curtain and
 * loads the next scene, and OnDestroy releases the page.
 */
#include "game/draw/DrawingGameManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/SoundManager.h"
#include "game/draw/SpritePictures.h"
#include "game/helpers/UIHelper.h"
#include "game/monetisation/AdsManager.h"
#include "game/monetisation/ScreensManager.h"
#include "paintkit/PaintingCanvas.h"
#include "paintkit/SaveQueue.h"

using namespace engine;
using namespace Assets::Scripts::Draw;

namespace {
void Tick() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
}
}  // namespace

void DrawingGameManager::Awake() {
  // Set before the callback below is registered, since that callback finds the manager through
  // Instance.
  instance_ = this;
  // The kit reports every stroke end; a destroyed manager hears nothing.
  paintkit::PaintingCanvas::SetStrokeEndedCallback([](Vec2 position) {
    if (DrawingGameManager* m = DrawingGameManager::Instance()) m->LineEnded(position);
  });
  if (PageConfig) {
    AnalyticsManager::LogLevelStart(LevelName(*PageConfig));
    // This copy of the name outlives PageConfig, which OnDestroy clears; the gallery scrolls back
    // to the page by it.
    PageConfigName = PageConfig->objectName;
    savePath_ = PageConfig->SavePath();
  }
  if (Transform* curtain = Courtain.Get()) {
    courtainStartY = curtain->Position().y;
    if (StartWithLoadingImage) {
      // Dividing by -7 gives the closed position on the other side of zero: a start height of 1400
      // gives -200, and the tween returns to 1400. Save closes the curtain to the same height.
      curtain->SetPosition({0, courtainStartY / -7, 100});
      Tween::Move(curtain, {0, courtainStartY, 100}, 0.7).SetEase(Ease::InQuad);
    }
  }
}

// Each page visit is one screen of the cadence, once the curtain has started to rise.
void DrawingGameManager::Start() {
  if (ScreensManager* s = ScreensManager::instance()) s->NewScreenDisplayed();
}

void DrawingGameManager::Update() {
  if (UnsavedMark && !savePath_.empty()) {
    const bool failed = paintkit::SaveQueue::Failed(savePath_);
    // SetActive is called just when the answer changes, so the mark also goes away once the page
    // is no longer reported as failed.
    if (failed != UnsavedMark->ActiveSelf()) UnsavedMark->SetActive(failed);
  }
  if (!firstFrame) return;
  if (PaintingCamera) PaintingCamera->GetTransform()->SetPosition({0, 0, 0});
  firstFrame = false;
  // Hidden before the first tool is picked; ToolPicked shows it again if that tool is a sticker
  // tool.
  if (StickerPallete) StickerPallete->GetGameObject()->SetActive(false);
  DrawingToolButton* first = ToolButtons.empty() ? nullptr : ToolButtons[0].Get();
  // Comes before the palettes start, so that their first color report can find an active tool.
  // With an empty row the null is ignored and the palettes still start.
  ToolPicked(first);
  if (ColorPallete_) ColorPallete_->InitializePallete();
  if (StickerPallete) StickerPallete->InitializePallete();
  if (TexturePallete) TexturePallete->InitializePallete();
  // The sprite palettes' first reports whiten the line; a color tool picked at the start must
  // still draw in the color it shows, or the child's first strokes are invisible.
  if (first && first->HasColor && ColorPallete_ && !dynamic_cast<StickerToolButton*>(first) &&
      !dynamic_cast<TextureToolButton*>(first))
    LineConfig->color = paintkit::KitColor(ColorPallete_->selectedColor);
  AdsManager::HideBanner();
}

void DrawingGameManager::OnDestroy() {
  // The static pointer and the kit's selection would otherwise hold the page after the scene is
  // gone. Both are released before the unused resources are unloaded.
  PageConfig.reset();
  paintkit::PageConfiguration::SetSelected(nullptr);
  // If another manager has already taken the place in its Awake, that one stays registered.
  if (instance_.Get() == this) instance_.Reset();
  Resources::UnloadUnused();
  if (Renderer* r = Renderer::Current()) r->UnloadUnused();
}

void DrawingGameManager::ToolPicked(DrawingToolButton* button) {
  if (!button) return;
  // The whole row is unselected first, the picked tool included, so that one selected tool is
  // left.
  for (const Ref<DrawingToolButton>& b : ToolButtons)
    if (b) b->UnselectTool();
  button->SelectTool();
  LineConfig->scale = button->LineConfigScale;
  LineConfig->brush = button->Brush;
  if (button->HasColor && button->ToolColorImage) {
    LineConfig->color = paintkit::KitColor(button->ToolColorImage->color);
    // Without this scroll the palette would go on showing the previous tool's color while the line
    // draws in this one.
    if (ColorPallete_) ColorPallete_->ScrollToColor(button->ToolColorImage->color);
  }
  auto show = [](const auto& c, bool on) {
    if (c) c->GetGameObject()->SetActive(on);
  };
  auto showObject = [](const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
  };
  auto selectedSprite = [button] { return button->SelectedToolImage ? button->SelectedToolImage->sprite : nullptr; };
  // The class of the button decides which palette is shown. A tool that is neither sticker nor
  // texture falls through to the color palette and the line preview.
  if (auto* sticker = dynamic_cast<StickerToolButton*>(button)) {
    show(StickerPallete, true);
    show(TexturePallete, false);
    show(ColorPallete_, false);
    showObject(LineConfigObject, false);
    // This is the picture StickerPicked stored on the tool, so coming back to the tool restores
    // its last sticker.
    LineConfig->texture = sticker->SelectedTexture;
    if (StickerPallete) StickerPallete->ScrollToImage(selectedSprite());
  } else if (auto* texture = dynamic_cast<TextureToolButton*>(button)) {
    show(StickerPallete, false);
    show(TexturePallete, true);
    show(ColorPallete_, false);
    showObject(LineConfigObject, false);
    LineConfig->texture = texture->SelectedTexture;
    if (TexturePallete) TexturePallete->ScrollToImage(selectedSprite());
  } else {
    show(StickerPallete, false);
    show(TexturePallete, false);
    show(ColorPallete_, true);
    showObject(LineConfigObject, true);
  }
}

DrawingToolButton* DrawingGameManager::ActiveTool() const {
  for (const Ref<DrawingToolButton>& b : ToolButtons)
    if (b && b->IsActive) return b.Get();
  return nullptr;
}

void DrawingGameManager::ColorPicked(Color color) {
  LineConfig->color = paintkit::KitColor(color);
  // The line takes the color even when no tool is active.
  if (DrawingToolButton* active = ActiveTool()) active->ChangeColor(color);
}

void DrawingGameManager::StickerPicked(std::shared_ptr<Sprite> sticker) {
  bool stored = false;
  auto picture = SpritePictures::Of(sticker);
  for (const Ref<DrawingToolButton>& b : ToolButtons) {
    auto* s = dynamic_cast<StickerToolButton*>(b.Get());
    if (!s) continue;
    if (s->ToolColorImage) s->ToolColorImage->sprite = sticker;
    // Sticker tools that have an image show the new sprite, but the first one in the row alone
    // keeps the picture for ToolPicked to load.
    if (!stored) {
      s->SelectedTexture = picture;
      stored = true;
    }
  }
  LineConfig->texture = picture;
  // White replaces the color a color tool may have left on the line.
  LineConfig->color = paintkit::KitColor::NewWhite();
}

void DrawingGameManager::TexturePicked(std::shared_ptr<Sprite> sprite, std::shared_ptr<Picture> texture) {
  bool stored = false;
  for (const Ref<DrawingToolButton>& b : ToolButtons) {
    auto* t = dynamic_cast<TextureToolButton*>(b.Get());
    if (!t) continue;
    if (t->ToolColorImage) t->ToolColorImage->sprite = sprite;
    if (!stored) {
      // Unlike a sticker's picture, the texture comes ready from the palette and is null when its
      // button carries none.
      t->SelectedTexture = texture;
      stored = true;
    }
  }
  LineConfig->texture = texture;
  LineConfig->color = paintkit::KitColor::NewWhite();
}

void DrawingGameManager::Undo() {
  Tick();
  if (CanvasController) CanvasController->Undo();
}

void DrawingGameManager::Trash() {
  Tick();
  if (CanvasController) CanvasController->Clear();
}

void DrawingGameManager::Save() {
  if (saving_) return;  // a second press before the button shows disabled
  // Stays set, because Save ends by loading another scene.
  saving_ = true;
  Assets::Helpers::UIHelper::DisableButton(SaveButton.Get());
  Tick();
  // The gallery reads this flag in its Start and then opens with its curtain closed, matching the
  // one closed here.
  StartWithLoadingImage = true;
  if (PageConfig) AnalyticsManager::LogLevelEnd(LevelName(*PageConfig));
  std::string target = SceneReturnName.empty() ? "DrawingMenu" : SceneReturnName;
  // The target is captured by value because the tween may call this a second later, when the
  // locals of Save are gone.
  auto leave = [target] {
    if (SoundManager* sm = SoundManager::instance()) sm->StopAll();
    SceneManager::LoadScene(target);
  };
  // Called before either way out, while the canvas still exists.
  if (CanvasController) CanvasController->LeavingPage();
  if (Transform* curtain = Courtain.Get()) {
    Tween::Move(curtain, {0, courtainStartY / -7, 100}, 1.0).OnComplete(leave);
  } else {
    leave();
  }
}

void DrawingGameManager::LineEnded(Vec2 position) {
  if (!SparkleEffect) return;
  DrawingToolButton* active = ActiveTool();
  // Without an active tool that allows sparkles, a stroke end gives neither the burst nor the
  // sound.
  if (!active || !active->SparkleEnabled) return;
  // Read at the stroke end, so the burst has the line's current color; after a sticker or texture
  // pick that is white.
  SparkleEffect->startColor = LineConfig->color.ToColor();
  SparkleEffect->GetTransform()->SetPosition({position.x, position.y, 100});
  SparkleEffect->Play();
  if (SoundManager* sm = SoundManager::instance()) sm->PlayPopSparkle(0.5f);
}
