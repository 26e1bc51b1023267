// Scenes run headless through the app runner and driven by input scripts: buttons, what the
// UI covers, drags, the object dump, and how bad script lines end a run.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/AppRunner.h"
#include "engine/app/ObjectDump.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Picture.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "scenes/sandbox/Sandbox.h"
#include "support/TempFiles.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Counts what the EventSystem tells an object.
class Counter : public Behaviour, public PointerHandler {
 public:
  // Tests compare these tallies after a run. A tap should leave one down and one click, while a
  // drag past the threshold leaves one begin, many drags, one end and no click.
  int downs = 0, ups = 0, clicks = 0, begins = 0, drags = 0, ends = 0;
  void OnPointerDown(const PointerEventData&) override { ++downs; }
  void OnPointerUp(const PointerEventData&) override { ++ups; }
  void OnPointerClick(const PointerEventData&) override { ++clicks; }
  void OnBeginDrag(const PointerEventData&) override { ++begins; }
  void OnDrag(const PointerEventData&) override { ++drags; }
  void OnEndDrag(const PointerEventData&) override { ++ends; }
};

// Remembers whether Escape was pressed in any frame.
class KeyWatch : public Behaviour {
 public:
  int escapes = 0;

 protected:
  // The bool adds 1 only in the frame where the key goes down, so a key held over several frames
  // still counts once.
  void Update() override { escapes += Input::GetKeyDown(SDLK_ESCAPE); }
};

// Plain globals, because the button listeners that raise them are made inside a scene builder that
// takes no arguments. They outlive every runner, so each test or loop pass has to start them from
// zero.
int goClicks = 0, offClicks = 0;

// Two buttons (one disabled), a collider covered by an image and one in the open.
void BuildPokeScene() {
  // World units and canvas units coincide here: the view is 2208 x 1242 with its origin in the
  // middle and y up. On a 1280 x 720 screen one unit is about 0.58 px, so "Go" at (-600, 0) is
  // centred near pixel (292, 360).
  CreateGameObject("Main Camera")->AddComponent<Camera>();
  CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  CreateGameObject("Keys")->AddComponent<KeyWatch>();

  GameObject* under = CreateGameObject("Under");
  under->GetTransform()->SetPosition({600, 200, 0});
  under->AddComponent<BoxCollider2D>()->size = {300, 300};
  under->AddComponent<Counter>();
  GameObject* open = CreateGameObject("Open");
  open->GetTransform()->SetPosition({600, -350, 0});
  open->AddComponent<BoxCollider2D>()->size = {300, 300};
  open->AddComponent<Counter>();

  GameObject* canvasGo = CreateGameObject("Canvas");
  canvasGo->AddComponent<Canvas>();
  canvasGo->AddComponent<CanvasScaler>();
  // Makes a plain image under the canvas, placed by its offset from the canvas centre, and returns
  // it so that the caller can add a Button. Without one, as with "Cover", it does nothing but
  // block.
  auto box = [&](const std::string& name, Vec2 at, Vec2 size) {
    GameObject* go = CreateGameObject(name, canvasGo->GetTransform());
    RectTransform* rt = RectTransform::Of(go);
    rt->SetSize(size);
    rt->SetAnchoredPosition(at);
    go->AddComponent<Image>();
    return go;
  };
  box("Go", {-600, 0}, {400, 200})->AddComponent<Button>()->onClick.AddListener([] { ++goClicks; });
  auto* off = box("Off", {-600, -350}, {400, 200})->AddComponent<Button>();
  off->interactable = false;
  off->onClick.AddListener([] { ++offClicks; });
  // It shares the centre of "Under" and is 500 wide against 300, so it reaches 100 units past the
  // collider on each side and no press on "Under" can slip by its edge.
  box("Cover", {600, 200}, {500, 500});  // lies over "Under"
}

