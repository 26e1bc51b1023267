/*
 * Animates object properties over time. The factory functions wrap a property in a state record
 * owned by the current world's TweenSystem, and Update advances the records once a pass. A handle
 * holds just a serial, so each setter looks its record up again and does nothing once the tween
 * has ended. Ending a tween sets a dead flag, and the record stays allocated until the sweep at
 * the end of Update or a Clear. Targets are kept as ids and looked up again before use, so a tween
 * whose object is gone ends without touching it.
 */
#include "engine/core/Tween.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Needs a current world; IsRunning tests for one before it calls this.
TweenSystem& Sys() { return World::Current()->Tweens(); }

class MoveProperty : public TweenProperty {
 public:
  MoveProperty(Vec3 to, bool local) : to_(to), local_(local) {}
  void Begin(Object* o) override {
    auto* t = static_cast<Transform*>(o);
    from_ = local_ ? t->LocalPosition() : t->Position();
  }
  void Apply(Object* o, float e, float) override {
    auto* t = static_cast<Transform*>(o);
    // World mode converts through the parent's present transform on each step, so the path stays
    // fixed in world space while the parent moves.
    if (local_)
      t->SetLocalPosition(Lerp(from_, to_, e));
    else
      t->SetPosition(Lerp(from_, to_, e));
  }

 private:
  Vec3 from_, to_;
  bool local_;
};

class ScaleProperty : public TweenProperty {
 public:
  explicit ScaleProperty(Vec3 to) : to_(to) {}
  void Begin(Object* o) override { from_ = static_cast<Transform*>(o)->LocalScale(); }
  void Apply(Object* o, float e, float) override { static_cast<Transform*>(o)->SetLocalScale(Lerp(from_, to_, e)); }

 private:
  Vec3 from_, to_;
};

class RotateProperty : public TweenProperty {
 public:
  explicit RotateProperty(float to) : to_(to) {}
  void Begin(Object* o) override { from_ = static_cast<Transform*>(o)->LocalRotation(); }
  void Apply(Object* o, float e, float) override { static_cast<Transform*>(o)->SetLocalRotation(Lerp(from_, to_, e)); }

 private:
  float from_ = 0, to_;
};

// One generator, created and seeded on first use, serves all shakes.
std::mt19937& ShakeRandom() {
  static std::mt19937 rng{std::random_device{}()};
  return rng;
}

}  // namespace

void Tween::SeedShakes(uint32_t seed) { ShakeRandom().seed(seed); }

namespace {

// Begin builds a zigzag of rotation offsets and Apply interpolates between neighbouring points
// using raw progress. The first and last points stay 0, so the shake starts and ends at start_.
class ShakeProperty : public TweenProperty {
 public:
  ShakeProperty(double duration, float strength, int vibrato, float randomness, bool fadeOut)
      : duration_(duration), strength_(strength), vibrato_(vibrato), randomness_(randomness), fadeOut_(fadeOut) {}
  void Begin(Object* o) override {
    start_ = static_cast<Transform*>(o)->LocalRotation();
    // Vibrato 10 over 0.5 s gives 5 segments and 6 points. The minimum of 2 leaves at least one
    // inner point that can move.
    int n = std::max(2, static_cast<int>(std::lround(vibrato_ * duration_)));
    float spread = std::clamp(randomness_, 0.0f, 180.0f) / 180.0f;
    std::uniform_real_distribution<float> jitter(0.0f, spread);
    points_.assign(n + 1, 0.0f);
    for (int i = 1; i < n; ++i) {
      // With strength 10, 5 segments and fade-out, point 1 has amplitude 8 and point 2 has 6 with
      // the opposite sign. Randomness 90 gives a spread of 0.5, so point 1 lands between 4 and 8.
      float amplitude = strength_ * (fadeOut_ ? 1.0f - static_cast<float>(i) / n : 1.0f);
      float sign = (i % 2) ? 1.0f : -1.0f;
      points_[i] = sign * amplitude * (1.0f - jitter(ShakeRandom()));
    }
  }
  void Apply(Object* o, float, float t) override {
    int n = static_cast<int>(points_.size()) - 1;
    float x = std::clamp(t, 0.0f, 1.0f) * n;
    // At t = 1 with 5 segments x is 5; the cap picks segment 4 with fraction 1, so points_[i + 1]
    // stays inside the array.
    int i = std::min(static_cast<int>(x), n - 1);
    float offset = Lerp(points_[i], points_[i + 1], x - i);
    static_cast<Transform*>(o)->SetLocalRotation(start_ + offset);
  }

 private:
  double duration_;
  float strength_;
  int vibrato_;
  float randomness_;
  bool fadeOut_;
  float start_ = 0;
  std::vector<float> points_;
};

class TintProperty : public TweenProperty {
 public:
  TintProperty(Colored* target, Color to, bool alphaOnly) : target_(target), to_(to), alphaOnly_(alphaOnly) {}
  void Begin(Object*) override { from_ = target_->GetColor(); }
  void Apply(Object*, float e, float) override {
    Color c = Lerp(from_, to_, e);
    // A fade keeps the red, green and blue read in Begin, so the black that FadeOf passes is never
    // shown.
    if (alphaOnly_) c = from_.WithAlpha(c.a);
    target_->SetColor(c);
  }

