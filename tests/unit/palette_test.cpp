#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/draw/ColorPallete.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

struct Picks : Behaviour, IPalleteListener {
  std::vector<Color> colors;
  std::vector<std::shared_ptr<Sprite>> stickers, textures;
  std::vector<std::shared_ptr<Picture>> textureFiles;
  void ColorPicked(Color c) override { colors.push_back(c); }
  void StickerPicked(std::shared_ptr<Sprite> s) override { stickers.push_back(s); }
  void TexturePicked(std::shared_ptr<Sprite> s, std::shared_ptr<Picture> t) override {
    textures.push_back(s);
    textureFiles.push_back(t);
  }
};

// Entries 1 and 4 are the same green on purpose: a lookup by color then has two candidates.
const Color kColors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};

// A column of buttons 200 units apart under a panel, the centre marker at the origin.
template <class P>
class PaletteTest : public testsupport::WorldTest {
 protected:
  void Build(int count, const std::string& id = "") {
    BuildScope build;
    GameObject* canvas = CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    palette = canvas->AddComponent<P>();
    panel = RectTransform::Of(CreateGameObject("Panel", canvas->GetTransform()));
    palette->panel = panel;
    palette->center = RectTransform::Of(CreateGameObject("Center", canvas->GetTransform()));
    picks = CreateGameObject("Listener")->AddComponent<Picks>();
    palette->GameManager = picks;
    for (int i = 0; i < count; ++i) {
      GameObject* b = CreateGameObject("Entry" + std::to_string(i), panel->GetTransform());
      RectTransform::Of(b)->SetAnchoredPosition({0, -200.0f * i});
      auto* button = b->AddComponent<Button>();
      auto* r = CreateGameObject("Look", b->GetTransform())->AddComponent<SpriteRenderer>();
      r->color = kColors[i % 5];
      r->sprite = std::make_shared<Sprite>();
      sprites.push_back(r->sprite);
      if constexpr (std::is_same_v<P, SpritePallete>) {
        auto* t = b->AddComponent<TexturePalleteButton>();
        t->Texture = Picture::Create(2, 2, kColors[i % 5]);
      }
      palette->bttn.push_back(button);
    }
    if constexpr (std::is_same_v<P, SpritePallete>) palette->PalleteID = id;
  }
  float PanelY() const { return panel->AnchoredPosition().y; }
  Picks* picks = nullptr;
  P* palette = nullptr;
  RectTransform* panel = nullptr;
  std::vector<std::shared_ptr<Sprite>> sprites;
};

using ColorPaletteTest = PaletteTest<ColorPallete>;
using SpritePaletteTest = PaletteTest<SpritePallete>;

}  // namespace

TEST_F(ColorPaletteTest, TapJumpsAndSnapsStayPut) {
  Build(5);
  palette->InitializePallete();  // reports the first entry whatever was selected
  Frames(1);
  ASSERT_EQ(picks->colors.size(), 1u);
  EXPECT_EQ(picks->colors[0], kColors[0]);
  EXPECT_EQ(palette->bttnDistance, 200);
  palette->bttn[2]->onClick.Invoke();
  EXPECT_FLOAT_EQ(PanelY(), 400);
  ASSERT_EQ(picks->colors.size(), 2u);
  EXPECT_EQ(picks->colors[1], kColors[2]);
  Frames(5);
  EXPECT_FLOAT_EQ(PanelY(), 400);
  EXPECT_EQ(picks->colors.size(), 2u);  // the same color again reports nothing
}

TEST_F(ColorPaletteTest, ReleaseBetweenButtonsSnapsToTheNearerOnceAndTiesGoLater) {
  Build(5);
  palette->InitializePallete();
  Frames(1);
  palette->StartDrag();
  panel->SetAnchoredPosition({0, 260});  // button 1 is 60 away, button 2 140
  Frames(2);
  EXPECT_FLOAT_EQ(PanelY(), 260);  // no snapping while dragging
  EXPECT_EQ(picks->colors.size(), 1u);
  palette->EndDrag();
  world.Step(0.05);  // closes half the gap
  EXPECT_NEAR(PanelY(), 230, 1e-3);
  Frames(10);
  EXPECT_NEAR(PanelY(), 200, 1e-3);
  ASSERT_EQ(picks->colors.size(), 2u);
  EXPECT_EQ(picks->colors[1], kColors[1]);

  palette->StartDrag();
  panel->SetAnchoredPosition({0, 300});  // exactly between 1 and 2
  Frames(1);
  EXPECT_EQ(palette->minButtonNum, 2);
}