class ScriptRunTest : public ::testing::Test {
 protected:
  void SetUp() override { goClicks = offClicks = 0; }
  // The size is fixed at 1280 x 720 because several tests use pixel numbers worked out for it. The
  // scene can be replaced afterwards, as the sandbox tests do.
  static AppOptions Options(const std::string& script, double seconds = 1.0) {
    AppOptions o;
    o.headless = true;
    o.width = 1280, o.height = 720;
    o.seconds = seconds;
    o.scriptText = script;
    o.scene = "Poke";
    return o;
  }
  // A runner with both scenes registered.
  static std::unique_ptr<AppRunner> Runner(AppOptions o) {
    // Scenes are registered before the runner is handed out, since starting it looks up the scene
    // named in the options.
    auto runner = std::make_unique<AppRunner>(std::move(o));
    runner->GetWorld().RegisterScene("Poke", BuildPokeScene);
    scenes::RegisterSandboxScenes(runner->GetWorld());
    return runner;
  }
  // Gives null both when the object is missing and when it has no Counter, so callers check it
  // before reading a tally. The runner must still be alive, as the object belongs to its world.
  static Counter* CounterOn(const std::string& name) {
    GameObject* go = GameObject::Find(name);
    return go ? go->GetComponent<Counter>() : nullptr;
  }
};

TEST_F(ScriptRunTest, TapFiresAButtonOnceWithMouseOrFinger) {
  // The optional last number is the finger that taps; without it the mouse does.
  for (std::string tap : {"0.2 tap @Go", "0.2 tap @Go 0", "0.2 tap @Go 3"}) {
    SCOPED_TRACE(tap);
    // SetUp runs once for the whole test, not once for each pass of this loop.
    goClicks = 0;
    auto runner = Runner(Options(tap + "\n"));
    EXPECT_EQ(runner->Run(), kExitOk);
    EXPECT_EQ(goClicks, 1);
    EXPECT_TRUE(runner->Script().Finished());
  }
}

TEST_F(ScriptRunTest, TapByCoordinatesHitsTheSameButton) {
  // Where the dump says the button is, found before the run to tap it by number.
  auto probe = Runner(Options("", 0.05));
  ASSERT_EQ(probe->Run(), kExitOk);
  auto rect = ObjectDump::ScreenRectOf(*GameObject::Find("Go"));
  ASSERT_TRUE(rect);
  // The first runner goes before the second is made, so the two worlds never exist together. The
  // rect stays usable because it is held by value.
  probe.reset();

  Vec2 c = rect->Center();
  // Screen y grows downward, so 30 less than the rect's y is above its top edge. The button spans
  // about y 302 to 418: the first tap lands at 360 and the second at 272.
  auto runner = Runner(Options("0.1 tap " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n" + "0.4 tap " +
                               std::to_string(c.x) + " " + std::to_string(rect->y - 30) + "\n"));
  EXPECT_EQ(runner->Run(), kExitOk);
  EXPECT_EQ(goClicks, 1);  // the second tap is just above the button
}

TEST_F(ScriptRunTest, DisabledButtonDoesNotFire) {
  auto runner = Runner(Options("0.1 tap @Off\n0.3 tap @Off 1\n"));
  EXPECT_EQ(runner->Run(), kExitOk);
  EXPECT_EQ(offClicks, 0);
  EXPECT_EQ(goClicks, 0);
}

TEST_F(ScriptRunTest, UiAboveAColliderTakesThePress) {
  // Tapping "@Cover" aims at its centre, which is also the centre of "Under", so only the image on
  // top keeps the collider from being pressed.
  auto runner = Runner(Options("0.1 tap @Cover\n0.3 tap @Cover 0\n0.5 tap @Open\n0.7 tap @Open 2\n"));
  EXPECT_EQ(runner->Run(), kExitOk);
  ASSERT_TRUE(CounterOn("Under") && CounterOn("Open"));
  EXPECT_EQ(CounterOn("Under")->downs, 0);
  EXPECT_EQ(CounterOn("Under")->clicks, 0);
  EXPECT_EQ(CounterOn("Open")->downs, 2);  // an uncovered collider does get them
  EXPECT_EQ(CounterOn("Open")->clicks, 2);
}

TEST_F(ScriptRunTest, DragMovesInStepsEveryFrame) {
  for (std::string finger : {"", " 0"}) {
    SCOPED_TRACE("finger '" + finger + "'");
    // "Open" covers roughly x 901 to 1075 and y 476 to 650 on screen, so the drag starts at its
    // centre, near (988, 563), and is let go outside it. The object that took the press must still
    // get the end of the drag.
    auto runner = Runner(Options("0.1 drag @Open 1100 400 0.5" + finger + "\n"));
    EXPECT_EQ(runner->Run(), kExitOk);
    Counter* open = CounterOn("Open");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->downs, 1);
    EXPECT_EQ(open->begins, 1);
    EXPECT_GE(open->drags, 20);  // 0.5 s at 60 frames a second, minus the threshold
    EXPECT_EQ(open->ends, 1);
    EXPECT_EQ(open->clicks, 0);
  }
}