 private:
  Colored* target_;  // lives inside the tween's target object
  Color from_, to_;
  bool alphaOnly_;
};

class ValueProperty : public TweenProperty {
 public:
  ValueProperty(float from, float to, std::function<void(float)> setter)
      : from_(from), to_(to), setter_(std::move(setter)) {}
  void Begin(Object*) override {}
  void Apply(Object*, float e, float) override {
    if (setter_) setter_(Lerp(from_, to_, e));
  }

 private:
  float from_, to_;
  std::function<void(float)> setter_;
};

class NoProperty : public TweenProperty {
 public:
  void Begin(Object*) override {}
  void Apply(Object*, float, float) override {}
};

}  // namespace

bool detail::TweenRunning(uint64_t serial) {
  World* w = World::Current();
  return w && w->Tweens().Find(serial) != nullptr;
}

// ---- TweenSystem ------------------------------------------------------------------------

Tween TweenSystem::Add(Object* target, std::unique_ptr<TweenProperty> property, double duration) {
  // The empty handle has serial 0. Real serials start at 1, so Find misses it and chained setters
  // do nothing.
  if (!target) return {};
  auto s = std::make_unique<State>();
  s->serial = ++nextSerial_;
  s->target = target->Id();
  s->property = std::move(property);
  s->duration = std::max(0.0, duration);
  // Time counts from creation: a tween made before this frame's pass gets no time from it.
  World* w = World::Current();
  // In frame 7 passFrame_ is still 6 until the pass ends, so tweens made before or during the pass
  // are fresh and skip its time. One made later in frame 7 is not fresh, and its first pass is
  // frame 8's anyway.
  s->fresh = w->InFrame() && passFrame_ != w->Clock().frame;
  if (s->duration == 0) {
    // A zero-length tween shows its end value at once (and completes in the tween pass).
    s->property->Begin(target);
    s->property->Apply(target, 1, 1);
    s->begun = true;
  }
  // The raw pointer survives growth of tweens_, because the vector moves the owning pointers and
  // not the states.
  bySerial_[s->serial] = s.get();
  tweens_.push_back(std::move(s));
  return Tween(nextSerial_);
}

TweenSystem::State* TweenSystem::Find(uint64_t serial) {
  // Stopped records stay in the map until the sweep, so a dead one counts as missing.
  auto it = bySerial_.find(serial);
  return it == bySerial_.end() || it->second->dead ? nullptr : it->second;
}

void TweenSystem::Finish(State& s) {
  // Marked dead first, so a completion that stops its own tween finds nothing and cannot complete
  // it twice. If the target is gone, the completion does not run.
  s.dead = true;
  Object* target = Object::Lookup(s.target);
  if (!target) return;
  // A tween stopped during its delay has not read its start value yet, and Apply may depend on it.
  if (!s.begun) s.property->Begin(target);
  s.property->Apply(target, 1, 1);
  if (auto done = std::move(s.onComplete)) done();
}

void TweenSystem::Update(const Time::State& clock) {
  // Index loop: completions may add tweens, which take their first step in this pass.
  for (size_t i = 0; i < tweens_.size(); ++i) {
    State& s = *tweens_[i];
    if (s.dead) continue;
    Object* target = Object::Lookup(s.target);
    if (!target || target->IsDestroying()) {
      s.dead = true;
      continue;
    }
    double dt = s.unscaled ? clock.unscaledDeltaTime : clock.deltaTime;
    if (s.fresh) {
      s.fresh = false;
      // Made during this frame: its first step is the next frame's pass, so whatever the
      // rest of this frame and the next frame's Start steps set is where it starts from.
      if (!s.begun) continue;
      // A fresh tween that has already begun is a zero-length one; it goes on with no time and
      // completes in this pass.
      dt = 0;
    }
    if (s.delay > 0) {
      s.delay -= dt;
      if (s.delay > 0) continue;
      // Time left over after the delay counts toward the animation: a delay of 0.05 with a step of
      // 0.08 leaves 0.03.
      dt = -s.delay;
      s.delay = 0;
    }
    if (!s.begun) {
      s.begun = true;
      s.property->Begin(target);
    }
    s.elapsed += dt;
    // This branch also catches a duration of 0 before the division below. The end value is applied
    // with progress 1 directly, whatever the ease function would return there.
    if (s.elapsed >= s.duration) {
      tweens_[i]->dead = true;
      s.property->Apply(target, 1, 1);
      if (auto done = std::move(s.onComplete)) done();
      continue;
    }
    float t = static_cast<float>(s.elapsed / s.duration);
    s.property->Apply(target, s.ease(t), t);
  }
  passFrame_ = clock.frame;
  bool any = false;
  // Erasing waits until the loop is over, since removal would shift the indices it walks.
  for (auto& s : tweens_)
    if (s->dead) {
      bySerial_.erase(s->serial);
      any = true;
    }
  if (any) std::erase_if(tweens_, [](auto& s) { return s->dead; });
}

