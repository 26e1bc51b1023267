/*
 * Builds three drawing scenes in code and registers their builders with the world by name: the
 * page to paint, the menu of pages and the free canvas. A builder makes the shared objects and
 * camera, then a UI canvas, then the components, and connects them by filling their public fields.
 * Those fields are set after the components are added, so start-up work that needs them belongs in
 * Start. The two painting scenes share the palette and tool helpers; palette picks go to whatever
 * is set as the palette's GameManager, the drawing manager in one scene and a small forwarding
 * component in the other.
 */
#include "scenes/draw/DrawScenes.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "game/core/SoundManager.h"
#include "game/draw/DrawingGameManager.h"
#include "game/draw/DrawingMenuController.h"
#include "game/draw/Lienzo.h"
#include "game/draw/Patterns.h"
#include "game/draw/SpritePictures.h"
#include "paintkit/CanvasInput.h"
#include "paintkit/PaintingCanvas.h"
#include "paintkit/PreviewIcon.h"
#include "scenes/common/PersistentObjects.h"
#include "scenes/common/SceneKit.h"
#include "scenes/draw/PageCatalog.h"

using namespace engine;
using namespace Assets::Scripts::Draw;

namespace scenes {
namespace {

// Pale lilac behind the three scenes.
const Color kBackground = Color::FromBytes(246, 241, 255);

// Bright colors a toddler knows, black and brown for hair and outlines.
const std::vector<Color>& PaletteColors() {
  // Made once and shared. The order matters beyond the palette: an entry's position is its index
  // here, and the tools take their first tip colors by index (0 red, 2 yellow, 7 blue), so moving
  // a color changes those too.
  static const std::vector<Color> colors = {
      Color::FromBytes(239, 51, 64),   Color::FromBytes(255, 136, 0),   Color::FromBytes(255, 214, 0),
      Color::FromBytes(166, 217, 40),  Color::FromBytes(46, 184, 92),   Color::FromBytes(0, 173, 160),
      Color::FromBytes(0, 200, 240),   Color::FromBytes(60, 130, 246),  Color::FromBytes(40, 60, 200),
      Color::FromBytes(130, 80, 220),  Color::FromBytes(190, 70, 210),  Color::FromBytes(255, 80, 170),
      Color::FromBytes(255, 170, 200), Color::FromBytes(255, 200, 150), Color::FromBytes(150, 90, 50),
      Color::FromBytes(120, 120, 130), Color::FromBytes(30, 30, 40),    Color::FromBytes(255, 255, 255),
  };
  return colors;
}

// One string per sticker, as a single emoji can take several code points. The first one is also
// the sticker that the free canvas starts with.
const std::vector<std::string>& StickerGlyphs() {
  static const std::vector<std::string> glyphs = {"🐶", "🐱", "🦁", "🐸", "🐵", "🦄", "🐝", "🦋",
                                                  "🌸", "🌈", "⭐",    "🍎", "🚗", "🎈",    "💖", "☀️"};
  return glyphs;
}

// Distance between the centres of neighbouring entries, in canvas units: entries are 140 high, so
// 10 remain between them.
constexpr float kEntrySpacing = 150;

// A palette column: a full-height strip that a vertical scroll view drags, its entries on a
// panel, and the ring that marks the selection line.
template <class P>
P* BuildPaletteColumn(const std::string& name, Transform* ui, float x, int count,
                      const std::function<void(GameObject* entry, int index)>& fill) {
  // AddBox places a part relative to its parent, while AddSprite takes a world position. That is
  // why x appears here once and again for the frame and the ring; they line up as long as the
  // canvas is centred on the world's origin at a scale of one.
  RectTransform* view = AddBox(name, ui, {x, 0}, {240, 1242});
  view->GetGameObject()->AddComponent<Image>()->color = Color::Clear();  // the drag area
  // The palette sits on the view, next to the scroll view added below, and not on the panel that
  // moves.
  auto* palette = view->GetGameObject()->AddComponent<P>();
  SpriteRenderer* frame =
      AddSprite("Frame", view->GetTransform(), Picture("ui/palette_frame", 240, 1242), {x, 0, 0}, 4);
  // This is the part that scrolls. At rest its centre is the view's centre, so entry 0 starts on
  // the selection line.
  RectTransform* panel = AddBox("Panel", view->GetTransform(), {0, 0}, {200, 200});
  palette->panel = panel;
  // Entries show only inside the frame's rounded strip (its border and the round of its
  // corners kept clear), wherever the column has scrolled.
  Rect bounds = frame->sprite ? frame->WorldBounds() : Rect{0, 0, 240, 1015};
  // The clip window takes the size at which the frame is really drawn, which can differ from the
  // 240 x 1242 asked for. Without a picture it falls back to 240 x 1015.
  Vec2 frameSize{bounds.width, bounds.height};
  auto* mask = panel->GetGameObject()->AddComponent<RectMask>();
  // The mask is on the panel, but its window belongs to the view, so the window stays still while
  // the panel scrolls beneath it.
  mask->area = AddBox("Window", view->GetTransform(), {0, 0}, {frameSize.x, frameSize.y});
  mask->padding = {15, 20};
  for (int i = 0; i < count; ++i) {
    // Entries go downwards from the panel's centre: entry 0 is at 0, entry 1 at -150, entry 3 at
    // -450. Moving the panel up by 150 * i brings entry i to the selection line.
    RectTransform* entry =
        AddBox("Entry" + std::to_string(i), panel->GetTransform(), {0, -kEntrySpacing * i}, {140, 140});
    entry->GetGameObject()->AddComponent<Image>()->color = Color::Clear();
    // Pushed in index order, so bttn[i] stays in step with color, glyph or pattern i.
    palette->bttn.push_back(entry->GetGameObject()->AddComponent<Button>());
    // Called once the entry is in place, because the fill functions read its world position to put
    // sprites on it.
    fill(entry->GetGameObject(), i);
  }
  // Fixed to the view, so it marks the selection line while the entries move past. The ring's
  // order of 30 puts it above the entries' looks at 25 and 26.
  palette->center = AddBox("Center", view->GetTransform(), {0, 0}, {10, 10});
  AddSprite("CenterRing", palette->center->GetTransform(), Picture("ui/palette_center", 180, 180), {x, 0, 0}, 30);
  auto* scroll = view->GetGameObject()->AddComponent<ScrollRect>();
  scroll->content = panel;
  scroll->horizontal = false;
  scroll->vertical = true;
  // The scroll view sets no limit at the two ends; the palette is told below when a drag begins
  // and ends.
  scroll->movementType = MovementType::Unrestricted;
  Ref<P> ref = palette;
  // The handlers hold a Ref and test it, so a drag event that comes after the palette is gone does
  // nothing.
  scroll->onBeginDrag.Subscribe(
      [ref](ScrollRect*, const EventArgs&) {
        if (ref) ref->StartDrag();
      },
      palette);
  scroll->onEndDrag.Subscribe(
      [ref](ScrollRect*, const EventArgs&) {
        if (ref) ref->EndDrag();
      },
      palette);
  return palette;
}

// Puts a sprite on an entry at the entry's present world position, so the entry must already be
// placed. The default order lies between the column's frame at 4 and its ring at 30.
SpriteRenderer* EntryLook(GameObject* entry, std::shared_ptr<Sprite> sprite, int order = 25) {
  return AddSprite("Look", entry->GetTransform(), std::move(sprite), entry->GetTransform()->Position(), order);
}

// One swatch picture serves the whole palette: each entry's renderer tints it with its own color.
// The outline is a second renderer above it, so the tint does not reach it. The lambda captures
// locals by reference, which works because the column calls it only while it is being built.
ColorPallete* BuildColorPalette(Transform* ui, float x) {
  auto swatch = Picture("ui/color_swatch", 120, 120);
  auto outline = Picture("ui/color_swatch_outline", 120, 120);
  const auto& colors = PaletteColors();
  return BuildPaletteColumn<ColorPallete>(
      "ColorPallete", ui, x, static_cast<int>(colors.size()), [&](GameObject* entry, int i) {
        EntryLook(entry, swatch)->color = colors[i];
        AddSprite("Outline", entry->GetTransform(), outline, entry->GetTransform()->Position(), 26);
      });
}

// Same column with emoji sprites. The ID tells this palette from the texture one, which is of the
// same class.
SpritePallete* BuildStickerPalette(Transform* ui, float x) {
  const auto& glyphs = StickerGlyphs();
  auto* p = BuildPaletteColumn<SpritePallete>(
      "StickerPallete", ui, x, static_cast<int>(glyphs.size()),
      [&](GameObject* entry, int i) { EntryLook(entry, SpritePictures::Emoji(glyphs[i])); });
  p->PalleteID = "Sticker";
  return p;
}

// Turns each pattern's tile into a texture and shows it as an entry. With no renderer, no tile or
// a failed texture the sprite is null, but the entry is still made, so entry numbers keep matching
// the pattern list.
SpritePallete* BuildTexturePalette(Transform* ui, float x) {
  const auto& patterns = Patterns::All();
  auto* p = BuildPaletteColumn<SpritePallete>(
      "TexturePallete", ui, x, static_cast<int>(patterns.size()), [&](GameObject* entry, int i) {
        Renderer* r = Renderer::Current();
        auto texture = r && patterns[i].tile ? r->CreateTexture(*patterns[i].tile) : nullptr;
        auto sprite = texture ? Sprite::FromTexture(texture) : nullptr;
        // Ties the sprite to the pixels it was made from, so that the picture can be looked up
        // from the sprite.
        SpritePictures::Register(sprite, patterns[i].tile);
        EntryLook(entry, sprite);
        // The entry carries the tile's pixels as well, apart from the texture that is only for
        // showing it.
        entry->AddComponent<TexturePalleteButton>()->Texture = patterns[i].tile;
      });
  p->PalleteID = "Texture";
  return p;
}

// A tool of the row: its halo (two looks), a white tip tinted to its color (or showing its
// picture) and the tool's body drawn over the tip.
template <class T>
T* BuildTool(const std::string& name, Transform* ui, Vec2 at, const std::string& art, Color color) {
  // The Image is clear and only gives the Button something to be pressed on; what is seen are the
  // sprites below, at 20 for the halos, 21 for the tip and 22 for the body.
  RectTransform* box = AddBox(name, ui, at, {180, 180});
  box->GetGameObject()->AddComponent<Image>()->color = Color::Clear();
  box->GetGameObject()->AddComponent<Button>();
  auto* tool = box->GetGameObject()->AddComponent<T>();
  Vec3 p = box->GetTransform()->Position();
  tool->UnselectedToolImage =
      AddSprite("Unselected", box->GetTransform(), Picture("ui/tool_unselected", 190, 190), p, 20);
  tool->SelectedToolImage = AddSprite("Selected", box->GetTransform(), Picture("ui/tool_selected", 190, 190), p, 20);
  // The two halos share one place and order, so only one should be enabled at a time; a tool
  // starts unselected.
  tool->SelectedToolImage->SetEnabled(false);
  // A tool needs two pictures: "crayon" uses "ui/crayon" for the body and "ui/crayon_tip" for the
  // tip.
  tool->ToolColorImage = AddSprite("ToolColor", box->GetTransform(), Picture("ui/" + art + "_tip", 170, 170), p, 21);
  // The tint multiplies the picture, so white leaves it as drawn. The sticker, texture and eraser
  // tools pass white for that reason.
  tool->ToolColorImage->color = color;
  AddSprite("Body", box->GetTransform(), Picture("ui/" + art, 170, 170), p, 22);
  return tool;
}

// A single burst that waits to be played: it neither starts by itself nor loops. The emitter runs
// for 0.05 seconds and the last particles are gone about 0.8 seconds after the burst. Each call
// makes a new object, so scenes do not share one.
ParticleSystem* BuildSparkle() {
  GameObject* go = CreateGameObject("SparkleEffect");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->loop = false;
  ps->duration = 0.05f;
  ps->emission.rateOverTime = 0;
  // The steady rate is zero, so these 36 particles at time 0 are the whole effect. The fastest and
  // longest-lived can travel about 520 * 0.8 = 416 units.
  ps->emission.bursts = {{0, 36}};
  ps->startLifetime = {0.35f, 0.8f};
  ps->startSpeed = {160, 520};
  ps->startSize = {10, 28};
  ps->shape.type = ParticleShapeType::Circle;
  ps->shape.radius = 12;
  ps->gravityModifier = 0.25f;
  // Particles already in the air stay where they are when the emitter is moved to another place.
  ps->simulationSpace = ParticleSpace::World;
  ps->colorOverLifetime.enabled = true;
  ps->sizeOverLifetime.enabled = true;
  // Particles shrink to 0.3 of their size as they age: the largest go from 28 to about 8.
  ps->sizeOverLifetime.to = 0.3f;
  ps->SetSortingLayerName("Effects");
  return ps;
}

}  // namespace

// ---- "Draw" -------------------------------------------------------------------------------

namespace {
// The page: 1352 x 1152 canvas pixels, one per world unit, left of the palettes.
paintkit::PaintingCanvas* BuildPage() {
  // The frame is larger than the page by 34 on each side and 29.5 above and below, and sits 8
  // lower. Order -1 is meant to keep it behind the page.
  AddSprite("PageShadow", nullptr, Picture("ui/page_frame", 1420, 1211), {-40, -8, 0}, -1);
  GameObject* pageObject = CreateGameObject("PaintingCanvas");
  pageObject->GetTransform()->SetPosition({-40, 0, 0});
  auto* kit = pageObject->AddComponent<paintkit::PaintingCanvas>();
  // The page spans -716 to 636 across, which fits between the tools, whose boxes end at -820, and
  // the palettes, which begin at 650. Keep the pixel size and worldSize equal, or a canvas pixel
  // is no longer one world unit.
  kit->pixelWidth = 1352;
  kit->pixelHeight = 1152;
  kit->worldSize = {1352, 1152};
  CreateGameObject("ScreenCameraAndInput")->AddComponent<paintkit::CanvasInput>()->canvas = kit;
  return kit;
}

// The tool row, top to bottom on the left.
void BuildDrawToolRow(Transform* ui, DrawingGameManager* manager) {
  // The tools are 180 high and 200 apart, which leaves 20 between them.
  const float x = -910;
  // The color given here only tints the tip; the brush is set separately on the next line.
  auto* crayon = BuildTool<DrawingToolButton>("CrayonButton", ui, {x, 400}, "crayon", PaletteColors()[0]);
  crayon->Brush = paintkit::Brush::SoftCrayon(44);
  auto* marker = BuildTool<DrawingToolButton>("MarkerButton", ui, {x, 200}, "marker", PaletteColors()[7]);
  marker->Brush = paintkit::Brush::HardMarker(30);
  auto* chalk = BuildTool<DrawingToolButton>("ChalkButton", ui, {x, 0}, "chalk", PaletteColors()[2]);
  chalk->Brush = paintkit::Brush::Chalk(70);
  auto* sticker = BuildTool<StickerToolButton>("StickerButton", ui, {x, -200}, "sticker_tool", Color::White());
  sticker->Brush = paintkit::Brush::Sticker(150);
  // This tool shows a picture and not a palette color, so its tip is left white above.
  sticker->HasColor = false;
  sticker->SparkleEnabled = false;
  auto* texture = BuildTool<TextureToolButton>("TextureButton", ui, {x, -400}, "texture_tool", Color::White());
  texture->Brush = paintkit::Brush::Texture(90);
  texture->HasColor = false;
  // The list type is written out because the pointers are of three different classes, and a plain
  // braced list could not deduce one type. The order here becomes the order of ToolButtons.
  for (DrawingToolButton* t : std::initializer_list<DrawingToolButton*>{crayon, marker, chalk, sticker, texture}) {
    t->GameManager = manager;
    manager->ToolButtons.push_back(t);
  }
}

// The three palettes share the column on the right; the manager shows the tool's one.
void BuildDrawPalettes(Transform* ui, DrawingGameManager* manager) {
  // The three columns are built at the same place and are active at first, so they lie on top of
  // each other until the manager hides two of them.
  ColorPallete* colors = BuildColorPalette(ui, 770);
  SpritePallete* stickers = BuildStickerPalette(ui, 770);
  SpritePallete* textures = BuildTexturePalette(ui, 770);
  // The palettes report their picks to the manager. The sprite palettes are handled through their
  // base class, hence the written-out list type.
  for (ColorPallete* p : std::initializer_list<ColorPallete*>{colors, stickers, textures}) p->GameManager = manager;
  manager->ColorPallete_ = colors;
  manager->StickerPallete = stickers;
  manager->TexturePallete = textures;
}

// Undo, trash and save on the right edge.
void BuildDrawActions(Transform* ui, DrawingGameManager* manager) {
  // The buttons can outlive the manager for a moment, so each press tests this Ref first.
  Ref<DrawingGameManager> m = manager;
  AddPictureButton("UndoButton", ui, "ui/undo", {1010, 380}, {170, 170}, [m] {
    if (m) m->Undo();
  });
  AddPictureButton("TrashButton", ui, "ui/trash", {1010, 160}, {170, 170}, [m] {
    if (m) m->Trash();
  });
  Button* save = AddPictureButton("SaveButton", ui, "ui/save", {1010, -380}, {190, 190}, [m] {
    if (m) m->Save();
  });
  // The manager keeps the button itself too, as well as being called by it.
  manager->SaveButton = save;
  // On the button's corner while the disk refuses the page; presses go through it.
  RectTransform* unsaved = AddBox("unsavedMark", save->GetTransform(), {66, 66}, {80, 80});
  auto* unsavedImage = unsaved->GetGameObject()->AddComponent<Image>();
  unsavedImage->sprite = Picture("ui/unsaved", 80, 80);
  // Without this the mark would take the presses on the corner of the save button that it covers.
  unsavedImage->raycastTarget = false;
  // Hidden until the manager, which holds the object, turns it on.
  unsaved->GetGameObject()->SetActive(false);
  manager->UnsavedMark = unsaved->GetGameObject();
}
}  // namespace

// Builds the "Draw" scene. The page comes first, then the UI canvas, whose object also carries the
// manager. The tool row, palettes and actions need that manager, as they both point to it and
// register themselves with it. The page, sparkle and curtain are handed over last, still before
// the manager's Start.
void BuildDrawScene() {
  BuildPersistentObjects();
  BuildCameraAndEvents(kBackground);
  paintkit::PaintingCanvas* kit = BuildPage();

  Canvas* canvas = BuildCanvas("Canvas", "Default", 10);
  Transform* ui = canvas->GetTransform();
  auto* manager = canvas->GetGameObject()->AddComponent<DrawingGameManager>();
  BuildDrawToolRow(ui, manager);
  BuildDrawPalettes(ui, manager);
  BuildDrawActions(ui, manager);

  manager->CanvasController = kit;
  manager->SparkleEffect = BuildSparkle();
  manager->Courtain = BuildCurtain();
}

// ---- "DrawingMenu" ------------------------------------------------------------------------

namespace {
// Makes the recipe for one page card of the menu. The builder runs later, each time a card is
// made, so it keeps a Ref to the menu and not a bare pointer.
ObjectTemplate PageButtonTemplate(DrawingMenuController* menu) {
  Ref<DrawingMenuController> ref = menu;
  return ObjectTemplate("PageButton", [ref](Transform* parent) {
    RectTransform* box = AddBox("PageButton", parent, {0, 0}, {820, 700});
    GameObject* go = box->GetGameObject();
    go->AddComponent<Image>()->color = Color::Clear();
    go->AddComponent<Button>();
    go->AddComponent<DrawMenuButtonController>()->Menu = ref.Get();
    // The sprites are placed at the card's present world position. As its children they follow
    // when the card is moved afterwards.
    Vec3 p = go->GetTransform()->Position();
    // The background holds the other three, so hiding or moving it takes them along. Orders 1 to 4
    // put the saved drawing over the card, the outlines over the drawing and the mark on top.
    SpriteRenderer* card = AddSprite("background", go->GetTransform(), Picture("ui/page_frame", 820, 700), p, 1);
    // This one and the outline start without a sprite and are found by name, so keep the names
    // when changing the card.
    AddSprite("savedDraw", card->GetTransform(), nullptr, p, 2);
    AddSprite("outline", card->GetTransform(), nullptr, p, 3);
    // Shown by the button on a drawing the disk has not taken yet (top right of the card).
    AddSprite("unsavedMark", card->GetTransform(), Picture("ui/unsaved", 130, 130), p + Vec3{345, 275, 0}, 4)
        ->GetGameObject()
        ->SetActive(false);
    return go;
  });
}
}  // namespace

// Builds the "DrawingMenu" scene: a row of page cards in a horizontal scroll view, with the menu
// controller holding the parts. The categories must be set before the icons are prepared further
// down, since GetCategory and the fallback both read from the menu.
void BuildDrawingMenuScene() {
  BuildPersistentObjects();
  BuildCameraAndEvents(kBackground);
  Canvas* canvas = BuildCanvas("Canvas");
  Transform* ui = canvas->GetTransform();
  GameObject* menuObject = CreateGameObject("DrawingMenu", ui);
  auto* menu = menuObject->AddComponent<DrawingMenuController>();
  menu->Categories = PageCatalog::Categories();
  menu->SceneCanvas = canvas->GetGameObject();

  // The row: a horizontal scroll view over the whole screen.
  RectTransform* view = AddBox("Carousel", ui, {0, 0}, {2208, 900});
  view->GetGameObject()->AddComponent<Image>()->color = Color::Clear();
  RectTransform* panel = AddBox("Panel", view->GetTransform(), {0, 0}, {820, 700});
  auto* scroll = view->GetGameObject()->AddComponent<ScrollRect>();
  scroll->content = panel;
  // Only sideways drags move the row.
  scroll->vertical = false;
  scroll->movementType = MovementType::Unrestricted;
  menu->panel = panel;
  menu->center = AddBox("Center", ui, {0, 0}, {10, 10});
  // Must be set before the next line, which makes the first card from it. That card is the only
  // one made here.
  menu->ButtonTemplate = PageButtonTemplate(menu);
  menu->bttn = {Instantiate(menu->ButtonTemplate, panel->GetTransform())};
  menu->ButtonOffset = CreateGameObject("ButtonOffset")->GetTransform();
  // 900 is the width of a card, 820, plus 80. The object has no parent, so this is a world
  // position and does not move with the row.
  menu->ButtonOffset->SetPosition({900, 0, 0});

  // The outline icons of the category, made each time the gallery opens (in parallel; read back
  // from the picture cache after the first time).
  if (auto category = menu->GetCategory())
    PageCatalog::PrepareIcons(*category, 763, 650);
  else if (!menu->Categories.empty())
    PageCatalog::PrepareIcons(*menu->Categories.front(), 763, 650);

  Ref<DrawingMenuController> ref = menu;
  // The same size as a page card and a child of the same panel, so it scrolls along in the row. It
  // is built at the panel's centre, where the first card is too, and its final place is left to
  // the menu.
  Button* sibling =
      AddPictureButton("DrawingGameButton", panel->GetTransform(), "ui/coloring_app_button", {0, 0}, {820, 700}, [ref] {
        // The handler is a field that can be empty, so it is tested along with the menu; with no
        // handler set, the press does nothing.
        if (ref && ref->DrawingGameButton_Clicked) ref->DrawingGameButton_Clicked();
      });
  menu->DrawingGameButton = sibling->GetGameObject();
  // The last argument anchors it to the top left corner: its centre is 130 in and 120 down, which
  // leaves margins of 45 and 35 around a button 170 wide.
  menu->BackButton = AddPictureButton("BackButton", ui, "ui/back", {130, -120}, {170, 170},
                                      [ref] {
                                        if (ref) ref->Back_Clicked();
                                      },
                                      {0, 1});
  menu->Courtain = BuildCurtain();
}

// ---- "FreeCanvas" -------------------------------------------------------------------------

namespace {
// A recipe for a bare sprite object. The name and the sprite are captured by value because the
// builder runs long after this call. Objects made from it share one sprite; a null sprite gives an
// empty renderer to be filled later.
ObjectTemplate SpriteTemplate(const std::string& name, std::shared_ptr<Sprite> sprite) {
  return ObjectTemplate(name, [name, sprite](Transform* parent) {
    GameObject* go = CreateGameObject(name, parent);
    go->AddComponent<SpriteRenderer>()->sprite = sprite;
    return go;
  });
}

// Hands the palettes' picks to the free canvas.
class FreeCanvasPicks : public Behaviour, public IPalleteListener {
 public:
  // Set by the scene builder after this component is added. Picks are dropped when the canvas is
  // not there.
  Ref<Lienzo> canvas;
  void ColorPicked(Color c) override {
    if (canvas) canvas->ColorPicked(c);
  }
  void StickerPicked(std::shared_ptr<Sprite> s) override {
    if (canvas) canvas->StickerPicked(std::move(s));
  }