TEST_F(ColorPaletteTest, FarButtonsWrapAroundTheColumn) {
  Build(5);
  Frames(1);
  // The drag stays open for the whole test, so snapping can't pull the panel away from the
  // positions set here.
  palette->StartDrag();
  panel->SetAnchoredPosition({0, -300});  // buttons 3 and 4 are now more than 800 below the centre
  Frames(1);
  auto y = [&](int i) { return RectTransform::Of(palette->bttn[i]->GetGameObject())->AnchoredPosition().y; };
  // Moved up by the whole column (5 buttons x 200); the others stay.
  EXPECT_FLOAT_EQ(y(3), 400);
  EXPECT_FLOAT_EQ(y(4), 200);
  EXPECT_FLOAT_EQ(y(2), -400);
  // Button 3 stands at 400 + 1500 = 1900 and drops by 1000. That leaves it 900 above the centre,
  // still past 800, so the expected -600 also shows that a button moves by one column length per
  // frame.
  panel->SetAnchoredPosition({0, 1500});  // the other way: buttons far above move down
  Frames(1);
  EXPECT_FLOAT_EQ(y(3), -600);
  EXPECT_FLOAT_EQ(y(0), -1000);
}

TEST_F(ColorPaletteTest, JumpsGoToTheFirstButtonOfAColor) {
  Build(5);
  Frames(1);
  palette->ScrollToColor(kColors[4]);  // same green as button 1
  EXPECT_FLOAT_EQ(PanelY(), 200);
  // No button has this gray, so the panel keeps its place.
  palette->ScrollToColor({0.5f, 0.5f, 0.5f, 1});
  EXPECT_FLOAT_EQ(PanelY(), 200);
}

// An entry destroyed under the palette drops out of the column, and a destroyed listener
// hears nothing more; the palette goes on with what is left.
TEST_F(ColorPaletteTest, DestroyedEntriesAndListenerDropOut) {
  Build(5);
  palette->InitializePallete();
  Frames(1);
  Destroy(palette->bttn[1]->GetGameObject());
  Frames(1);
  EXPECT_FALSE(palette->bttn[1]);
  palette->StartDrag();
  panel->SetAnchoredPosition({0, 220});  // the gone entry 1 is nearest; of the rest, entry 2
  Frames(1);
  palette->EndDrag();
  Frames(2);
  EXPECT_FLOAT_EQ(PanelY(), 400);
  ASSERT_EQ(picks->colors.size(), 2u);
  EXPECT_EQ(picks->colors[1], kColors[2]);

  Destroy(picks->GetGameObject());
  Frames(1);
  palette->bttn[3]->onClick.Invoke();
  Frames(2);
  EXPECT_FLOAT_EQ(PanelY(), 600);
  EXPECT_EQ(palette->selectedColor, kColors[3]);
}

TEST_F(SpritePaletteTest, StickerAndTextureReportsAndUnknownIds) {
  Build(3, "Texture");
  Frames(1);
  palette->InitializePallete();
  ASSERT_EQ(picks->textures.size(), 1u);
  EXPECT_EQ(picks->textures[0], sprites[0]);
  EXPECT_NE(picks->textureFiles[0], nullptr);
  palette->InitializePallete();  // already its selection
  EXPECT_EQ(picks->textures.size(), 1u);
  palette->bttn[1]->onClick.Invoke();
  EXPECT_EQ(picks->textures.back(), sprites[1]);
  EXPECT_FLOAT_EQ(PanelY(), 200);
  palette->ScrollToImage(std::make_shared<Sprite>());  // shown by nobody: nothing moves
  EXPECT_FLOAT_EQ(PanelY(), 200);

  palette->PalleteID = "Other";
  palette->bttn[2]->onClick.Invoke();
  EXPECT_EQ(palette->selectedSprite, sprites[2]);
  EXPECT_EQ(picks->textures.size(), 2u);
  EXPECT_TRUE(picks->stickers.empty());
}
