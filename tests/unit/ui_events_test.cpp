// Pointer handling fed through Input: buttons, hit tests over UI and colliders, drags and
// scroll views.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Picture.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Writes down what it is told, in order.
class Recorder : public Behaviour, public PointerHandler {
 public:
  // Grows in step with data: Note appends to both, so data[i] is the copy that came with
  // events[i].
  std::vector<std::string> events;
  std::vector<PointerEventData> data;
  void OnPointerDown(const PointerEventData& d) override { Note("down", d); }
  void OnPointerUp(const PointerEventData& d) override { Note("up", d); }
  void OnPointerClick(const PointerEventData& d) override { Note("click", d); }
  void OnBeginDrag(const PointerEventData& d) override { Note("begin", d); }
  void OnDrag(const PointerEventData& d) override { Note("drag", d); }
  void OnEndDrag(const PointerEventData& d) override { Note("end", d); }
  // The names with single spaces between them, such as "down up click", so that one comparison
  // checks both which notifications came and their order. Nothing received gives an empty string.
  std::string Joined() const {
    std::string s;
    for (auto& e : events) s += (s.empty() ? "" : " ") + e;
    return s;
  }

 private:
  void Note(const char* what, const PointerEventData& d) {
    events.push_back(what);
    data.push_back(d);
  }
};

// 552 x 310 pixels over the 2208 x 1242 reference; the main camera at the origin, so canvas
// and world points both land at (276 + x * s, 155 - y * s).
class UiEvents : public testsupport::WorldTest {
 protected:
  // The tighter of the two fits: 310 / 1242 is about 0.2496 while 552 / 2208 is 0.25. ScreenOf
  // uses it on both axes, so a canvas unit is about a quarter of a pixel.
  static constexpr int kW = 552, kH = 310;
  static constexpr float kScale = kH / 1242.0f;

  // Input is static and would carry pointer state from one test into the next, so it is reset here
  // and again in the destructor. The hook runs BeginFrame within every world step, so the helpers
  // below need only report a pointer change and step.
  UiEvents() {
    Input::Reset();
    world.AddHook(FramePhase::Input, [] { Input::BeginFrame(); });
    camera = CreateGameObject("Main Camera")->AddComponent<Camera>();
    GameObject* canvasObject = CreateGameObject("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<CanvasScaler>();
    events = CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  }
  ~UiEvents() override { Input::Reset(); }

  // Canvas y grows upwards and screen y downwards, hence the minus sign. For example, (150, -80)
  // lands at about (313.4, 175).
  static Vec2 ScreenOf(Vec2 p) { return {kW / 2.0f + p.x * kScale, kH / 2.0f - p.y * kScale}; }

  // A null parent means the canvas. The position is the anchored one, measured from the parent's
  // centre while the anchors are left as they are created. Call order matters to hit tests, since
  // a later sibling lies on top.
  Image* MakeImage(const char* name, Transform* parent, Vec2 position, Vec2 size, Color color = Color::White()) {
    GameObject* go = CreateGameObject(name, parent ? parent : canvas->GetTransform());
    RectTransform* rt = RectTransform::Of(go);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    auto* image = go->AddComponent<Image>();
    image->color = color;
    return image;
  }

  // The button reaches 200 units sideways and 100 up and down from its position. The listener
  // keeps the bare name pointer, so pass a literal or something else that outlives the button. Two
  // buttons of one name would share a count.
  Button* MakeButton(const char* name, Vec2 position, Transform* parent = nullptr) {
    Image* image = MakeImage(name, parent, position, {400, 200});
    auto* button = image->GetGameObject()->AddComponent<Button>();
    button->onClick.AddListener([this, name] { clicks.push_back(name); });
    return button;
  }

  // Each of these helpers spends one frame, so a press, a move and a release are never merged into
  // the same frame.
  void Down(Vec2 p) {
    Input::MouseDown(p);
    Frames(1);
  }
  void MoveTo(Vec2 p) {
    Input::MouseMove(p);
    Frames(1);
  }
  void Up(Vec2 p) {
    Input::MouseUp(p);
    Frames(1);
  }
  void Click(Vec2 p) {
    Down(p);
    Up(p);
  }
  int Clicks(const std::string& name) const { return static_cast<int>(std::count(clicks.begin(), clicks.end(), name)); }

  // As a member it is built before the constructor's body runs, so the screen already measures 552
  // x 310 when the canvas is added. It also goes before the base fixture does.
  Renderer renderer{{.headless = true, .width = kW, .height = kH}};
  Camera* camera = nullptr;
  Canvas* canvas = nullptr;
  EventSystem* events = nullptr;
  std::vector<std::string> clicks;
};

}  // namespace

