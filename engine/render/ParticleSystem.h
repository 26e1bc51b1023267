#pragma once
// A particle effect on a GameObject: emits short-lived quads (over time and in bursts) from a
// cone, circle or box, moves them with their speed and gravity, and draws them all in one
// batched call. The system owns its particles and vertex buffer; it shares the texture it
// draws with (a generated soft dot, or `sprite`'s texture) and points at nothing else.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/Render.h"

namespace engine {

// A value picked uniformly between min and max each time a particle is born.
struct ParticleRange {
  float min = 0, max = 0;
  constexpr ParticleRange() = default;
  constexpr ParticleRange(float value) : min(value), max(value) {}
  constexpr ParticleRange(float lo, float hi) : min(lo), max(hi) {}
  float Pick(std::mt19937& rng) const;
};

// One color, or a random choice between two.
struct ParticleColor {
  Color a = Color::White(), b = Color::White();
  bool twoColors = false;
  constexpr ParticleColor() = default;
  constexpr ParticleColor(Color c) : a(c), b(c) {}
  constexpr ParticleColor(Color first, Color second) : a(first), b(second), twoColors(true) {}
  Color Pick(std::mt19937& rng) const;
};

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 0;
};

enum class ParticleSpace {
  Local,  // particles follow the object as it moves, turns and scales
  World,  // particles stay where they were born
};

enum class ParticleShapeType {
  Cone,    // born within `radius`, heading up (local +y) within +-spread/2
  Circle,  // born within `radius`, heading away from the centre
  Box,     // born within `boxSize`, heading up within +-spread/2
};

class ParticleSystem : public Renderable {
 public:
  ParticleSystem();
  ~ParticleSystem() override;

  // Main settings. Lengths are world units (reference-screen pixels).
  float duration = 5;  // one emission cycle, seconds
  bool loop = true;
  bool playOnAwake = true;  // decided on the first frame, so fields set right after adding count
  ParticleRange startLifetime{5};
  ParticleRange startSpeed{300};
  ParticleRange startSize{40};
  ParticleRange startRotation{0};  // degrees
  ParticleRange rotationSpeed{0};  // degrees per second
  ParticleColor startColor{};
  float gravityModifier = 0;  // times Physics2D::Gravity()
  int maxParticles = 1000;
  ParticleSpace simulationSpace = ParticleSpace::Local;

  struct Emission {
    float rateOverTime = 10;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;
  } emission;

  struct Shape {
    ParticleShapeType type = ParticleShapeType::Cone;
    float spread = 50;  // degrees, the full width of the fan
    float radius = 1;
    Vec2 boxSize{100, 100};
  } shape;

  // Multiplies the start color, from `from` at birth to `to` at death (a fade-out by default).
  struct ColorOverLifetime {
    bool enabled = false;
    Color from = Color::White();
    Color to = Color::White().WithAlpha(0);
  } colorOverLifetime;

  // Multiplies the start size, from `from` at birth to `to` at death.
  struct SizeOverLifetime {
    bool enabled = false;
    float from = 1, to = 0;
  } sizeOverLifetime;

  // Drawn with this sprite's texture rectangle; the generated soft dot when null.
  std::shared_ptr<Sprite> sprite;

  // Starts a fresh cycle; does nothing while already emitting.
  void Play();
  // Stops emitting; live particles run out their lives.
  void Stop();
  // Removes every live particle (emission carries on if playing).
  void Clear();
  // Emitting, or any particle still alive.
  bool IsPlaying() const { return emitting_ || !particles_.empty(); }
  bool IsEmitting() const { return emitting_; }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  // Seconds into the current cycle.
  float PlaybackTime() const { return time_; }
  // Emits now, regardless of playing, up to maxParticles.
  void Emit(int count);
  // Replays the same randomness (tests, benchmarks).
  void Seed(uint32_t seed) { rng_.seed(seed); }
  // A run with a fixed seed: systems made from now on take their seeds in turn from it, so a
  // replayed run shows the same particles. Without it each system seeds from the system's entropy.
  static void SeedNewSystems(uint32_t seed);

  // Advances the particles and emission by dt seconds (Update does it with Time::DeltaTime()).
  void Simulate(float dt);

  void Draw(const RenderContext& context) override;

  // Where a particle sits, in the simulation space, for scripts and tests.
  struct ParticleView {
    Vec2 position, velocity;
    float age, lifetime, size;
    Color color;
  };
  ParticleView GetParticle(int index) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  // Plain floats: the hot loop is a walk over a flat array.
  struct Particle {
    float x, y, vx, vy;
    float age, lifetime;
    float size, rotation, spin;
    float r, g, b, a;
  };
  void EmitOne(const Affine2D& toWorld, float worldRotation);
  void EmitBursts(float from, float to);
  const Texture* TextureFor(const RenderContext& context, Rect& uv);

  std::vector<Particle> particles_;
  std::vector<SDL_Vertex> vertices_;
  std::mt19937 rng_;
  bool emitting_ = false;
  bool autoPlayPending_ = false;
  bool scripted_ = false;  // Play/Stop called since the last enable: playOnAwake stands aside
  float time_ = 0;
  double rateCarry_ = 0;
  std::shared_ptr<Texture> dot_;
  const RenderBackend* dotOwner_ = nullptr;
};

}  // namespace engine