void TweenSystem::StopAll() {
  for (auto& s : tweens_) s->dead = true;
}

int TweenSystem::StopWhere(const std::function<bool(const State&)>& match) {
  int n = 0;
  for (auto& s : tweens_)
    if (!s->dead && match(*s)) {
      s->dead = true;
      ++n;
    }
  return n;
}

// Unlike StopAll this frees the records at once, so it must not be called from a completion:
// Update still holds a reference to the state.
void TweenSystem::Clear() {
  tweens_.clear();
  bySerial_.clear();
}

size_t TweenSystem::Running() const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](auto& s) { return !s->dead; }));
}

// ---- Tween ------------------------------------------------------------------------------

Tween Tween::Move(Transform* t, Vec3 to, double d) {
  return Sys().Add(t, std::make_unique<MoveProperty>(to, false), d);
}
Tween Tween::MoveLocal(Transform* t, Vec3 to, double d) {
  return Sys().Add(t, std::make_unique<MoveProperty>(to, true), d);
}
Tween Tween::Scale(Transform* t, Vec3 to, double d) { return Sys().Add(t, std::make_unique<ScaleProperty>(to), d); }
Tween Tween::Rotate(Transform* t, float to, double d) { return Sys().Add(t, std::make_unique<RotateProperty>(to), d); }
// Only strength.z is used, and the ease has no effect because the property reads raw progress.
Tween Tween::ShakeRotation(Transform* t, double d, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
  return Sys()
      .Add(t, std::make_unique<ShakeProperty>(d, strength.z, vibrato, randomness, fadeOut), d)
      .SetEase(Ease::Linear);
}
Tween Tween::TintOf(Object* owner, Colored* target, Color to, double d) {
  return Sys().Add(owner, std::make_unique<TintProperty>(target, to, false), d);
}
Tween Tween::FadeOf(Object* owner, Colored* target, float alpha, double d) {
  return Sys().Add(owner, std::make_unique<TintProperty>(target, Color{0, 0, 0, alpha}, true), d);
}
Tween Tween::Value(Object* owner, float from, float to, double d, std::function<void(float)> setter) {
  return Sys().Add(owner, std::make_unique<ValueProperty>(from, to, std::move(setter)), d);
}
// A zero-length tween that changes nothing carries the action as its completion. Even with delay 0
// the action waits for a tween pass and does not run inside this call.
Tween Tween::Call(Object* owner, double delay, std::function<void()> action) {
  return Sys().Add(owner, std::make_unique<NoProperty>(), 0).SetDelay(delay).OnComplete(std::move(action));
}
Tween Tween::Custom(Object* target, std::unique_ptr<TweenProperty> p, double d) {
  return Sys().Add(target, std::move(p), d);
}

Tween Tween::SetEase(EaseFn ease) const {
  // Update calls the ease without a null test, so null falls back to the default curve.
  if (auto* s = Sys().Find(serial_)) s->ease = ease ? ease : Ease::OutQuad;
  return *this;
}

Tween Tween::SetDelay(double seconds) const {
  auto* s = Sys().Find(serial_);
  if (!s || seconds <= 0) return *this;
  if (s->begun && s->elapsed == 0) {
    // A zero-length tween already showed its end value: put the start back until the delay ends.
    if (Object* target = Object::Lookup(s->target)) s->property->Apply(target, 0, 0);
    // Update then calls Begin again after the delay and reads a new start value.
    s->begun = false;
  }
  s->delay = seconds;
  return *this;
}

Tween Tween::SetId(std::string id) const {
  if (auto* s = Sys().Find(serial_)) s->id = std::move(id);
  return *this;
}

Tween Tween::SetUnscaled(bool unscaled) const {
  if (auto* s = Sys().Find(serial_)) s->unscaled = unscaled;
  return *this;
}

Tween Tween::OnComplete(std::function<void()> action) const {
  if (auto* s = Sys().Find(serial_)) s->onComplete = std::move(action);
  return *this;
}

bool Tween::IsRunning() const { return serial_ && World::Current() && Sys().Find(serial_); }

void Tween::Stop(bool complete) const {
  if (auto* s = Sys().Find(serial_)) {
    if (complete)
      Sys().Finish(*s);
    else
      s->dead = true;
  }
}

void Tween::StopAll() { Sys().StopAll(); }
int Tween::StopById(const std::string& id) {
  return Sys().StopWhere([&](const TweenSystem::State& s) { return s.id == id; });
}
int Tween::StopTarget(const Object* target) {
  ObjectId id = target ? target->Id() : ObjectId{};
  return Sys().StopWhere([&](const TweenSystem::State& s) { return s.target == id; });
}
size_t Tween::RunningCount() { return Sys().Running(); }

// The wait stores the serial and not a pointer, so detail::TweenRunning can still answer after the
// record is erased.
void Tween::await_suspend(Task::Handle h) const noexcept {
  auto& p = h.promise();
  p.wait = WaitKind::Tween;
  p.tween = serial_;
  p.frameSet = Time::FrameCount();
}

}  // namespace engine