// ---- Buttons -----------------------------------------------------------------------------

TEST_F(UiEvents, ButtonFiresOncePerPressReleasedOverIt) {
  Button* play = MakeButton("Play", {0, 0});
  MakeButton("Other", {0, 400});
  Vec2 at = ScreenOf({0, 0});
  Down(at);
  EXPECT_TRUE(play->IsPressed());
  EXPECT_EQ(Clicks("Play"), 0);  // not on the press
  Up(at);
  EXPECT_EQ(Clicks("Play"), 1);
  EXPECT_FALSE(play->IsPressed());
  Frames(3);
  EXPECT_EQ(Clicks("Play"), 1);
  // 150 and 80 are inside the half extents of 200 and 100, so this still hits.
  Click(ScreenOf({150, -80}));  // near its corner
  EXPECT_EQ(Clicks("Play"), 2);
  EXPECT_EQ(Clicks("Other"), 0);

  // Fingers click too, each one a pointer of its own.
  Input::FingerDown(3, ScreenOf({0, 0}));
  // Both fingers are down in the same frame and lifted in the same frame, so each release has to
  // be matched to its own press by finger id.
  Input::FingerDown(4, ScreenOf({0, 400}));
  Frames(1);
  Input::FingerUp(3, ScreenOf({0, 0}));
  Input::FingerUp(4, ScreenOf({0, 400}));
  Frames(1);
  EXPECT_EQ(Clicks("Play"), 3);
  EXPECT_EQ(Clicks("Other"), 1);
}

TEST_F(UiEvents, PressesThatDoNotBothBeginAndEndOnTheButtonDoNotClick) {
  MakeButton("Play", {0, 0});
  // 600 is well past the button's right edge at 200, yet at about x = 426 it is still on the 552
  // pixel screen.
  Vec2 on = ScreenOf({0, 0}), off = ScreenOf({600, 0});
  Down(on);
  MoveTo(off);
  Up(off);
  EXPECT_EQ(Clicks("Play"), 0);  // left before the release

  Down(off);
  MoveTo(on);
  Up(on);
  EXPECT_EQ(Clicks("Play"), 0);  // began elsewhere

  // Leaving does not cancel the press by itself. Only the button under the pointer at release
  // counts here, as no scroll view is there to take the press over.
  Down(on);
  MoveTo(off);
  MoveTo(on);
  Up(on);
  EXPECT_EQ(Clicks("Play"), 1);  // came back before letting go
}

TEST_F(UiEvents, DisabledOrInactiveButtonsDoNotClickAndShowTheDisabledTint) {
  Button* play = MakeButton("Play", {0, 0});
  camera->backgroundColor = Color::Black();
  // A plain field write, with no setter to react to it. The two frames of the Click below give the
  // button time to apply its tint before that is checked.
  play->interactable = false;
  Click(ScreenOf({0, 0}));
  EXPECT_EQ(Clicks("Play"), 0);
  Graphic* g = play->TargetGraphic();
  EXPECT_EQ(g->Tint(), play->disabledTint);
  EXPECT_EQ(g->color, Color::White());  // its own color is left alone
  renderer.RenderFrame();
  auto frame = renderer.ReadPixels();
  Vec2 at = ScreenOf({0, 0});
  // Rows are Pitch() bytes apart and a pixel takes four bytes. The centre (276, 155) is sampled,
  // and 0.78 * 0.5 * 255 is about 99.
  const uint8_t* px = frame->Pixels() + int(at.y) * frame->Pitch() + int(at.x) * 4;
  // White times 0.78 at half opacity over black.
  EXPECT_NEAR(px[0], 0.78 * 0.5 * 255, 3);
  EXPECT_NEAR(px[2], 0.78 * 0.5 * 255, 3);

  // The setter applies the tint at once: no frame is stepped before the next check.
  play->SetInteractable(true);
  EXPECT_EQ(g->Tint(), Color::White());
  renderer.RenderFrame();
  frame = renderer.ReadPixels();
  // frame now holds a new picture, so the pixel address has to be worked out again from it.
  px = frame->Pixels() + int(at.y) * frame->Pitch() + int(at.x) * 4;
  EXPECT_NEAR(px[0], 255, 1);
  Click(at);
  EXPECT_EQ(Clicks("Play"), 1);

  // Two separate ways of being off. The object is made active again before the component is
  // disabled, so the second click is stopped by the enabled flag alone.
  play->GetGameObject()->SetActive(false);
  Click(at);
  play->GetGameObject()->SetActive(true);
  play->SetEnabled(false);
  Click(at);
  EXPECT_EQ(Clicks("Play"), 1);
}