TEST_F(ScriptRunTest, KeysReachTheGame) {
  // The second key name has a space in it, so the run ends without script errors only if the whole
  // rest of the line is read as the name. It also must not count as an Escape.
  auto runner = Runner(Options("0.1 key Escape\n0.2 key Left Shift\n"));
  EXPECT_EQ(runner->Run(), kExitOk);
  EXPECT_EQ(GameObject::Find("Keys")->GetComponent<KeyWatch>()->escapes, 1);
}

TEST_F(ScriptRunTest, BadLinesAndMissingTargetsAreNumberedAndExitThree) {
  // Set up before the runner is made, so that it hears messages logged while the script is loaded
  // as well as those logged during the run.
  testsupport::LogWatch log;
  auto runner =
      Runner(Options("# a comment line\n"
                     "0.1 tap @Go\n"
                     "0.2 jump 3 4\n"
                     "0.3 tap @Nobody\n"
                     "0.35 drag @Go @Nowhere 0.1\n"
                     "later tap 1 2\n"
                     "0.4 tap 10\n"
                     "0.45 key NoSuchKey\n"
                     "0.5 tap @Go 1 extra\n"
                     "0.6 drag 1 2 3 4\n"));
  EXPECT_EQ(runner->Run(), kExitScriptErrors);
  EXPECT_EQ(goClicks, 1);  // the good line still ran
  const auto& errors = runner->Script().Errors();
  ASSERT_EQ(errors.size(), 8u);
  for (int line : {3, 4, 5, 6, 7, 8, 9, 10}) {
    std::string prefix = "script line " + std::to_string(line) + ": ";
    EXPECT_EQ(log.Count(prefix), 1) << prefix;
  }
  EXPECT_EQ(log.Count("unknown command 'jump'"), 1);
  EXPECT_EQ(log.Count("'Nobody'"), 1);
  EXPECT_EQ(log.Count("'Nowhere'"), 1);
}

TEST_F(ScriptRunTest, NameResolvesAtItsTimeNotAtLoad) {
  // "Go" is hidden at 0.2 s; the tap at 0.3 s finds nothing, the one at 0.6 s finds it again.
  struct Hider : Behaviour {
    // The Hider sits on an object of its own, because one that switched itself off would get no
    // more updates to switch itself back on. It keeps a reference, so it needs no lookup by name
    // while the button is hidden.
    Ref<GameObject> target;
    void Update() override {
      double t = Time::UnscaledSinceStart();
      if (GameObject* g = target.Get()) g->SetActive(t < 0.2 || t > 0.5);
    }
  };
  auto runner = Runner(Options("0.3 tap @Go\n0.6 tap @Go\n"));
  // The scene has to be built before "Go" can be found and handed to the Hider. The Run below
  // carries on from this start and keeps the added object.
  ASSERT_TRUE(runner->Start());
  CreateGameObject("Hider")->AddComponent<Hider>()->target = GameObject::Find("Go");
  EXPECT_EQ(runner->Run(), kExitScriptErrors);
  ASSERT_EQ(runner->Script().Errors().size(), 1u);
  EXPECT_NE(runner->Script().Errors()[0].find("script line 1:"), std::string::npos);
  EXPECT_EQ(goClicks, 1);
}

TEST_F(ScriptRunTest, StopsAtFramesSecondsOrQuit) {
  struct Case {
    // A zero for frames or seconds means that limit is off, so each case is ended by one cause
    // alone.
    int64_t frames;
    double seconds;
    std::string script;
    uint64_t expectFrames;
  };
  // At the default 60 frames a second, 0.5 s gives 30 frames, and a quit at 0.25 s gives 15, well
  // before the 5 s limit.
  for (const Case& c : {Case{7, 0, "", 7}, Case{0, 0.5, "", 30}, Case{0, 5, "0.25 quit\n", 15}}) {
    AppOptions o = Options(c.script, c.seconds);
    o.frames = c.frames;
    auto runner = Runner(o);
    EXPECT_EQ(runner->Run(), kExitOk);
    EXPECT_EQ(runner->FramesRun(), c.expectFrames) << c.script;
  }
  AppOptions o = Options("", 1);
  // The seconds limit counts game time, so a step of 0.1 s reaches 1 s after 10 frames.
  o.dt = 0.1;
  auto runner = Runner(o);
  runner->Run();
  EXPECT_EQ(runner->FramesRun(), 10u);
}