 protected:
  // This waits for Start because the builder fills the fields below only after adding the
  // component.
  void Start() override {
    // The first tool is picked as a tap would pick it (it looks selected), then the palettes'
    // first entries become the picks and show on its tip.
    if (canvas && firstTool) canvas->SelectDrawingTool(firstTool.Get());
    // Called on each palette directly, so the sticker palette is set up as well, although it is
    // built inactive.
    for (const Ref<ColorPallete>& p : palettes)
      if (p) p->InitializePallete();
  }

 public:
  // Set up in this order: colors first, then stickers.
  std::vector<Ref<ColorPallete>> palettes;
  Ref<DrawingToolButton> firstTool;
};

// The drawing area over its paper: marks are sprites too, ordered by step.
Lienzo* BuildFreeCanvasArea(Transform* ui) {
  // Same size and place as the page of the "Draw" scene, so the same tool and palette columns fit
  // around it.
  RectTransform* area = AddBox("Lienzo", ui, {-40, 0}, {1352, 1152});
  AddSprite("PageShadow", nullptr, Picture("ui/page_frame", 1420, 1211), {-40, -8, 0}, -101);
  Renderer* r = Renderer::Current();
  // Written with its namespace because plain Picture here is the function that gives a sprite for
  // a path. Sixteen pixels are enough for a flat color.
  auto white = engine::Picture::Create(16, 16, Color::White());
  auto paperTexture = r && white ? r->CreateTexture(*white) : nullptr;
  SpriteRenderer* paper =
      AddSprite("Paper", nullptr, paperTexture ? Sprite::FromTexture(paperTexture) : nullptr, {-40, 0, 0}, -100);
  // Stretches the 16-unit sprite to the size of the area: 16 * 84.5 = 1352 and 16 * 72 = 1152.
  // Change these together with the area's size. The order of -100 leaves room for the marks above
  // the paper.
  paper->GetTransform()->SetLocalScale({1352 / 16.0f, 1152 / 16.0f, 1});
  auto* lienzo = area->GetGameObject()->AddComponent<Lienzo>();
  area->GetGameObject()->AddComponent<BoxCollider2D>();
  return lienzo;
}

// Pencil, eraser and stickers, in the order of their buttons; returns the sticker tool.
StickerTool* BuildFreeCanvasTools(Lienzo* lienzo) {
  auto dot = Picture("ui/color_swatch", 36, 36);
  auto* pencil = CreateGameObject("PencilTool")->AddComponent<PencilTool>();
  pencil->TrazoTemplate = SpriteTemplate("Mark", dot);
  pencil->DistanciaEntrePuntos = 10;
  // The same color as the tip of the pencil's button, so the two agree before the palette makes
  // its first pick.
  pencil->SetColor(PaletteColors()[0]);
  pencil->SparkleEffect = BuildSparkle();
  auto* eraser = CreateGameObject("EraserTool")->AddComponent<EraserTool>();
  // The eraser leaves marks of its own from a larger dot, 60 across against the pencil's 36.
  eraser->TrazoTemplate = SpriteTemplate("EraserMark", Picture("ui/color_swatch", 60, 60));
  auto* stickers = CreateGameObject("StickerTool")->AddComponent<StickerTool>();
  // The template has no picture; the current sticker is kept in the field below, so one template
  // serves them all.
  stickers->StickerTemplate = SpriteTemplate("Sticker", nullptr);
  stickers->Sticker = SpritePictures::Emoji(StickerGlyphs()[0]);
  lienzo->Tools = {pencil, eraser, stickers};
  // The pencil first (the canvas would otherwise pick the second button's tool).
  lienzo->SetCurrentTool(pencil);
  return stickers;
}

// The tool row on the left, a press picking the button's tool; returns the pencil's button.
DrawingToolButton* BuildFreeCanvasToolRow(Transform* ui, Lienzo* lienzo, const std::shared_ptr<Sprite>& sticker) {
  const float x = -910;
  auto* pencilButton = BuildTool<DrawingToolButton>("PencilButton", ui, {x, 250}, "crayon", PaletteColors()[0]);
  auto* eraserButton = BuildTool<DrawingToolButton>("EraserButton", ui, {x, 0}, "eraser", Color::White());
  auto* stickerButton = BuildTool<DrawingToolButton>("StickerButton", ui, {x, -250}, "sticker_tool", Color::White());
  // The tip shows the sticker that the tool will place, the first glyph to begin with.
  stickerButton->ToolColorImage->sprite = sticker;
  // The same order as the canvas's Tools: pencil, eraser, stickers. Keep the two lists in step, as
  // ToolFor is asked for the tool that goes with a button.
  lienzo->ToolButtons = {pencilButton, eraserButton, stickerButton};
  Ref<Lienzo> ref = lienzo;
  for (DrawingToolButton* b : {pencilButton, eraserButton, stickerButton}) {
    Ref<DrawingToolButton> button = b;
    // BuildTool has put a Button on the same object, so it is there to be found. The Refs are
    // captured by value, so each listener keeps its own button after the loop has moved on.
    b->GetComponent<Button>()->onClick.AddListener([ref, button] {
      if (!ref || !button) return;
      // Two separate steps: the first sets the tool that draws, the second marks its button as
      // selected.
      ref->SetCurrentTool(ref->ToolFor(button.Get()));
      ref->SelectDrawingTool(button.Get());
    });
  }
  return pencilButton;
}

// The color and sticker palettes share the column on the right; their picks go through picks.
void BuildFreeCanvasPalettes(Transform* ui, Lienzo* lienzo, FreeCanvasPicks* picks) {
  ColorPallete* colors = BuildColorPalette(ui, 770);
  SpritePallete* stickerPalette = BuildStickerPalette(ui, 770);
  // Picks go to the forwarding component, which passes them to the canvas, so it has to exist
  // before the palettes are built.
  colors->GameManager = picks;
  stickerPalette->GameManager = picks;
  lienzo->ColorPallete_ = colors;
  lienzo->StickerPallete = stickerPalette;
  picks->palettes = {colors, stickerPalette};
  // Both palettes are at the same place, and the pencil, the first tool, needs the colors.
  stickerPalette->GetGameObject()->SetActive(false);
}

// Undo, trash and back on the right edge; every press plays the tick first.
void BuildFreeCanvasActions(Transform* ui, Lienzo* lienzo) {
  Ref<Lienzo> ref = lienzo;
  // The sound manager is looked up at each press and not kept, so a press works without sound when
  // there is none.
  auto tick = [] {
    if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  };
  AddPictureButton("UndoButton", ui, "ui/undo", {1010, 380}, {170, 170}, [ref, tick] {
    tick();
    if (ref) ref->Undo();
  });
  AddPictureButton("TrashButton", ui, "ui/trash", {1010, 160}, {170, 170}, [ref, tick] {
    tick();
    if (ref) ref->Trash();
  });
  Button* back = AddPictureButton("BackButton", ui, "ui/back", {1010, -380}, {170, 170});
  // The listener needs the button itself, which exists only after it is made; that is why it is
  // added afterwards and not passed in as for the other two.
  Ref<Button> backRef = back;
  back->onClick.AddListener([backRef, tick] {
    tick();
    // It leaves the screen: once.
    if (backRef) backRef->SetInteractable(false);
    // Chosen at the moment of the press: "GameMode" if the world has such a scene, otherwise the
    // menu of pages.
    SceneManager::LoadScene(World::Current()->HasScene("GameMode") ? "GameMode" : "DrawingMenu");
  });
}
}  // namespace

// Builds the "FreeCanvas" scene. The steps depend on each other: the tools need the canvas area,
// the tool row needs the sticker that the sticker tool starts with, and the palettes need the
// forwarding component to report to. The first tool and the first picks are applied later, in that
// component's Start.
void BuildFreeCanvasScene() {
  BuildPersistentObjects();
  BuildCameraAndEvents(kBackground);
  Canvas* canvas = BuildCanvas("Canvas", "Default", 10);
  Transform* ui = canvas->GetTransform();
  Lienzo* lienzo = BuildFreeCanvasArea(ui);
  StickerTool* stickers = BuildFreeCanvasTools(lienzo);
  DrawingToolButton* pencilButton = BuildFreeCanvasToolRow(ui, lienzo, stickers->Sticker);

  auto* picks = canvas->GetGameObject()->AddComponent<FreeCanvasPicks>();
  picks->canvas = lienzo;
  picks->firstTool = pencilButton;
  BuildFreeCanvasPalettes(ui, lienzo, picks);
  BuildFreeCanvasActions(ui, lienzo);
}

// Hands the builders over under the names that scene loading uses; the back button above loads
// "DrawingMenu" by this name, so a rename has to be made in both places.
void RegisterDrawScenes(World& world) {
  world.RegisterScene("Draw", BuildDrawScene);
  world.RegisterScene("DrawingMenu", BuildDrawingMenuScene);
  world.RegisterScene("FreeCanvas", BuildFreeCanvasScene);
}

}  // namespace scenes