TEST_F(UiEvents, AButtonDrawnWithSpritesLooksDisabledToo) {
  // The more-games form: a clear hit area, the look in sprites below it.
  Button* more = MakeButton("More", {0, 0});
  // With the button's own graphic transparent, the sampled pixel shows the sprite over black and
  // nothing else.
  more->TargetGraphic()->color = Color::Clear();
  camera->backgroundColor = Color::Black();
  GameObject* look = CreateGameObject("Picture", more->GetTransform());
  look->GetTransform()->SetLocalScale({10, 10, 1});
  auto* sprite = look->AddComponent<SpriteRenderer>();
  sprite->sprite = Sprite::FromTexture(renderer.CreateTexture(*Picture::Create(40, 20, Color::White())));
  Vec2 at = ScreenOf({0, 0});
  // Draws and reads the centre pixel without stepping the world, so a check made straight after a
  // setter sees only what the setter itself did.
  auto red = [&] {
    renderer.RenderFrame();
    auto frame = renderer.ReadPixels();
    return int(frame->Pixels()[int(at.y) * frame->Pitch() + int(at.x) * 4]);
  };
  Frames(1);
  EXPECT_NEAR(red(), 255, 1);

  more->interactable = false;  // set directly, as the helpers may
  // The direct write is picked up in the next frame, unlike SetInteractable below, which needs
  // none.
  Frames(1);
  EXPECT_NEAR(red(), 0.78 * 0.5 * 255, 3);
  EXPECT_EQ(sprite->color, Color::White());  // its own color is left alone

  more->SetInteractable(true);
  EXPECT_NEAR(red(), 255, 1);
  more->SetInteractable(false);
  // Disabling the component gives the sprite its plain look back even though the button is still
  // not interactable.
  more->SetEnabled(false);  // no longer driving the look
  EXPECT_NEAR(red(), 255, 1);
}

TEST_F(UiEvents, AButtonDestroyedByItsOwnClickIsSafe) {
  Button* play = MakeButton("Play", {0, 0});
  // Added after the counting listener from MakeButton. The click must still be counted once
  // although the button asks for its own destruction while its event is being raised. Do not use
  // play after the click.
  play->onClick.AddListener([play] { Destroy(play->GetGameObject()); });
  Click(ScreenOf({0, 0}));
  EXPECT_EQ(Clicks("Play"), 1);
  EXPECT_EQ(GameObject::Find("Play"), nullptr);
  Click(ScreenOf({0, 0}));
  EXPECT_EQ(Clicks("Play"), 1);
}

// ---- Hit tests ---------------------------------------------------------------------------

TEST_F(UiEvents, PointerOverUiAndRaycastOrder) {
  // Back covers x from -300 to 300 and Front from -100 to 500, so both lie under the origin, while
  // y = 450 is above both. Ghost stands apart, so nothing else can answer for it.
  Image* back = MakeImage("Back", nullptr, {0, 0}, {600, 600});
  MakeImage("Front", nullptr, {200, 0}, {600, 600});
  Image* ghost = MakeImage("Ghost", nullptr, {-800, 0}, {200, 200});
  ghost->raycastTarget = false;

  MoveTo(ScreenOf({0, 0}));
  EXPECT_TRUE(events->IsPointerOverGameObject());
  MoveTo(ScreenOf({0, 450}));
  EXPECT_FALSE(events->IsPointerOverGameObject());
  MoveTo(ScreenOf({-800, 0}));
  EXPECT_FALSE(events->IsPointerOverGameObject());  // not a raycast target

  // Topmost first: Front was created later, so it is the later sibling. Moving Back to the end of
  // the siblings swaps them, and disabling its Image takes it out of the list.
  auto hits = events->RaycastAll(ScreenOf({0, 0}));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0]->Name(), "Front");
  EXPECT_EQ(hits[1]->Name(), "Back");
  back->GetTransform()->SetAsLastSibling();
  EXPECT_EQ(events->RaycastAll(ScreenOf({0, 0}))[0]->Name(), "Back");
  back->SetEnabled(false);
  EXPECT_EQ(events->RaycastAll(ScreenOf({0, 0})).size(), 1u);

  Input::FingerDown(7, ScreenOf({0, 0}));
  Frames(1);
  // Fingers are asked for by id, and an id that never touched the screen is over nothing. The
  // calls without an argument above follow the mouse.
  EXPECT_TRUE(events->IsPointerOverGameObject(7));
  EXPECT_FALSE(events->IsPointerOverGameObject(8));
}