TEST_F(ScriptRunTest, QuitRequestGoesThroughTheReplaceableHandler) {
  auto runner = Runner(Options("", 1));
  int asked = 0;
  runner->SetQuitHandler([&] { ++asked; });  // a kiosk that refuses
  ASSERT_TRUE(runner->Start());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // With a handler in place the request only calls it, and the return value of true means the run
  // goes on.
  EXPECT_TRUE(runner->StepFrame());
  EXPECT_EQ(asked, 1);
  runner->SetQuitHandler(nullptr);  // the default: stop after this frame
  SDL_PushEvent(&quit);
  EXPECT_FALSE(runner->StepFrame());
  EXPECT_EQ(runner->Finish(), kExitOk);
}

TEST_F(ScriptRunTest, RunnerOnAWorldOfItsCallerLeavesItUsable) {
  World world;
  int updates = 0;
  struct Ticker : Behaviour {
    int* count = nullptr;
    void Update() override { ++*count; }
  };
  // The ticker goes into the caller's world before any runner exists, so its count shows whether
  // the runner steps that world and leaves its objects alone.
  CreateGameObject("Ticker")->AddComponent<Ticker>()->count = &updates;
  {
    // 0.1 s at 60 frames a second makes the 6 updates expected after the block. The block ends the
    // runner's life before the checks, while the world lives on.
    AppOptions o = Options("0.05 tap 10 10\n", 0.1);
    o.scene = "";  // the caller's objects stay
    AppRunner runner(o, &world);
    EXPECT_EQ(&runner.GetWorld(), &world);
    EXPECT_EQ(runner.Run(), kExitOk);
  }
  EXPECT_EQ(updates, 6);
  Input::MouseDown({1, 1});
  world.Step(0.1);  // no runner hooks left: input is not taken in any more
  EXPECT_EQ(updates, 7);
  EXPECT_FALSE(Input::GetMouseButtonDown());
  EXPECT_EQ(Renderer::Current(), nullptr);
  // Input is shared by the whole process, so the press left pending above would otherwise reach
  // the next test.
  Input::Reset();
}

TEST_F(ScriptRunTest, UnknownSceneIsAUsageError) {
  AppOptions o = Options("");
  o.scene = "NoSuchScene";
  testsupport::LogWatch log;
  auto runner = Runner(o);
  EXPECT_EQ(runner->Run(), kExitUsage);
  EXPECT_EQ(log.Count("NoSuchScene"), 1);
}

// ---- a window's pace ------------------------------------------------------------------

namespace {
// Counts every mouse sample a frame hands the game, and keeps a box under the pointer so
// that each frame with a move changes the picture.
class SampleCount : public Behaviour {
 public:
  RectTransform* dot = nullptr;
  size_t samples = 0;

 protected:
  void Update() override {
    // Adds up the samples of each frame rather than looking at the last position, because several
    // moves can arrive within one frame.
    samples += Input::MouseSamples().size();
    if (dot && !Input::MouseSamples().empty()) {
      Vec2 p = Input::MousePosition();
      // The 552 x 310 window shows the 2208-unit canvas at a quarter of its size, so pixels are
      // multiplied by 4 and moved to a centre origin with y up. The pointer at (20, 40) puts the
      // box at (-1024, 461).
      dot->SetAnchoredPosition({p.x * 4 - 1104, 621 - p.y * 4});
    }
  }
};

void BuildFollowScene() {
  CreateGameObject("Main Camera")->AddComponent<Camera>();
  GameObject* canvasGo = CreateGameObject("Canvas");
  canvasGo->AddComponent<Canvas>();
  canvasGo->AddComponent<CanvasScaler>();
  GameObject* dot = CreateGameObject("Dot", canvasGo->GetTransform());
  RectTransform::Of(dot)->SetSize({60, 60});
  dot->AddComponent<Image>();
  CreateGameObject("Counter")->AddComponent<SampleCount>()->dot = RectTransform::Of(dot);
}
}  // namespace

