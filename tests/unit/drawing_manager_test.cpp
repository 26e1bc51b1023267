/*
 * Runs the drawing screen's manager in a small world built in code and checks how tool clicks,
 * palette picks, finished lines and saving change it. The fixture registers a "Draw" scene whose
 * builder makes the manager, tools and palettes; opening it stores the page first, then loads the
 * scene and runs a frame. Results are read from the shared line configuration, the objects' active
 * flags, a recorded analytics log and counters raised by the scenes that saving leads to. The
 * hand-over between scenes goes through static fields, so they are set before each load.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/core/AnalyticsManager.h"
#include "game/draw/DrawingGameManager.h"
#include "game/draw/SpritePictures.h"
#include "paintkit/LineConfiguration.h"
#include "support/WorldFixture.h"

using namespace engine;
using namespace Assets::Scripts::Draw;

namespace {

// Keeps the reports in order in one list, so comparing the whole list also catches a repeated or
// unexpected report.
struct Levels : AnalyticsWrapperIOS {
  std::vector<std::string> log;
  void LogLevelStart(const std::string& n) override { log.push_back("start " + n); }
  void LogLevelEnd(const std::string& n) override { log.push_back("end " + n); }
};

// The tint of the color image is the tool's own color: a marker made with blue puts blue on the
// line when clicked. The other two images show whether the tool is selected.
template <class T>
T* MakeTool(const char* name, Color color) {
  GameObject* go = CreateGameObject(name);
  go->AddComponent<Button>();
  auto* tool = go->AddComponent<T>();
  tool->ToolColorImage = CreateGameObject("Color", go->GetTransform())->AddComponent<SpriteRenderer>();
  tool->ToolColorImage->color = color;
  tool->SelectedToolImage = CreateGameObject("On", go->GetTransform())->AddComponent<SpriteRenderer>();
  tool->UnselectedToolImage = CreateGameObject("Off", go->GetTransform())->AddComponent<SpriteRenderer>();
  return tool;
}

// Makes one entry for each place in the longer list; where the shorter one has run out, the
// renderer keeps its default. Three stickers and no colors give three entries, at heights 0, -200
// and -400.
template <class P>
P* MakePalette(const char* name, std::vector<Color> colors, std::vector<std::shared_ptr<Sprite>> sprites = {}) {
  GameObject* canvas = CreateGameObject(name);
  canvas->AddComponent<Canvas>();
  auto* p = canvas->AddComponent<P>();
  p->panel = RectTransform::Of(CreateGameObject("Panel", canvas->GetTransform()));
  p->center = RectTransform::Of(CreateGameObject("Center", canvas->GetTransform()));
  size_t n = std::max(colors.size(), sprites.size());
  for (size_t i = 0; i < n; ++i) {
    GameObject* b = CreateGameObject("Entry", p->panel->GetTransform());
    RectTransform::Of(b)->SetAnchoredPosition({0, -200.0f * i});
    auto* look = CreateGameObject("Look", b->GetTransform())->AddComponent<SpriteRenderer>();
    if (i < colors.size()) look->color = colors[i];
    if (i < sprites.size()) look->sprite = sprites[i];
    b->AddComponent<TexturePalleteButton>()->Texture = Picture::Create(2, 2, Color::White());
    p->bttn.push_back(b->AddComponent<Button>());
  }
  return p;
}

class DrawingManagerTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    auto levels = std::make_unique<Levels>();
    // Taken before the move below, which leaves the unique pointer empty. It stays usable until
    // TearDown replaces the instance.
    analytics = levels.get();
    AnalyticsManager::SetInstance(std::move(levels));
    // Static fields outlive the world, so values left by an earlier test would change where saving
    // leads.
    DrawingGameManager::SceneReturnName = "";
    DrawingGameManager::StartWithLoadingImage = false;
    // The scenes that saving can lead to only count their loads, so a test can tell which one was
    // reached and how often.
    world.RegisterScene("DrawingMenu", [this] { ++menuLoads; });
    world.RegisterScene("Gallery", [this] { ++galleryLoads; });
    world.RegisterScene("Draw", [this] { Build(); });
    for (int i = 0; i < 3; ++i) stickers.push_back(std::make_shared<Sprite>());
  }
  void TearDown() override { AnalyticsManager::SetInstance(nullptr); }
  // Runs at each load of "Draw" and points the fixture's members at the new objects. Pointers
  // copied from an earlier load must not be used afterwards.
  void Build() {
    BuildScope build;
    GameObject* go = CreateGameObject("DrawingGameManager");
    m = go->AddComponent<DrawingGameManager>();
    crayon = MakeTool<DrawingToolButton>("Crayon", {1, 0, 0, 1});
    marker = MakeTool<DrawingToolButton>("Marker", {0, 0, 1, 1});
    // The only tool with its sparkle turned off, which the sparkle test relies on.
    marker->SparkleEnabled = false;
    sticker1 = MakeTool<StickerToolButton>("Sticker1", Color::White());
    sticker1->HasColor = false;
    sticker2 = MakeTool<StickerToolButton>("Sticker2", Color::White());
    sticker2->HasColor = false;
    texture1 = MakeTool<TextureToolButton>("Texture1", Color::White());
    texture1->HasColor = false;
    // The order matters: the first tool is the one active on opening, and the first sticker tool
    // is the one that stores a picked sticker.
    m->ToolButtons = {crayon, marker, sticker1, sticker2, texture1};
    for (auto& t : m->ToolButtons) t->GameManager = m;
    // The first entry is green while the first tool is red, so the line color on opening shows
    // which of the two was applied last.
    m->ColorPallete_ = MakePalette<ColorPallete>("ColorPallete", {{0, 1, 0, 1}, {1, 1, 0, 1}});
    m->StickerPallete = MakePalette<SpritePallete>("StickerPallete", {}, stickers);
    m->StickerPallete->PalleteID = "Sticker";
    m->TexturePallete =
        MakePalette<SpritePallete>("TexturePallete", {}, {std::make_shared<Sprite>(), std::make_shared<Sprite>()});
    m->TexturePallete->PalleteID = "Texture";
    // The list's type is spelled out because the palettes are of two classes, and a bare braced
    // list of differing pointer types would not compile.
    for (ColorPallete* p :
         std::initializer_list<ColorPallete*>{m->ColorPallete_.Get(), m->StickerPallete.Get(), m->TexturePallete.Get()})
      p->GameManager = m;
    m->SparkleEffect = CreateGameObject("Sparkle")->AddComponent<ParticleSystem>();
    m->SaveButton = CreateGameObject("SaveButton")->AddComponent<Button>();
    m->Courtain = CreateGameObject("Courtain")->GetTransform();
    m->Courtain->SetPosition({0, 1400, 100});
  }
  // The page has to be stored before the load, since the manager takes it from the static field. A
  // null page opens the screen without one.
  void Open(std::shared_ptr<paintkit::PageConfiguration> page) {
    DrawingGameManager::PageConfig = page;
    world.LoadScene("Draw");
    Frames(1);
  }
  paintkit::LineConfiguration& Line() { return paintkit::LineConfiguration::Current(); }
  Levels* analytics = nullptr;
  int menuLoads = 0, galleryLoads = 0;
  DrawingGameManager* m = nullptr;
  // These have no value until the scene is built, so a test opens the screen before using them.
  DrawingToolButton *crayon, *marker;
  StickerToolButton *sticker1, *sticker2;
  TextureToolButton* texture1;
  std::vector<std::shared_ptr<Sprite>> stickers;
};

}  // namespace

TEST_F(DrawingManagerTest, OpensWithTheFirstToolAndReportsThePage) {
  Open(std::make_shared<paintkit::PageConfiguration>("animales_cat", "CatPage", "pages/Animales/cat"));
  EXPECT_TRUE(crayon->IsActive);
  EXPECT_FALSE(marker->IsActive);
  EXPECT_TRUE(crayon->SelectedToolImage->Enabled());
  EXPECT_FALSE(crayon->UnselectedToolImage->Enabled());
  // The page's second argument is the name kept here, while the first one, its id, goes into the
  // report after "Drawing-".
  EXPECT_EQ(DrawingGameManager::PageConfigName, "CatPage");
  EXPECT_EQ(analytics->log, std::vector<std::string>{"start Drawing-animales_cat"});
  // The palettes reported their first entries after the first tool; the texture palette's
  // white line would make the first crayon strokes invisible, so the line keeps the color.
  EXPECT_EQ(Line().color, paintkit::KitColor(0, 1, 0, 1));
  EXPECT_NE(Line().texture, nullptr);
  EXPECT_TRUE(m->ColorPallete_->GetGameObject()->ActiveSelf());
  EXPECT_FALSE(m->StickerPallete->GetGameObject()->ActiveSelf());
  EXPECT_FALSE(m->TexturePallete->GetGameObject()->ActiveSelf());
}

TEST_F(DrawingManagerTest, PalettesFollowTheKindOfTool) {
  Open(nullptr);
  EXPECT_TRUE(analytics->log.empty());  // no page, no report
  sticker1->ToolClicked();
  EXPECT_FALSE(m->ColorPallete_->GetGameObject()->ActiveSelf());
  EXPECT_TRUE(m->StickerPallete->GetGameObject()->ActiveSelf());
  EXPECT_FALSE(m->TexturePallete->GetGameObject()->ActiveSelf());
  texture1->ToolClicked();
  EXPECT_FALSE(m->StickerPallete->GetGameObject()->ActiveSelf());
  EXPECT_TRUE(m->TexturePallete->GetGameObject()->ActiveSelf());
  marker->ToolClicked();
  EXPECT_TRUE(m->ColorPallete_->GetGameObject()->ActiveSelf());
  EXPECT_FALSE(m->TexturePallete->GetGameObject()->ActiveSelf());
  EXPECT_EQ(Line().color, paintkit::KitColor(0, 0, 1, 1));  // the tool's own color comes back
}

TEST_F(DrawingManagerTest, StickerPicksShowInEveryStickerToolButStoreInTheFirst) {
  Open(nullptr);
  auto picture = Picture::Create(4, 4, Color::Black());
  auto sprite = std::make_shared<Sprite>();
  // Ties the sprite to its pixels: the pick passes only the sprite, yet the tool and the line must
  // end up with this picture.
  SpritePictures::Register(sprite, picture);
  // Cleared first, so that finding it still null below proves the pick did not write to the second
  // tool.
  sticker2->SelectedTexture = nullptr;
  // The pick is made with a color tool active, so it must reach the sticker tools without one of
  // them being selected.
  crayon->ToolClicked();
  m->StickerPicked(sprite);
  EXPECT_EQ(sticker1->ToolColorImage->sprite, sprite);
  EXPECT_EQ(sticker2->ToolColorImage->sprite, sprite);
  EXPECT_EQ(sticker1->SelectedTexture, picture);
  EXPECT_EQ(sticker2->SelectedTexture, nullptr);
  EXPECT_EQ(Line().texture, picture);
  EXPECT_EQ(Line().color, paintkit::KitColor::NewWhite());
  // Back to a color tool: its color returns, the sticker stays the line texture.
  crayon->ToolClicked();
  EXPECT_EQ(Line().color, paintkit::KitColor(1, 0, 0, 1));
  EXPECT_EQ(Line().texture, picture);
}

TEST_F(DrawingManagerTest, SparkleAtDepth100InTheLineColorUnlessTheToolHasNone) {
  Open(nullptr);
  crayon->ToolClicked();
  m->ColorPicked({0.2f, 0.4f, 0.6f, 1});
  // Goes through the static instance, which must be the manager just built. The point has no
  // depth; the manager supplies the 100.
  DrawingGameManager::Instance()->LineEnded({30, -40});
  EXPECT_EQ(m->SparkleEffect->GetTransform()->Position(), (Vec3{30, -40, 100}));
  EXPECT_EQ(m->SparkleEffect->startColor.a, (Color{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_TRUE(m->SparkleEffect->IsPlaying());
  // Ends the first sparkle, so that one playing after the next line could only have come from the
  // marker.
  m->SparkleEffect->Stop();
  m->SparkleEffect->Clear();
  marker->ToolClicked();
  // A different point from before, so the unchanged position shows that the effect was not even
  // moved.
  m->LineEnded({500, 500});
  EXPECT_EQ(m->SparkleEffect->GetTransform()->Position(), (Vec3{30, -40, 100}));
  EXPECT_FALSE(m->SparkleEffect->IsPlaying());
}

TEST_F(DrawingManagerTest, SaveLeavesOnceAndClearsTheHandOver) {
  auto page = std::make_shared<paintkit::PageConfiguration>("numeros_3", "ThreePage", "pages/Numeros/3");
  // The page is held in a second static place as well, and leaving must clear both.
  paintkit::PageConfiguration::SetSelected(page);
  Open(page);
  m->Save();
  // The second call must do nothing: one load and one "end" report are expected below.
  m->Save();
  EXPECT_FALSE(m->SaveButton->interactable);
  EXPECT_TRUE(DrawingGameManager::StartWithLoadingImage);
  Frames(12);               // the curtain falls for a second
  EXPECT_EQ(menuLoads, 1);  // never set: the drawing menu
  EXPECT_EQ(analytics->log, (std::vector<std::string>{"start Drawing-numeros_3", "end Drawing-numeros_3"}));
  EXPECT_EQ(DrawingGameManager::PageConfig, nullptr);
  EXPECT_EQ(paintkit::PageConfiguration::Selected(), nullptr);
  // The name outlives the page because the drawing menu uses it to scroll back to that page's
  // button.
  EXPECT_EQ(DrawingGameManager::PageConfigName, "ThreePage");
  EXPECT_EQ(DrawingGameManager::Instance(), nullptr);

  DrawingGameManager::SceneReturnName = "Gallery";
  // Builds a new manager, so the earlier save does not block this one.
  Open(nullptr);
  m->Save();
  Frames(12);
  EXPECT_EQ(galleryLoads, 1);
}

// What the screen holds may be destroyed before it: the manager reads it as gone and the
// screen still draws, picks and leaves.
TEST_F(DrawingManagerTest, ObjectsDestroyedUnderTheScreenReadAsGone) {
  // Functions rather than pointers, because each case opens the screen again and the object must
  // be looked up in the newly built one.
  const std::vector<std::pair<const char*, std::function<GameObject*()>>> cases = {
      {"sparkle", [&] { return m->SparkleEffect->GetGameObject(); }},
      {"curtain", [&] { return m->Courtain->GetGameObject(); }},
      {"save button", [&] { return m->SaveButton->GetGameObject(); }},
      {"crayon's tip", [&] { return crayon->ToolColorImage->GetGameObject(); }},
      {"a sticker tool", [&] { return sticker2->GetGameObject(); }},
      {"color palette", [&] { return m->ColorPallete_->GetGameObject(); }},
      {"sticker palette", [&] { return m->StickerPallete->GetGameObject(); }},
  };
  for (const auto& [what, target] : cases) {
    SCOPED_TRACE(what);
    // The counter adds up over the cases, so without this the second case would see 2.
    menuLoads = 0;
    Open(nullptr);
    Destroy(target());
    // Lets a frame pass with the object gone before the screen is used.
    Frames(1);
    crayon->ToolClicked();
    m->ColorPicked({0.2f, 0.4f, 0.6f, 1});
    // Holds even when the crayon's tip or the color palette is the missing object, so the line's
    // color depends on neither.
    EXPECT_EQ(Line().color, paintkit::KitColor(0.2f, 0.4f, 0.6f, 1));
    m->LineEnded({30, -40});
    sticker1->ToolClicked();
    // The second sticker, because the palette reports its first one on opening and the check below
    // could then pass without this pick.
    m->StickerPicked(stickers[1]);
    EXPECT_EQ(sticker1->ToolColorImage->sprite, stickers[1]);
    texture1->ToolClicked();
    m->Save();
    Frames(12);
    // With the curtain or the save button gone, the screen must still leave, and within the same
    // twelve frames.
    EXPECT_EQ(menuLoads, 1);
  }
}