TEST_F(UiEvents, CollidersTakePressesWhereNoUiIsAndTheTopmostWins) {
  // Places a 200 x 200 collider in world space, outside the canvas. With a null parent it stands
  // at the root.
  auto makeBody = [&](const char* name, Vec3 at, Transform* parent = nullptr) {
    GameObject* go = CreateGameObject(name, parent);
    go->GetTransform()->SetPosition(at);
    go->AddComponent<BoxCollider2D>()->size = {200, 200};
    return go;
  };
  // Low spans x from 400 to 600 and High from 450 to 650, so the clicks at 520 are inside both.
  GameObject* low = makeBody("Low", {500, 0, 0});
  GameObject* high = makeBody("High", {550, 0, 0});
  auto* lowRec = low->AddComponent<Recorder>();
  auto* highRec = high->AddComponent<Recorder>();
  auto* lowSprite = low->AddComponent<SpriteRenderer>();
  high->AddComponent<SpriteRenderer>();
  lowSprite->SetSortingOrder(5);

  Click(ScreenOf({520, 0}));  // both overlap here: the higher sorting order wins
  EXPECT_EQ(lowRec->Joined(), "down up click");
  EXPECT_EQ(highRec->Joined(), "");
  ASSERT_FALSE(lowRec->data.empty());
  // A pixel is about 4 world units wide, so a tolerance of 3 is still finer than one pixel.
  EXPECT_NEAR(lowRec->data[0].worldPosition.x, 520, 3);
  EXPECT_EQ(lowRec->data[0].pressed, low);

  // With the sorting order no longer in Low's favour, depth decides. highRec was empty until now,
  // so its text is this click alone.
  lowSprite->SetSortingOrder(0);
  high->GetTransform()->SetPosition({550, 0, -1});  // nearer the camera
  Click(ScreenOf({520, 0}));
  EXPECT_EQ(highRec->Joined(), "down up click");

  // A collider without a handler passes its events to the nearest ancestor with one.
  GameObject* holder = CreateGameObject("Holder");
  auto* holderRec = holder->AddComponent<Recorder>();
  makeBody("Part", {-500, 0, 0}, holder->GetTransform());
  Click(ScreenOf({-500, 0}));
  EXPECT_EQ(holderRec->Joined(), "down up click");

  // UI in front blocks the colliders behind it.
  MakeImage("Panel", nullptr, {-500, 0}, {400, 400});
  // The panel has no handler of its own and still stops the press. Recorders are never cleared, so
  // an unchanged text means that nothing new arrived.
  Click(ScreenOf({-500, 0}));
  EXPECT_EQ(holderRec->Joined(), "down up click");
}

// ---- Drags -------------------------------------------------------------------------------

TEST_F(UiEvents, DragsBeginPastTheThresholdAndEndOnRelease) {
  auto* rec = MakeImage("Sticker", nullptr, {0, 0}, {800, 800})->GetGameObject()->AddComponent<Recorder>();
  Vec2 start = ScreenOf({0, 0});
  Down(start);
  MoveTo(start + Vec2{5, 0});  // inside the threshold
  EXPECT_EQ(rec->Joined(), "down");
  EXPECT_FALSE(events->IsDragging(-1));
  // Passing the threshold gives both "begin" and the first "drag" in one move. The mouse is
  // pointer -1.
  MoveTo(start + Vec2{15, 0});
  EXPECT_TRUE(events->IsDragging(-1));
  Frames(1);  // standing still: no drag notification
  MoveTo(start + Vec2{25, 4});
  Up(start + Vec2{25, 4});
  // The release comes as up, click, end: the click still arrives because the pointer is over the
  // object it pressed, and the end of the drag is told last.
  EXPECT_EQ(rec->Joined(), "down begin drag drag up click end");
  ASSERT_EQ(rec->data.size(), 7u);
  const PointerEventData& last = rec->data.back();
  EXPECT_EQ(last.pressPosition, start);
  EXPECT_EQ(last.position, (start + Vec2{25, 4}));
  // Entry 3 is the second "drag": from (15, 0) to (25, 4). The still frame in between does not
  // reset what the delta is measured from.
  EXPECT_EQ(rec->data[3].delta, (Vec2{10, 4}));  // since the previous move
  EXPECT_TRUE(rec->data[3].dragging);
}

