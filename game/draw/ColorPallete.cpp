/*
 * Keeps a column of buttons endless and turns its position into a selection. Update measures how
 * far the buttons are from the centre marker, shifts those too far away by a whole column length
 * and, unless a drag is going on, eases the panel toward the nearest one and selects its entry. A
 * click selects first and then jumps the panel to the entry, so that the following updates agree
 * with it. Start has to fill the lists before Update can work, and InitializePallete makes the
 * first selection and attaches the click listeners. SpritePallete reuses the movement but selects
 * by sprite.
 */
#include "game/draw/ColorPallete.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/ScrollRect.h"

using namespace engine;

namespace {
// Distance from the centre marker, in world units, beyond which a button moves to the other end of
// the column.
constexpr float kWrap = 800;
}

bool ColorPallete::SameColor(Color a, Color b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  // Compares squared distance, so colors within about 0.00001 of each other are equal. One step of
  // 1/255 in a single channel gives about 0.000015 and counts as different.
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

SpriteRenderer* ColorPallete::EntryRenderer(Button* button) {
  if (!button) return nullptr;
  for (Transform* child : button->GetTransform()->Children())
    if (auto* r = child->GetGameObject()->GetComponentInChildren<SpriteRenderer>(true)) return r;
  // The button's own renderer is a fallback for when no child has one.
  return button->GetComponent<SpriteRenderer>();
}

void ColorPallete::Start() {
  bttnLength = static_cast<int>(bttn.size());
  distance.assign(bttnLength, 0);
  distReposition.assign(bttnLength, 0);
  bttnRects_.clear();
  // A null button still takes a slot, so an index means the same button in bttn, bttnRects_ and
  // distance.
  for (const Ref<Button>& b : bttn) bttnRects_.push_back(b ? RectTransform::Of(b->GetGameObject()) : nullptr);
  if (bttnLength < 2) {
    Log::Error("Palette " + Name() + " needs at least two buttons");
    return;
  }
  // The gap between the first two buttons stands for the whole column, so the spacing must be
  // even. Heights of 0 and -150 give 150; a fraction is cut off.
  if (bttnRects_[0] && bttnRects_[1])
    bttnDistance =
        static_cast<int>(std::fabs(bttnRects_[1]->AnchoredPosition().y - bttnRects_[0]->AnchoredPosition().y));
}

void ColorPallete::ListenToButtons() {
  for (const Ref<Button>& button : bttn) {
    Button* b = button.Get();
    if (!b) continue;
    Ref<ColorPallete> self = this;
    b->onClick.AddListener([self, button] {
      if (self && button) self->OnButtonClick(button.Get());
    });
  }
}

void ColorPallete::EndDrag() {
  dragging = false;
  if (auto* scroll = GetComponent<ScrollRect>()) scroll->StopMovement();
}

void ColorPallete::InitializePallete() {
  if (bttn.empty()) return;
  // Set and reported directly, because SelectColor would stay silent if the first color equalled
  // the one already held.
  if (SpriteRenderer* r = EntryRenderer(bttn[0].Get())) selectedColor = r->color;
  if (GameManager) GameManager->ColorPicked(selectedColor);
  ListenToButtons();
}

void ColorPallete::Update() {
  if (bttnLength < 2 || !center) return;
  const float centerY = center->GetTransform()->Position().y;
  // Eight buttons 150 apart give a step of 1200, which puts a shifted button one gap beyond the
  // other end and keeps the spacing.
  const int step = bttnLength * bttnDistance;
  float best = 0;
  bool found = false;
  for (int i = 0; i < bttnLength; ++i) {
    RectTransform* rt = bttnRects_[i].Get();
    if (!rt) continue;  // a button destroyed under the palette drops out of the column
    float d = centerY - rt->GetTransform()->Position().y;
    distReposition[i] = d;
    distance[i] = std::fabs(d);
    // A positive d means the button lies below the centre, so it moves up. Its distance was taken
    // before the shift, so the new place counts from the next update.
    if (d > kWrap)
      rt->SetAnchoredPosition(rt->AnchoredPosition() + Vec2{0, static_cast<float>(step)});
    else if (d < -kWrap)
      rt->SetAnchoredPosition(rt->AnchoredPosition() - Vec2{0, static_cast<float>(step)});
    // The last index holding the smallest distance: a tie goes to the later button.
    if (!found || distance[i] <= best) {
      best = distance[i];
      minButtonNum = i;
      found = true;
    }
  }
  // The negated button height cancels its offset in the panel: a button at -300 needs the panel at
  // 300.
  if (found && !dragging) LerpToBttn(-bttnRects_[minButtonNum]->AnchoredPosition().y);
}

void ColorPallete::MovePanelY(float y) {
  if (!panel) return;
  panel->SetAnchoredPosition({panel->AnchoredPosition().x, y});
}

void ColorPallete::EasePanel(float target) {
  if (!panel) return;
  float y = panel->AnchoredPosition().y;
  // A frame of 0.016 s closes 0.16 of the gap. The clamp makes frames of 0.1 s or longer land on
  // the target instead of passing it.
  float t = std::clamp(Time::DeltaTime() * 10.0f, 0.0f, 1.0f);
  MovePanelY(y + (target - y) * t);
}

void ColorPallete::LerpToBttn(float target) {
  EasePanel(target);
  // Reached on each update without a drag; the comparison in SelectColor stops repeated reports of
  // the same color.
  if (SpriteRenderer* r = EntryRenderer(bttn[minButtonNum].Get())) SelectColor(r->color);
}

void ColorPallete::SelectColor(Color color) {
  if (SameColor(color, selectedColor)) return;
  Log::Debug("new color picked");
  selectedColor = color;
  if (GameManager) GameManager->ColorPicked(color);
}

void ColorPallete::OnButtonClick(Button* button) {
  SpriteRenderer* r = EntryRenderer(button);
  if (!r) return;
  Color c = r->color;
  SelectColor(c);
  ScrollToColor(c);
}

void ColorPallete::ScrollToColor(Color color) {
  for (const Ref<Button>& b : bttn) {
    SpriteRenderer* r = EntryRenderer(b.Get());
    if (r && SameColor(r->color, color)) {
      MovePanelY(-RectTransform::Of(b->GetGameObject())->AnchoredPosition().y);
      return;
    }
  }
}

// ---- SpritePallete ------------------------------------------------------------------------

void SpritePallete::InitializePallete() {
  if (bttn.empty()) return;
  SpriteRenderer* r = EntryRenderer(bttn[0].Get());
  SelectSprite(r ? r->sprite : nullptr, bttn[0].Get());
  ListenToButtons();
}

void SpritePallete::LerpToBttn(float target) {
  EasePanel(target);
  Button* b = bttn[minButtonNum].Get();
  SpriteRenderer* r = EntryRenderer(b);
  SelectSprite(r ? r->sprite : nullptr, b);
}

void SpritePallete::SelectSprite(const std::shared_ptr<Sprite>& sprite, Button* button) {
  // Compares pointers, not pixels: two sprites with equal pictures are still different selections.
  if (sprite == selectedSprite) return;
  selectedSprite = sprite;
  Log::Debug("new sprite picked");
  if (!GameManager) return;
  // With another id the selection is kept here but not reported.
  if (PalleteID == "Sticker") {
    GameManager->StickerPicked(sprite);
  } else if (PalleteID == "Texture") {
    // A button without this component still reports its sprite, with a null texture.
    auto* tb = button ? button->GetComponent<TexturePalleteButton>() : nullptr;
    GameManager->TexturePicked(sprite, tb ? tb->Texture : nullptr);
  }
}

void SpritePallete::OnButtonClick(Button* button) {
  SpriteRenderer* r = EntryRenderer(button);
  auto sprite = r ? r->sprite : nullptr;
  SelectSprite(sprite, button);
  ScrollToImage(sprite);
}

void SpritePallete::ScrollToImage(const std::shared_ptr<Sprite>& sprite) {
  for (const Ref<Button>& b : bttn) {
    SpriteRenderer* r = EntryRenderer(b.Get());
    // The first match wins, so of two entries sharing a sprite the panel goes to the earlier one.
    if (r && r->sprite == sprite) {
      MovePanelY(-RectTransform::Of(b->GetGameObject())->AnchoredPosition().y);
      return;
    }
  }
}
