/*
 * Owns the game objects and drives them frame by frame. Step sets the clock, then runs input
 * hooks, fixed steps, Start, Update, tasks, tweens, LateUpdate, end-of-frame tasks and hooks,
 * destruction, a pending scene load and the render hooks, in that order. Time reads the current
 * world's clock, or an idle one if there is none. Destroy marks and queues; FlushDestroyed sends
 * the notifications, and Compact drops dead objects and their list entries. Callbacks may call
 * back into the world at many points, so flags are set before a callback runs and many loops walk
 * by index.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/core/Tween.h"

namespace engine {

World* World::current_ = nullptr;

namespace {
Time::State gIdleClock;  // what Time reads when no world runs
// Limits catch-up work after a slow frame: at a step of 0.02 s, 8 steps cover 0.16 s.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

// ---- Time -------------------------------------------------------------------------------

Time::State& Time::Current() { return World::Current() ? World::Current()->Clock() : gIdleClock; }
float Time::DeltaTime() { return Current().deltaTime; }
float Time::UnscaledDeltaTime() { return Current().unscaledDeltaTime; }
float Time::TimeScale() { return Current().timeScale; }
// The comparison is false for NaN as well, so NaN is stored as 0.
void Time::SetTimeScale(float scale) { Current().timeScale = scale > 0 ? scale : 0; }
float Time::FixedDeltaTime() { return Current().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) {
  // A step of 0 would take nothing off the accumulator in Step's fixed loop, so such values are
  // ignored.
  if (s > 0) Current().fixedDeltaTime = s;
}
double Time::SinceStart() { return Current().time; }
double Time::UnscaledSinceStart() { return Current().unscaledTime; }
double Time::RealtimeSinceStartup() { return engine::Clock::Seconds(); }
uint64_t Time::FrameCount() { return Current().frame; }

// ---- World ------------------------------------------------------------------------------

World::World() : previous_(current_), tweens_(std::make_unique<TweenSystem>()) { current_ = this; }

World::~World() {
  // Tweens go first, so none can complete during teardown. The previous world becomes current
  // again only after the OnDestroy calls have run.
  tweens_->Clear();
  DestroyAll(false);
  Compact();
  current_ = previous_;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(std::move(name))));
  GameObject* go = objects_.back().get();
  if (parent) {
    go->GetTransform()->SetParent(parent, false);
    // MarkDestroying walked the parent's children before this one existed, so the mark is passed
    // on here. DestroyNow collects the subtree later and takes this object along.
    if (parent->GetGameObject()->IsDestroying()) MarkDestroying(go);
  }
  return go;
}

void World::OnAttached(Component* c) {
  auto* b = dynamic_cast<Behaviour*>(c);
  if (!b) return;
  behaviours_.push_back(b);
  if (Building())
    pendingAwake_.push_back(b);
  else if (c->GetGameObject()->ActiveInHierarchy())
    Activate(b);
}

void World::EndBuild() {
  if (buildDepth_ > 0) --buildDepth_;
  // Only the outermost build flushes. An Awake that opens and closes a build of its own returns
  // here, and the behaviours it queued are picked up by the running loop, which rereads the size.
  if (buildDepth_ > 0 || flushingAwake_) return;
  flushingAwake_ = true;
  for (size_t i = 0; i < pendingAwake_.size(); ++i) {
    Behaviour* b = pendingAwake_[i];
    if (!b->destroying_ && b->GetGameObject()->ActiveInHierarchy()) Activate(b);
  }
  pendingAwake_.clear();
  flushingAwake_ = false;
}

// May run many times for one behaviour: awoken_ lets Awake run once, and enabledCalled_ pairs each
// OnEnable with one OnDisable.
void World::Activate(Behaviour* b) {
  if (b->destroying_) return;
  if (!b->awoken_) {
    if (Building()) return;  // awoken when the build ends
    b->awoken_ = true;
    b->Awake();
    // Awake may have switched things off or destroyed the object.
    if (b->destroying_ || !b->GetGameObject()->ActiveInHierarchy()) return;
  }
  if (b->enabled_ && !b->enabledCalled_) {
    b->enabledCalled_ = true;
    b->OnEnable();
    // Switching off and on again before Start queues the behaviour twice; Step skips the second
    // entry because started_ is set by then.
    if (!b->started_) startQueue_.push_back(b);
  }
}

void World::Deactivate(Behaviour* b) {
  if (b->enabledCalled_) {
    b->enabledCalled_ = false;
    b->OnDisable();
  }
  // Disabling just the component leaves its coroutines running; they stop when the object itself
  // is inactive.
  if (!b->GetGameObject()->ActiveInHierarchy()) b->StopAllCoroutines();
}

void World::MarkDestroying(GameObject* go) {
  Transform::HierarchyChanged();  // lookups skip it from now on
  go->destroying_ = true;
  go->GetTransform()->destroying_ = true;  // tweens and handles on it stop in this very frame
  for (auto& c : go->components_) c->destroying_ = true;
  for (Transform* child : go->GetTransform()->Children()) MarkDestroying(child->GetGameObject());
}

void World::Destroy(GameObject* go) {
  // Objects below a destroyed parent are already marked, so they are not queued a second time.
  if (!go || go->destroying_) return;
  MarkDestroying(go);
  destroyQueue_.push_back(go);
}

void World::Destroy(Component* c) {
  // A Transform cannot be destroyed alone; it goes with its object.
  if (!c || c->destroying_ || c == c->GetTransform()) return;
  Transform::HierarchyChanged();
  c->destroying_ = true;
  destroyComponentQueue_.push_back(c);
}

void World::DontDestroyOnLoad(GameObject* go) {
  // The flag is put on the root because DestroyAll looks at roots only.
  if (go) go->GetTransform()->Root()->GetGameObject()->dontDestroyOnLoad_ = true;
}

GameObject* World::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (o->activeInHierarchy_ && !o->destroying_ && o->name_ == name) return o.get();
  return nullptr;
}

void World::DestroyComponentNow(Component* c) {
  GameObject* go = c->GetGameObject();
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    if (b->enabledCalled_) {
      b->enabledCalled_ = false;
      b->OnDisable();
    }
    if (b->awoken_ && !b->destroyNotified_) {
      b->destroyNotified_ = true;
      b->OnDestroy();
    }
    b->tasks_.clear();
    // Entries become null instead of being erased, so positions in the lists hold until Compact.
    std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
    std::replace(startQueue_.begin(), startQueue_.end(), b, static_cast<Behaviour*>(nullptr));
    std::replace(pendingAwake_.begin(), pendingAwake_.end(), b, static_cast<Behaviour*>(nullptr));
    needsCompact_ = true;
  }
  auto& list = go->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
  Transform::HierarchyChanged();
}

void World::DestroyNow(GameObject* go) {
  // Notifications first, for the whole subtree, so OnDestroy still sees its children.
  std::vector<GameObject*> subtree{go};
  // The list grows while it is walked, which puts each parent ahead of its children.
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* c : subtree[i]->GetTransform()->Children()) subtree.push_back(c->GetGameObject());
  for (GameObject* o : subtree) {
    o->destroying_ = true;
    for (auto& c : o->components_) {
      c->destroying_ = true;
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->enabledCalled_) {
        b->enabledCalled_ = false;
        b->OnDisable();
      }
    }
  }
  for (GameObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get()); b && b->awoken_ && !b->destroyNotified_) {
        b->destroyNotified_ = true;
        b->OnDestroy();
      }
  // Only the top object can hang under a parent that survives; links inside the subtree are
  // cleared below.
  go->GetTransform()->Detach();
  for (GameObject* o : subtree) {
    for (auto& c : o->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->tasks_.clear();
    o->GetTransform()->parent_ = nullptr;
    o->GetTransform()->children_.clear();
  }
  // Freed in Compact, once for the whole frame.
  for (GameObject* o : subtree) o->dead_ = true;
  needsCompact_ = true;
}

void World::FlushDestroyed() {
  // OnDestroy may destroy more; keep going until both queues are empty.
  while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
    // Each queue is moved out before its walk, because OnDestroy may add entries. Those are
    // handled by the next round of the outer loop.
    auto components = std::move(destroyComponentQueue_);
    destroyComponentQueue_.clear();
    for (auto& ref : components)
      if (Component* c = ref.Get()) DestroyComponentNow(c);
    auto objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& ref : objects)
      if (GameObject* go = ref.Get(); go && !go->dead_) DestroyNow(go);
  }
  Compact();
}

void World::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  // The test reads the behaviour's game object, so the behaviour lists must be filtered before
  // objects_ frees the dead ones.
  auto gone = [](Behaviour* b) { return !b || b->GetGameObject()->dead_; };
  std::erase_if(behaviours_, gone);
  std::erase_if(startQueue_, gone);
  std::erase_if(pendingAwake_, gone);
  std::erase_if(objects_, [](auto& o) { return o->dead_; });
}

void World::DestroyAll(bool keepSurvivors) {
  // Children go with their root. Destroy only queues here, so objects_ does not change during the
  // walk.
  for (auto& o : objects_)
    if (!o->GetTransform()->Parent() && !(keepSurvivors && o->dontDestroyOnLoad_)) Destroy(o.get());
  FlushDestroyed();
}

void World::PollTasks(bool endOfFrame) {
  TaskClock clock{clock_.time, clock_.unscaledTime, clock_.frame, endOfFrame};
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || b->tasks_.empty()) continue;
    bool runnable = !b->destroying_ && b->GetGameObject()->ActiveInHierarchy();
    for (size_t k = 0; runnable && k < b->tasks_.size(); ++k) {
      auto& r = b->tasks_[k];
      if (r.id == 0 || r.task.Done()) continue;
      Task::Handle h = r.task.GetHandle();
      // A running task may start another and grow tasks_, so the entry is indexed again instead of
      // reached through r. Id 0 marks it for the erase below.
      if (Task::Poll(h, clock)) b->tasks_[k].id = 0;
      // The behaviour may have been deactivated by the task itself.
      runnable = !b->destroying_ && b->GetGameObject()->ActiveInHierarchy();
    }
    std::erase_if(b->tasks_, [](const Behaviour::Running& r) { return r.id == 0 || r.task.Done(); });
  }
}

int World::AddHook(FramePhase phase, Hook hook) {
  hooks_.push_back({nextHook_, phase, std::move(hook)});
  return nextHook_++;
}

// Only the function is cleared, which keeps indices steady for a RunHooks in progress; the entry
// is erased when a RunHooks ends.
void World::RemoveHook(int id) {
  for (auto& h : hooks_)
    if (h.id == id) h.hook = nullptr;
}

void World::RunHooks(FramePhase phase) {
  for (size_t i = 0; i < hooks_.size(); ++i)
    if (hooks_[i].phase == phase && hooks_[i].hook) {
      Hook h = hooks_[i].hook;  // a hook may add or remove hooks
      h();
    }
  std::erase_if(hooks_, [](const HookEntry& h) { return !h.hook; });
}

void World::RegisterScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

void World::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Log::Error("Scene '" + name + "' is not registered; staying in '" + activeScene_ + "'");
    return;
  }
  if (inFrame_) {
    // Loading now would destroy objects whose callbacks are still running. A second request in the
    // same frame replaces the first.
    pendingScene_ = name;
    hasPendingScene_ = true;
  } else {
    DoLoadScene(name);
  }
}

void World::DoLoadScene(const std::string& name) {
  DestroyAll(true);
  activeScene_ = name;
  Log::Info("Loading scene " + name);
  // Copied, so a builder that registers its own scene name again does not replace the function
  // being run.
  SceneBuilder builder = scenes_[name];
  {
    BuildScope scope;
    builder();
  }
  RunHooks(FramePhase::SceneLoaded);
}

void World::Step(double dt) {
  if (dt < 0) dt = 0;
  // One world may be stepped while another is current; the outer one is put back at the end.
  World* outer = current_;
  current_ = this;
  inFrame_ = true;
  clock_.frame++;
  clock_.unscaledDeltaTime = static_cast<float>(dt);
  clock_.deltaTime = static_cast<float>(dt * clock_.timeScale);
  clock_.unscaledTime += dt;
  clock_.time += clock_.deltaTime;

  RunHooks(FramePhase::Input);
  MainThread::RunPending();  // results of worker threads (web requests) arrive here

  fixedAccumulator_ += clock_.deltaTime;
  // With a step of 0.02, a frame of 0.05 runs 2 steps and carries about 0.01 over. A frame of 0.5
  // runs 8 steps, and the remaining 0.34 is dropped below.
  for (int n = 0; fixedAccumulator_ >= clock_.fixedDeltaTime && n < kMaxFixedStepsPerFrame; ++n) {
    fixedAccumulator_ -= clock_.fixedDeltaTime;
    RunHooks(FramePhase::FixedStep);
  }
  if (fixedAccumulator_ >= clock_.fixedDeltaTime) fixedAccumulator_ = 0;  // too far behind: drop it

  // Start what became ready before this frame; what starts now waits for the next.
  std::vector<Behaviour*> starting;
  // The swap leaves an empty queue, so behaviours enabled during these Start calls wait for the
  // next frame.
  starting.swap(startQueue_);
  for (Behaviour*& b : starting) {
    if (!b) continue;
    if (b->started_) continue;
    if (!b->IsActiveAndEnabled()) continue;  // queued again by its next OnEnable
    b->started_ = true;
    b->Start();
  }
  // The count is fixed before the loop; behaviours attached during it have not started and would
  // be skipped anyway.
  size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->started_ && b->enabled_ && !b->destroying_ && b->GetGameObject()->activeInHierarchy_) b->Update();
  }
  PollTasks(false);
  // Tweens move after Update and before LateUpdate, so LateUpdate sees this frame's animated
  // values.
  tweens_->Update(clock_);
  count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->started_ && b->enabled_ && !b->destroying_ && b->GetGameObject()->activeInHierarchy_) b->LateUpdate();
  }
  PollTasks(true);
  RunHooks(FramePhase::EndOfFrame);
  FlushDestroyed();
  const bool sceneBuilt = hasPendingScene_;
  if (hasPendingScene_) {
    // Cleared before the load, so a LoadScene call from the new scene's builder stays pending
    // until the end of the next frame.
    hasPendingScene_ = false;
    DoLoadScene(pendingScene_);
  }
  inFrame_ = false;
  // A scene built just now has not started: what its Start steps set (a closed curtain, a
  // hidden button) would show only a frame later. Its first frame is drawn in the next one,
  // after they ran; the screen keeps showing the frame before meanwhile.
  if (!sceneBuilt) RunHooks(FramePhase::Render);
  current_ = outer ? outer : this;
}

// ---- free functions ---------------------------------------------------------------------

GameObject* CreateGameObject(std::string name, Transform* parent) {
  // The free functions forward to the current world and need one to exist.
  return World::Current()->CreateObject(std::move(name), parent);
}
void Destroy(GameObject* object) { World::Current()->Destroy(object); }
void Destroy(Component* component) { World::Current()->Destroy(component); }
void DontDestroyOnLoad(GameObject* object) { World::Current()->DontDestroyOnLoad(object); }

}  // namespace engine