// A 1000 x 600 view over content 3000 wide, scrolling sideways only. The content is anchored and
// pivoted at the view's left edge, so its anchored x is 0 when flush left and -2000 when flush
// right.
class UiScroll : public UiEvents {
 protected:
  UiScroll() {
    GameObject* view = CreateGameObject("Scroll", canvas->GetTransform());
    RectTransform::Of(view)->SetSizeDelta({1000, 600});
    // Gives the view a graphic for the hit tests to find, also where the content has nothing to
    // hit.
    view->AddComponent<Image>();
    scroll = view->AddComponent<ScrollRect>();
    content = RectTransform::Of(CreateGameObject("Content", view->GetTransform()));
    content->SetAnchors({0, 0.5f}, {0, 0.5f});
    content->SetPivot({0, 0.5f});
    content->SetSizeDelta({3000, 600});
    content->SetAnchoredPosition({0, 0});
    scroll->content = content;
    scroll->vertical = false;
    scroll->onBeginDrag.Subscribe([this](ScrollRect*, const EventArgs&) { ++begins; });
    scroll->onEndDrag.Subscribe([this](ScrollRect*, const EventArgs&) { ++ends; });
  }
  ScrollRect* scroll;
  RectTransform* content;
  int begins = 0, ends = 0;
};

TEST_F(UiScroll, DraggingMovesTheContentAndItGlidesOnAfterRelease) {
  Vec2 p = ScreenOf({0, 0});
  Down(p);
  // The first 20 px only start the drag, so the remaining 60 px move the content: 60 / 0.2496 is
  // about 240 units to the left.
  for (int i = 1; i <= 4; ++i) MoveTo(p - Vec2{20.0f * i, 0});
  EXPECT_TRUE(scroll->Dragging());
  // Moved by the drag after it began (at 20 px), in canvas units.
  EXPECT_NEAR(content->AnchoredPosition().x, -60 / kScale, 0.5);
  EXPECT_EQ(content->AnchoredPosition().y, 0);
  Up(p - Vec2{80, 0});
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(scroll->Dragging());
  EXPECT_LT(scroll->velocity.x, 0);

  float released = content->AnchoredPosition().x;
  EXPECT_LT(released, -60 / kScale - 1);  // the release frame already glides
  Frames(1);
  float next = content->AnchoredPosition().x;
  EXPECT_LT(next, released);
  Frames(1);
  EXPECT_LT(content->AnchoredPosition().x, next);
  EXPECT_LT(next - content->AnchoredPosition().x, released - next);  // slowing down
  // Long enough for the glide to end. The velocity must reach exactly zero, not merely a small
  // value, or the position would still creep in the next frame.
  Frames(60);
  float settled = content->AnchoredPosition().x;
  Frames(1);
  EXPECT_EQ(content->AnchoredPosition().x, settled);
  EXPECT_EQ(scroll->velocity, Vec2{});
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);

  // Touching a gliding view stops it.
  Down(p);
  Up(p);
  MoveTo(p);
  Down(p);
  // The drag starts at 30 px, so 60 px or about 240 units count. The content was further left than
  // that, so the pull does not reach its left edge.
  for (int i = 1; i <= 3; ++i) MoveTo(p + Vec2{30.0f * i, 0});
  Up(p + Vec2{90, 0});
  // Without a glide under way, the zero checked after the next press would prove nothing.
  ASSERT_NE(scroll->velocity.x, 0);
  Down(p);
  EXPECT_EQ(scroll->velocity.x, 0);
  Up(p);
}

