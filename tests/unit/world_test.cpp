/*
 * Checks the object world: the order of lifecycle notifications, activation, deferred destruction,
 * scene changes, lookups, templates and transform arithmetic. Recorder components append a tagged
 * entry to one global event list at each notification, and the tests advance the world with Frames
 * and compare that list with the expected sequence. The list outlives a single test, so the
 * fixture clears it first. Objects made inside a build scope wake up when the scope closes;
 * elsewhere they wake as soon as the component is added, before the caller can set its fields.
 */
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Template.h"
#include "support/WorldFixture.h"

using namespace engine;
using testsupport::LogWatch;
using testsupport::WorldTest;

namespace {

std::vector<std::string> gEvents;

class Recorder : public Behaviour {
 public:
  // A "?" in the event list therefore marks a notification that ran before the test had set the
  // tag.
  std::string tag = "?";
  std::function<void(Recorder*)> onUpdate;
  int updates = 0;

 protected:
  // Appending, not tag + "...": g++ 12 warns falsely (-Wrestrict) on that at -O2.
  void Mark(const char* what) {
    gEvents.push_back(tag);
    gEvents.back() += what;
  }
  void Awake() override { Mark(".Awake"); }
  void OnEnable() override { Mark(".OnEnable"); }
  void Start() override { Mark(".Start"); }
  void Update() override {
    ++updates;
    Mark(".Update");
    // Runs after the update was counted and logged, so events the hook causes follow this one's
    // ".Update" entry.
    if (onUpdate) onUpdate(this);
  }
  void LateUpdate() override { Mark(".LateUpdate"); }
  void OnDisable() override { Mark(".OnDisable"); }
  void OnDestroy() override { Mark(".OnDestroy"); }
};

// Suits tests that ignore the wake-up entries; where the tag must appear in them, the component is
// built inside a BuildScope instead.
Recorder* MakeRecorder(const std::string& tag, Transform* parent = nullptr) {
  auto* r = CreateGameObject(tag, parent)->AddComponent<Recorder>();
  r->tag = tag;  // outside a build Awake has run already with "?"
  return r;
}

class Base : public Behaviour {
 public:
  std::string steps;

 protected:
  void Start() override { steps += "base-start;"; }
  void Update() override { steps += "base-update;"; }
};
class Derived : public Base {
 protected:
  // Does not call the base version, so any "base-" step in the result would mean that both had
  // run.
  void Start() override { steps += "derived-start;"; }
  void Update() override { steps += "derived-update;"; }
};

class WorldLifecycle : public WorldTest {
 protected:
  void SetUp() override { gEvents.clear(); }
};

}  // namespace

TEST_F(WorldLifecycle, NotificationOrderAcrossFrames) {
  Recorder* a = nullptr;
  {
    BuildScope build;
    a = CreateGameObject("A")->AddComponent<Recorder>();
    a->tag = "A";  // a builder sets fields before Awake sees them
  }
  a->onUpdate = [](Recorder* self) {
    // The test on updates limits this to the first frame; otherwise each frame would add another
    // B.
    if (self->updates == 1) MakeRecorder("B")->tag = "B";
  };
  EXPECT_EQ(gEvents, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
  gEvents.clear();
  Frames(1);
  // B was created during Update: awake at once, started only in the next frame.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"A.Start", "A.Update", "?.Awake", "?.OnEnable", "A.LateUpdate"}));
  gEvents.clear();
  Frames(1);
  // Each phase finishes for all objects before the next begins: starts, then updates, then late
  // updates, with A ahead of B in both.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
}

TEST_F(WorldLifecycle, InactiveObjectsWaitForActivation) {
  GameObject* parent = CreateGameObject("Parent");
  parent->SetActive(false);
  Recorder* child;
  {
    BuildScope build;
    child = CreateGameObject("Child", parent->GetTransform())->AddComponent<Recorder>();
    child->tag = "C";
  }
  Frames(2);
  EXPECT_TRUE(gEvents.empty());
  EXPECT_FALSE(child->GetGameObject()->ActiveInHierarchy());
  // Find skips objects that are inactive through a parent, even though the child itself was never
  // switched off.
  EXPECT_EQ(GameObject::Find("Child"), nullptr);

  parent->SetActive(true);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"C.Awake", "C.OnEnable"}));
  Frames(1);
  // Disabling logs OnDisable at once. Switching the parent off and on then adds nothing, because
  // the component is disabled itself, and enabling it again logs only OnEnable: Awake and Start
  // are not repeated.
  child->SetEnabled(false);
  parent->SetActive(false);
  parent->SetActive(true);
  child->SetEnabled(true);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"C.Awake", "C.OnEnable", "C.Start", "C.Update", "C.LateUpdate",
                                               "C.OnDisable", "C.OnEnable"}));
}

TEST_F(WorldLifecycle, DerivedBehaviourReplacesStartAndUpdate) {
  auto* d = CreateGameObject("D")->AddComponent<Derived>();
  Frames(2);
  EXPECT_EQ(d->steps, "derived-start;derived-update;derived-update;");
}