// However fast the hand moves, a window presents at most once a display refresh, and the
// frame after a wait takes every motion sample that came meanwhile.
TEST(AppRunnerWindow, PresentsAtMostOnceARefreshAndLosesNoMotionSample) {
  AppOptions o;
  o.headless = false;
  o.width = 552, o.height = 310;
  o.audioDevice = false;
  o.scene = "Follow";
  AppRunner runner(o);
  runner.GetWorld().RegisterScene("Follow", BuildFollowScene);
  if (!runner.Start()) GTEST_SKIP() << "no window here";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner.StepFrame());  // the window is shown
  auto* counter = GameObject::Find("Counter")->GetComponent<SampleCount>();
  ASSERT_NE(runner.GetRenderer(), nullptr);
  // The frames stepped above already presented and may have taken samples, so both totals are
  // measured as differences from here.
  const uint64_t presentedBefore = runner.GetRenderer()->FrameStats().framesPresented;
  const size_t samplesBefore = counter->samples;
  const auto start = std::chrono::steady_clock::now();
  constexpr int kFrames = 20, kMovesPerFrame = 8;  // a 480 Hz mouse at 60 frames a second
  const Uint32 window = SDL_GetWindowID(runner.GetRenderer()->Window());
  for (int f = 0; f < kFrames; ++f) {
    for (int k = 0; k < kMovesPerFrame; ++k) {
      SDL_Event move{};
      move.type = SDL_MOUSEMOTION;
      move.motion.windowID = window;
      // The running index goes from 0 to 159, so x goes from 20 to 179 and each event has a
      // position of its own. The remainder keeps x inside the window if the constants grow.
      move.motion.x = 20 + (f * kMovesPerFrame + k) % 500;
      move.motion.y = 40 + k * 20;
      // SDL returns 1 only when the event was queued. One that was filtered out would make the
      // sample total below fall short.
      ASSERT_EQ(SDL_PushEvent(&move), 1);
    }
    ASSERT_TRUE(runner.StepFrame());
  }
  // Taken before the extra frame below, as is the presented count, so both cover the same 20
  // frames. At 60 Hz, a third of a second allows 20 presents plus one for the refresh already
  // under way.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const uint64_t presented = runner.GetRenderer()->FrameStats().framesPresented - presentedBefore;
  ASSERT_TRUE(runner.StepFrame());  // a move stamped after its frame began waits for the next
  EXPECT_EQ(counter->samples - samplesBefore, size_t(kFrames * kMovesPerFrame));
  EXPECT_GE(presented, uint64_t(kFrames / 2)) << "the moves were not drawn";
  // A slower machine only presents less often than this.
  EXPECT_LE(double(presented), seconds / runner.RefreshPeriod() + 1) << presented << " in " << seconds << " s";
  runner.Finish();
}

// ---- the dump ---------------------------------------------------------------------------

TEST_F(ScriptRunTest, DumpListsActiveObjectsWithRectsKindsAndButtons) {
  testsupport::TempDir dir;
  // One dump is written by a script command in mid-run and the other by the option at the end.
  // Nothing moves in between, so both must pass the same checks.
  AppOptions o = Options("0.1 dump " + (dir / "mid.json") + "\n", 0.2);
  o.dumpFile = dir / "end.json";
  auto runner = Runner(o);
  ASSERT_EQ(runner->Run(), kExitOk);
  for (std::string file : {"mid.json", "end.json"}) {
    auto text = Platform::ReadFile(dir / file);
    ASSERT_TRUE(text) << file;
    auto json = nlohmann::json::parse(*text);
    ASSERT_TRUE(json.is_array());
    // Returns a copy of the first entry with that name, or a null value when there is none, which
    // is why "Go" is tested for null before its fields are read.
    auto find = [&](const std::string& name) {
      for (auto& e : json)
        if (e["name"] == name) return e;
      return nlohmann::json();
    };
    auto go = find("Go");
    ASSERT_FALSE(go.is_null());
    EXPECT_EQ(go["path"], "Canvas/Go");
    EXPECT_EQ(go["interactable"], true);
    EXPECT_NE(std::find(go["components"].begin(), go["components"].end(), "Button"), go["components"].end());
    EXPECT_NE(std::find(go["components"].begin(), go["components"].end(), "Image"), go["components"].end());
    // 400 x 200 canvas units at 1280 x 720 against 2208 x 1242: scale 1280 / 2208.
    float k = 1280.0f / 2208.0f;
    EXPECT_NEAR(go["rect"]["w"].get<float>(), 400 * k, 1);
    EXPECT_NEAR(go["rect"]["h"].get<float>(), 200 * k, 1);
    EXPECT_NEAR(go["rect"]["x"].get<float>() + go["rect"]["w"].get<float>() / 2, 640 - 600 * k, 1);
    EXPECT_NEAR(go["rect"]["y"].get<float>() + go["rect"]["h"].get<float>() / 2, 360, 1);
    EXPECT_EQ(find("Off")["interactable"], false);
    // A collider through the camera: centre (600, 200) world, y up.
    auto under = find("Under");
    // Its left edge is 450 units right of the centre, near pixel 901, and its top edge is 350
    // units above it, near pixel 157.
    EXPECT_NEAR(under["rect"]["x"].get<float>(), 640 + (600 - 150) * k, 1);
    EXPECT_NEAR(under["rect"]["y"].get<float>(), 360 - (200 + 150) * k, 1);
    EXPECT_NE(std::find(under["components"].begin(), under["components"].end(), "BoxCollider2D"),
              under["components"].end());
    EXPECT_TRUE(find("EventSystem")["rect"].is_null());
    EXPECT_TRUE(find("Keys")["rect"].is_null());
  }
}