TEST_F(UiScroll, ElasticSpringsBackAndClampedStaysInside) {
  for (MovementType type : {MovementType::Elastic, MovementType::Clamped, MovementType::Unrestricted}) {
    SCOPED_TRACE(static_cast<int>(type));
    scroll->movementType = type;
    // With inertia off, whatever moves after the release is the spring and not a glide.
    scroll->inertia = false;
    content->SetAnchoredPosition({0, 0});
    Vec2 p = ScreenOf({0, 0});
    Down(p);
    // Uses up the threshold, so that the next move counts in full. The content starts flush left,
    // which makes any pull to the right go past the edge.
    MoveTo(p + Vec2{20, 0});
    MoveTo(p + Vec2{120, 0});  // 100 px = 400 units past the left edge
    float pulled = content->AnchoredPosition().x;
    Up(p + Vec2{120, 0});
    Frames(30);
    float after = content->AnchoredPosition().x;
    switch (type) {
      case MovementType::Elastic:
        EXPECT_GT(pulled, 10);            // it gives a little...
        EXPECT_LT(pulled, 100 / kScale);  // ...but less than the pull
        EXPECT_NEAR(after, 0, 0.5);       // and comes back
        break;
      case MovementType::Clamped:
        EXPECT_NEAR(pulled, 0, 0.01);
        EXPECT_NEAR(after, 0, 0.01);
        break;
      case MovementType::Unrestricted:
        EXPECT_NEAR(pulled, 100 / kScale, 0.5);
        EXPECT_NEAR(after, pulled, 0.01);
        break;
    }
  }
}

TEST_F(UiScroll, ButtonsInsideScrollOnDragAndClickOnTap) {
  MakeButton("Item", {0, 0}, content->GetTransform());
  RectTransform* item = RectTransform::Of(GameObject::Find("Item"));
  // MakeButton placed it from the content's centre. With the anchors moved to the left edge the
  // position has to be set anew, and 500 from there is the middle of the view.
  item->SetAnchors({0, 0.5f}, {0, 0.5f});
  item->SetAnchoredPosition({500, 0});  // viewport centre: content starts at -500
  Button* button = item->GetComponent<Button>();

  Vec2 p = ScreenOf({0, 0});
  Down(p);
  EXPECT_TRUE(button->IsPressed());
  for (int i = 1; i <= 3; ++i) MoveTo(p - Vec2{20.0f * i, 0});
  // Once the drag begins the button loses its press, so the release gives no click even if it
  // happens over the button.
  EXPECT_FALSE(button->IsPressed());  // the scroll view took it over
  Up(p - Vec2{60, 0});
  EXPECT_EQ(Clicks("Item"), 0);
  EXPECT_EQ(begins, 1);
  EXPECT_LT(content->AnchoredPosition().x, -100);

  // The glide has to be over first, or the button would move on between reading its position and
  // pressing there.
  Frames(80);
  Vec2 q = item->GetTransform()->Position().XY();
  Vec2 s = ScreenOf(q);
  Down(s);
  MoveTo(s + Vec2{4, 2});  // a shaky tap is still a tap
  Up(s + Vec2{4, 2});
  EXPECT_EQ(Clicks("Item"), 1);
  EXPECT_EQ(begins, 1);
}

TEST_F(UiScroll, SwitchingTheEventSystemOffEndsADrag) {
  Vec2 p = ScreenOf({0, 0});
  Down(p);
  MoveTo(p - Vec2{30, 0});
  ASSERT_TRUE(scroll->Dragging());
  // The drag is ended inside this call, with no frame stepped. The release that follows must not
  // end it a second time.
  events->SetEnabled(false);
  EXPECT_FALSE(scroll->Dragging());
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(EventSystem::Current(), nullptr);
  Up(p - Vec2{30, 0});
  EXPECT_EQ(ends, 1);
}

TEST_F(UiScroll, NormalizedPositionSpansTheScrollRange) {
  EXPECT_NEAR(scroll->NormalizedPosition().x, 0, 1e-4);
  // The range is the content's width less the view's, 3000 - 1000 = 2000 units, and scrolling
  // right moves the content left. So 1 gives -2000 and 0.25 gives -500, which reads back as 0.25.
  scroll->SetNormalizedPosition({1, 0});
  EXPECT_NEAR(content->AnchoredPosition().x, -2000, 0.01);
  scroll->SetNormalizedPosition({0.25f, 0});
  EXPECT_NEAR(content->AnchoredPosition().x, -500, 0.01);
  EXPECT_NEAR(scroll->NormalizedPosition().x, 0.25f, 1e-4);
}