TEST_F(WorldLifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
  Recorder* a = MakeRecorder("A");
  Recorder* b = MakeRecorder("B");
  Recorder* child = MakeRecorder("BC", b->GetTransform());
  // A Ref turns false once its target is gone, so it can be tested after the frame, when the raw
  // pointer b may no longer be used.
  Ref<Recorder> bRef = b;
  Ref<GameObject> childObject = child->GetGameObject();
  a->onUpdate = [&](Recorder*) {
    // A updates before B, so the destruction is requested before B's turn in the same frame, and B
    // and its child miss that update.
    Destroy(b->GetGameObject());
    // Still there until the frame ends, but no longer updated.
    EXPECT_TRUE(bRef);
    EXPECT_EQ(GameObject::Find("B"), nullptr);
  };
  Frames(1);
  EXPECT_FALSE(bRef);
  EXPECT_FALSE(childObject);
  auto has = [](const std::string& e) { return std::find(gEvents.begin(), gEvents.end(), e) != gEvents.end(); };
  EXPECT_FALSE(has("B.Update"));
  EXPECT_FALSE(has("BC.Update"));
  EXPECT_TRUE(has("B.OnDestroy"));
  EXPECT_TRUE(has("BC.OnDestroy"));
  // Disable before destroy, parents before children.
  auto pos = [](const std::string& e) { return std::find(gEvents.begin(), gEvents.end(), e) - gEvents.begin(); };
  // An event that is missing gets the position just past the end and would pass as the later one,
  // which is why the OnDestroy entries were checked for presence above.
  EXPECT_LT(pos("B.OnDisable"), pos("B.OnDestroy"));
  // The whole subtree is disabled before the first object in it is destroyed.
  EXPECT_LT(pos("BC.OnDisable"), pos("B.OnDestroy"));
  EXPECT_LT(pos("B.OnDestroy"), pos("BC.OnDestroy"));
  EXPECT_EQ(a->GetTransform()->ChildCount(), 0u);
}

TEST_F(WorldLifecycle, DestroyingAComponentLeavesTheObject) {
  Recorder* a = MakeRecorder("A");
  GameObject* go = a->GetGameObject();
  Ref<Recorder> ref = a;
  Destroy(a);
  // Lookups stop finding the component right after Destroy, although it goes away only at the end
  // of the frame.
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(GameObject::Find("A"), go);
}

TEST_F(WorldLifecycle, SceneLoadReplacesAllButSurvivors) {
  LogWatch log;
  world.RegisterScene("One", [] {
    MakeRecorder("S1");
    Recorder* keeper = MakeRecorder("Keeper");
    DontDestroyOnLoad(keeper->GetGameObject());
    MakeRecorder("KeeperChild", keeper->GetTransform());
  });
  world.RegisterScene("Two", [] {
    Recorder* r = CreateGameObject("S2")->AddComponent<Recorder>();
    // The tag is set after AddComponent, yet the log below shows "S2.Awake": a scene's function
    // runs like a build scope, with waking put off until it is done.
    r->tag = "S2";
  });
  world.LoadScene("One");
  EXPECT_EQ(world.ActiveScene(), "One");
  Frames(1);
  Recorder* s1 = GameObject::Find("S1")->GetComponent<Recorder>();
  // Asked for in the middle of an update; the change is complete by the end of that same frame.
  s1->onUpdate = [](Recorder*) { SceneManager::LoadScene("Two"); };
  gEvents.clear();
  Frames(1);
  EXPECT_EQ(world.ActiveScene(), "Two");
  // Only the last four entries matter here, since the updates of that frame come first. They show
  // the old scene torn down before the new one wakes.
  std::vector<std::string> tail(gEvents.end() - 4, gEvents.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"S1.OnDisable", "S1.OnDestroy", "S2.Awake", "S2.OnEnable"}));
  EXPECT_EQ(GameObject::Find("S1"), nullptr);
  ASSERT_NE(GameObject::Find("Keeper"), nullptr);
  ASSERT_NE(GameObject::Find("KeeperChild"), nullptr);
  gEvents.clear();
  Frames(1);
  EXPECT_EQ(gEvents.front(), "S2.Start");
  int keeperUpdates = GameObject::Find("Keeper")->GetComponent<Recorder>()->updates;
  // One update in scene One, one in the frame that changed scenes and one in Two: the survivor
  // keeps its state and is not started again.
  EXPECT_EQ(keeperUpdates, 3);

  // An unknown name leaves the current scene and its objects in place and logs exactly one line.
  world.LoadScene("Nowhere");
  EXPECT_EQ(world.ActiveScene(), "Two");
  EXPECT_EQ(log.Count("Scene 'Nowhere' is not registered"), 1);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_NE(GameObject::Find("S2"), nullptr);
}