TEST_F(ScriptRunTest, InactiveObjectsAreLeftOutOfTheDump) {
  auto runner = Runner(Options("", 0.05));
  ASSERT_EQ(runner->Run(), kExitOk);
  // Only the parent is switched off; "Go" must vanish from the dump because it hangs under it.
  GameObject::Find("Canvas")->SetActive(false);
  auto json = ObjectDump::Build();
  for (auto& e : json) {
    EXPECT_NE(e["name"], "Go");
    EXPECT_NE(e["name"], "Canvas");
  }
  // The loop would pass on an empty list, so this makes sure other objects were listed.
  EXPECT_FALSE(json.empty());
}

// ---- the sandbox ------------------------------------------------------------------------

TEST_F(ScriptRunTest, SandboxButtonRecoloursThePanelOnScreen) {
  testsupport::TempDir dir;
  // The first picture is taken before the tap and the second when the run ends, well after it, so
  // the two show the panel on either side of one press.
  AppOptions o = Options("0.2 screenshot " + (dir / "before.png") + "\n0.3 tap @ColorButton\n", 1.0);
  o.scene = "Sandbox";
  o.screenshotFile = dir / "after.png";
  auto runner = Runner(o);
  ASSERT_EQ(runner->Run(), kExitOk);

  auto* controller = GameObject::Find("Sandbox")->GetComponent<scenes::SandboxController>();
  EXPECT_EQ(controller->Presses(), 1);
  auto panel = ObjectDump::ScreenRectOf(*GameObject::Find("Panel"));
  ASSERT_TRUE(panel);
  // A point of the panel away from its label.
  int px = int(panel->x + 20), py = int(panel->y + 20);
  auto pixel = [&](const std::string& file) {
    auto pic = Picture::LoadFile(file);
    // EXPECT and not ASSERT, since a GoogleTest ASSERT returns without a value and this lambda has
    // to return a Color.
    EXPECT_TRUE(pic) << file;
    if (!pic) return Color{};
    const uint8_t* p = pic->Pixels() + py * pic->Pitch() + px * 4;
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
  };
  auto near = [](Color a, Color b) {
    // 0.02 is about 5 steps out of 255, enough for rounding; alpha is not compared.
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
  };
  EXPECT_TRUE(near(pixel(dir / "before.png"), scenes::SandboxPalette()[0]));
  EXPECT_TRUE(near(pixel(dir / "after.png"), scenes::SandboxPalette()[1]));
}

TEST_F(ScriptRunTest, SandboxToyWobblesWhenTouched) {
  // The tap is made with finger 0, so this covers the touch path to a sandbox object, where the
  // colour button test uses the mouse.
  AppOptions o = Options("0.2 tap @Toy 0\n", 0.5);
  o.scene = "Sandbox";
  auto runner = Runner(o);
  ASSERT_EQ(runner->Run(), kExitOk);
  EXPECT_EQ(GameObject::Find("Toy")->GetComponent<scenes::Wobble>()->Clicks(), 1);
}

}  // namespace
