#pragma once
// The World runs the game: it owns every GameObject, the registered scenes, the clock, the
// tweens and the frame loop. One World is current at a time (the app's, or a test's); the
// free functions below and Time, SceneManager and Tween act on it.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

class TweenSystem;

enum class FramePhase {
  Input,        // first: touches, pointer and window events
  FixedStep,    // zero or more times a frame, every fixed physics step of scaled time
  EndOfFrame,   // after LateUpdate and end-of-frame sequences, before deferred destruction
  SceneLoaded,  // a scene was built (and awoken) in place of the one before
  Render,       // last; not in a frame that built a scene (its objects start in the next)
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current() { return current_; }

  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  void DontDestroyOnLoad(GameObject* object);
  GameObject* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

  // One frame of dt unscaled seconds.
  void Step(double dt);
  bool InFrame() const { return inFrame_; }

  using Hook = std::function<void()>;
  int AddHook(FramePhase phase, Hook hook);
  void RemoveHook(int id);

  using SceneBuilder = std::function<void()>;
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return scenes_.count(name) != 0; }
  // Inside a frame the load happens at its end; outside one, at once.
  void LoadScene(const std::string& name);
  const std::string& ActiveScene() const { return activeScene_; }

  // Components added between BeginBuild and the matching EndBuild are awoken at the end,
  // in the order they were added, once their builder has set their fields.
  void BeginBuild() { ++buildDepth_; }
  void EndBuild();
  bool Building() const { return buildDepth_ > 0; }

  Time::State& Clock() { return clock_; }
  TweenSystem& Tweens() { return *tweens_; }
  size_t BehaviourCount() const { return behaviours_.size(); }

 private:
  friend class GameObject;
  friend class Behaviour;
  void OnAttached(Component* c);
  void Activate(Behaviour* b);
  void Deactivate(Behaviour* b);
  void MarkDestroying(GameObject* go);
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void FlushDestroyed();
  void Compact();
  void PollTasks(bool endOfFrame);
  void RunHooks(FramePhase phase);
  void DoLoadScene(const std::string& name);
  void DestroyAll(bool keepSurvivors);

  static World* current_;
  World* previous_ = nullptr;
  Time::State clock_;
  double fixedAccumulator_ = 0;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;
  std::vector<Behaviour*> startQueue_;
  std::vector<Behaviour*> pendingAwake_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponentQueue_;
  bool needsCompact_ = false;
  bool inFrame_ = false;
  bool flushingAwake_ = false;
  int buildDepth_ = 0;
  struct HookEntry {
    int id;
    FramePhase phase;
    Hook hook;
  };
  std::vector<HookEntry> hooks_;
  int nextHook_ = 1;
  std::unordered_map<std::string, SceneBuilder> scenes_;
  std::string activeScene_;
  std::string pendingScene_;
  bool hasPendingScene_ = false;
  std::unique_ptr<TweenSystem> tweens_;
};

// Scoped BeginBuild/EndBuild.
class BuildScope {
 public:
  BuildScope() { World::Current()->BeginBuild(); }
  ~BuildScope() { World::Current()->EndBuild(); }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;
};

GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
void Destroy(GameObject* object);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject* object);

class SceneManager {
 public:
  static void Register(const std::string& name, World::SceneBuilder builder) {
    World::Current()->RegisterScene(name, std::move(builder));
  }
  static void LoadScene(const std::string& name) { World::Current()->LoadScene(name); }
  static const std::string& ActiveSceneName() { return World::Current()->ActiveScene(); }
};

}  // namespace engine
