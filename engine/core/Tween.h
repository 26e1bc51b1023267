#pragma once
// Tweens: a property of a target animated to an end value over a duration. They read like
// sentences: Tween::Move(courtain, closed, 0.7).SetEase(Ease::InQuad).OnComplete(...).
// A Tween is a small handle; the World's TweenSystem owns the running tweens. A tween stops
// silently with its target, reads its start value when it starts (after its delay), and
// completes exactly once. A Task can co_await a Tween.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/Ease.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"

namespace engine {

class Transform;

// Anything with a color a tween can change (sprites, images, texts).
class Colored {
 public:
  virtual ~Colored() = default;
  virtual Color GetColor() const = 0;
  virtual void SetColor(Color color) = 0;
};

// One animated property. Begin reads the start value; Apply sets the value at eased
// progress e (raw progress t is given for tweens that ignore the ease).
class TweenProperty {
 public:
  virtual ~TweenProperty() = default;
  virtual void Begin(Object* target) = 0;
  virtual void Apply(Object* target, float e, float t) = 0;
};

class Tween {
 public:
  Tween() = default;

  static Tween Move(Transform* target, Vec3 to, double duration);
  static Tween MoveLocal(Transform* target, Vec3 to, double duration);
  static Tween Scale(Transform* target, Vec3 to, double duration);
  static Tween Scale(Transform* target, float to, double duration) { return Scale(target, Vec3{to, to, to}, duration); }
  static Tween Rotate(Transform* target, float degrees, double duration);
  // The shakes' jitter draws from one generator; a seeded run repeats them.
  static void SeedShakes(uint32_t seed);
  // Shakes the rotation about its start and comes back to it: strength in degrees per axis
  // (only z turns in 2D), vibrato shakes a second, randomness 0..180 degrees of spread.
  static Tween ShakeRotation(Transform* target, double duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                             bool fadeOut = true);
  template <class T>
  static Tween Tint(T* target, Color to, double duration) {
    return TintOf(target, target, to, duration);
  }
  template <class T>
  static Tween Fade(T* target, float alpha, double duration) {
    return FadeOf(target, target, alpha, duration);
  }
  // A float driven from `from` to `to`; stops with owner.
  static Tween Value(Object* owner, float from, float to, double duration, std::function<void(float)> setter);
  // Runs `action` after `delay` seconds unless owner is gone first.
  static Tween Call(Object* owner, double delay, std::function<void()> action);
  static Tween Custom(Object* target, std::unique_ptr<TweenProperty> property, double duration);

  Tween SetEase(EaseFn ease) const;
  Tween SetDelay(double seconds) const;
  Tween SetId(std::string id) const;
  Tween SetUnscaled(bool unscaled = true) const;
  Tween OnComplete(std::function<void()> action) const;

  bool IsRunning() const;
  // Stops this tween where it stands; with complete, jumps to the end and completes it.
  void Stop(bool complete = false) const;
  uint64_t Serial() const { return serial_; }

  static void StopAll();                       // where they stand, no completions
  static int StopById(const std::string& id);  // how many were stopped
  static int StopTarget(const Object* target);
  static size_t RunningCount();

  bool await_ready() const noexcept { return !IsRunning(); }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}

 private:
  friend class TweenSystem;
  explicit Tween(uint64_t serial) : serial_(serial) {}
  static Tween TintOf(Object* owner, Colored* target, Color to, double duration);
  static Tween FadeOf(Object* owner, Colored* target, float alpha, double duration);
  uint64_t serial_ = 0;
};

// The running tweens of a World, advanced once a frame after the timed sequences.
class TweenSystem {
 public:
  struct State {
    uint64_t serial = 0;
    ObjectId target;
    std::unique_ptr<TweenProperty> property;
    double duration = 0, delay = 0, elapsed = 0;
    EaseFn ease = Ease::OutQuad;
    std::string id;
    std::function<void()> onComplete;
    bool unscaled = false, begun = false, dead = false, fresh = false;
  };

  Tween Add(Object* target, std::unique_ptr<TweenProperty> property, double duration);
  State* Find(uint64_t serial);
  void Update(const Time::State& clock);
  void Finish(State& s);  // apply the end value and complete
  void StopAll();
  int StopWhere(const std::function<bool(const State&)>& match);
  void Clear();
  size_t Running() const;

 private:
  std::vector<std::unique_ptr<State>> tweens_;
  std::unordered_map<uint64_t, State*> bySerial_;
  uint64_t nextSerial_ = 0;
  uint64_t passFrame_ = 0;  // the frame of the last pass
};

}  // namespace engine