TEST_F(WorldLifecycle, FindAndComponentLookups) {
  GameObject* root = CreateGameObject("Root");
  GameObject* mid = CreateGameObject("Mid", root->GetTransform());
  GameObject* leaf = CreateGameObject("Leaf", mid->GetTransform());
  auto* r = leaf->AddComponent<Recorder>();
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r);
  // The search upwards begins at the object itself, so the leaf finds its own Transform, not its
  // parent's.
  EXPECT_EQ(leaf->GetComponentInParent<Transform>(), leaf->GetTransform());
  EXPECT_EQ(r->GetComponentInParent<Recorder>(), r);
  // The path is relative and leaves out the root's own name, whereas HierarchyPath includes it.
  EXPECT_EQ(root->GetTransform()->Find("Mid/Leaf"), leaf->GetTransform());
  EXPECT_EQ(leaf->HierarchyPath(), "Root/Mid/Leaf");
  mid->SetActive(false);
  // Inactive objects are passed over unless the argument true asks for them.
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), r);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 1u);
  EXPECT_EQ(GameObject::Find("Leaf"), nullptr);
  EXPECT_TRUE(leaf->ActiveSelf());
  EXPECT_FALSE(leaf->ActiveInHierarchy());
}

TEST_F(WorldLifecycle, TemplatesBuildWithFieldsSetBeforeAwake) {
  RegisterTemplate("prefab/Test", ObjectTemplate("Test", [](Transform* parent) {
                     GameObject* go = CreateGameObject("Test", parent);
                     go->AddComponent<Recorder>()->tag = "T";
                     CreateGameObject("Inner", go->GetTransform())->AddComponent<Recorder>()->tag = "TI";
                     return go;
                   }));
  ObjectTemplate t = LoadTemplate("prefab/Test");
  ASSERT_TRUE(t);
  GameObject* parent = CreateGameObject("Parent");
  parent->GetTransform()->SetPosition({100, 0, 0});
  GameObject* go = Instantiate(t, Vec3{10, 20, 0}, 90, parent->GetTransform());
  // The nested object has its tag in time as well, so waking waits for the whole template, and
  // then goes from parent to child.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"T.Awake", "T.OnEnable", "TI.Awake", "TI.OnEnable"}));
  EXPECT_EQ(go->GetTransform()->Parent(), parent->GetTransform());
  EXPECT_NEAR(go->GetTransform()->Position().x, 10, 1e-4);
  // The position passed in is a world position: under a parent at x = 100, a world x of 10 becomes
  // 10 - 100 = -90 locally.
  EXPECT_NEAR(go->GetTransform()->LocalPosition().x, -90, 1e-4);
  EXPECT_NEAR(go->GetTransform()->Rotation(), 90, 1e-4);
  EXPECT_FALSE(LoadTemplate("prefab/Missing"));
  // A missing template tests false, and instantiating it gives null instead of failing.
  EXPECT_EQ(Instantiate(LoadTemplate("prefab/Missing")), nullptr);
}

TEST(TransformMath, WorldAndLocalConversions) {
  // This test has no fixture, so it needs a World of its own before any object can be created.
  World world;
  GameObject* parent = CreateGameObject("P");
  Transform* p = parent->GetTransform();
  p->SetLocalPosition({100, 50, 5});
  p->SetLocalRotation(90);
  p->SetLocalScale({2, 2, 1});
  Transform* c = CreateGameObject("C", p)->GetTransform();
  c->SetLocalPosition({10, 0, 1});
  // Scale, then rotation, then offset: (10, 0) doubled is (20, 0), turned by 90 degrees is (0,
  // 20), and moved by (100, 50) is (100, 70). Depth is 5 + 1 = 6.
  Vec3 w = c->Position();
  EXPECT_NEAR(w.x, 100, 1e-4);
  EXPECT_NEAR(w.y, 70, 1e-4);
  EXPECT_NEAR(w.z, 6, 1e-4);
  c->SetPosition({0, 0, 0});
  Vec3 back = c->Position();
  EXPECT_NEAR(back.x, 0, 1e-3);
  EXPECT_NEAR(back.y, 0, 1e-3);
  EXPECT_NEAR(c->Rotation(), 90, 1e-4);
  EXPECT_NEAR(c->LossyScale().x, 2, 1e-4);
  // Reparenting keeps the world placement.
  c->SetPosition({30, 40, 0});
  c->SetParent(nullptr);
  // Without a parent the local values are the world values, so the scale of 2 and the rotation of
  // 90 taken from the parent now appear as the object's own.
  EXPECT_NEAR(c->LocalPosition().x, 30, 1e-3);
  EXPECT_NEAR(c->LocalPosition().y, 40, 1e-3);
  EXPECT_NEAR(c->LocalScale().x, 2, 1e-4);
  EXPECT_NEAR(c->LocalRotation(), 90, 1e-4);
  // Sibling order.
  Transform* a = CreateGameObject("A", p)->GetTransform();
  Transform* b = CreateGameObject("B", p)->GetTransform();
  b->SetAsFirstSibling();
  // The first child has left by now, so B moves ahead of A and A ends up at index 1.
  EXPECT_EQ(p->GetChild(0), b);
  EXPECT_EQ(a->SiblingIndex(), 1);
  // A parent cannot become its own child's child.
  p->SetParent(a);
  // The refused call changes nothing: the parent stays at the root, and no cycle arises.
  EXPECT_EQ(p->Parent(), nullptr);
}
