/*
 * Simulates and draws a cloud of textured quads. Update handles the automatic start, then Simulate
 * ages and moves the living particles before it emits new ones. Bursts and the steady rate both go
 * through Emit, which caps the total, and EmitOne, which rolls the values a particle keeps for
 * life. Draw applies the over-lifetime size and colour and sends all quads in one call. Positions
 * are in emitter or world coordinates as simulationSpace says, and birth, gravity and drawing must
 * agree on which.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Picture.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

constexpr int kDotSize = 64;
constexpr int kMaxCyclesPerStep = 1000;  // a huge dt on a tiny duration must still end

float Uniform(std::mt19937& rng, float lo, float hi) {
  // Written as a negation so that NaN bounds also return here; the distribution needs lo <= hi.
  if (!(hi > lo)) return lo;
  return std::uniform_real_distribution<float>(lo, hi)(rng);
}

struct RunSeeds {
  bool fixed = false;
  std::mt19937 rng;
};
RunSeeds& Seeds() {
  static RunSeeds seeds;
  return seeds;
}

uint32_t FreshSeed() {
  // New systems take successive numbers from one generator, so a repeatable run also needs them
  // constructed in the same order.
  if (Seeds().fixed) return static_cast<uint32_t>(Seeds().rng());
  try {
    std::random_device device;
    return device();
  } catch (...) {
    // random_device may throw where there is no entropy source; the clock then serves as the seed.
    return static_cast<uint32_t>(Clock::Nanoseconds());
  }
}

// Adding a half rounds to the nearest byte: 0.5 gives 128, not 127.
Uint8 ToByte(float v) { return static_cast<Uint8>(Clamp01(v) * 255.0f + 0.5f); }

// White, opaque in the middle half, fading smoothly to nothing at the rim.
std::shared_ptr<Picture> MakeDot() {
  auto picture = Picture::Create(kDotSize, kDotSize, Color::Clear());
  if (!picture) return nullptr;
  uint8_t* pixels = picture->Pixels();
  float centre = kDotSize / 2.0f;
  for (int y = 0; y < kDotSize; ++y) {
    uint8_t* row = pixels + size_t(y) * picture->Pitch();
    for (int x = 0; x < kDotSize; ++x) {
      // Measured from pixel centres, with 1 at the rim, so the dot is symmetric.
      float dx = (float(x) + 0.5f - centre) / centre, dy = (float(y) + 0.5f - centre) / centre;
      // Stays 0 up to half the radius. At distance 0.75 t is 0.5, and the smooth step below gives
      // alpha 0.5.
      float t = Clamp01((std::sqrt(dx * dx + dy * dy) - 0.5f) / 0.5f);
      float alpha = 1 - t * t * (3 - 2 * t);
      // Transparent pixels are white too, so that filtering at the rim does not blend in a dark
      // colour.
      row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
      row[x * 4 + 3] = ToByte(alpha);
    }
  }
  return picture;
}

// One dot texture per SDL renderer, shared by every system while any of them holds it.
std::weak_ptr<Texture> gDot;
SDL_Renderer* gDotOwner = nullptr;

}  // namespace

// The bounds may be given in either order.
float ParticleRange::Pick(std::mt19937& rng) const { return Uniform(rng, std::min(min, max), std::max(min, max)); }

Color ParticleColor::Pick(std::mt19937& rng) const {
  // Picks one colour or the other with even chance; it does not blend them.
  if (!twoColors) return a;
  return std::uniform_int_distribution<int>(0, 1)(rng) ? b : a;
}

ParticleSystem::ParticleSystem() : rng_(FreshSeed()) {}

void ParticleSystem::SeedNewSystems(uint32_t seed) {
  Seeds().rng.seed(seed);
  Seeds().fixed = true;
}
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::OnEnable() { autoPlayPending_ = true; }

void ParticleSystem::OnDisable() {
  // A switched-off effect starts over when it comes back.
  emitting_ = false;
  scripted_ = false;
  autoPlayPending_ = false;
  particles_.clear();
}

void ParticleSystem::Update() {
  if (autoPlayPending_) {
    autoPlayPending_ = false;
    // A Play or Stop called before the first Update sets scripted_, so the automatic start does
    // not override it.
    if (playOnAwake && !scripted_) Play();
  }
  Simulate(Time::DeltaTime());
}

void ParticleSystem::Play() {
  scripted_ = true;
  // Calling Play while emitting changes nothing; it does not restart the cycle.
  if (emitting_) return;
  emitting_ = true;
  time_ = 0;
  rateCarry_ = 0;
}

// Particles already alive go on until their lifetime ends; Clear is what removes them.
void ParticleSystem::Stop() {
  scripted_ = true;
  emitting_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  Affine2D toWorld;
  float worldRotation = 0;
  if (GetGameObject()) {
    toWorld = GetTransform()->LocalToWorld();
    worldRotation = GetTransform()->Rotation();
  }
  // May be negative after maxParticles is lowered; the loop then does not run.
  int room = std::max(0, maxParticles) - ParticleCount();
  for (int i = 0, n = std::min(count, room); i < n; ++i) EmitOne(toWorld, worldRotation);
}

void ParticleSystem::EmitOne(const Affine2D& toWorld, float worldRotation) {
  float lifetime = startLifetime.Pick(rng_);
  // Draw divides by the lifetime, so a particle without a positive one is not made. Emit may
  // therefore add fewer than it was asked for.
  if (!(lifetime > 0)) return;

  // Birth point and heading in the emitter's own frame; headings are degrees from +x.
  Vec2 at;
  // 90 degrees is straight up, so a spread of 30 gives headings from 75 to 105.
  float heading = 90 + Uniform(rng_, -shape.spread / 2, shape.spread / 2);
  if (shape.type == ParticleShapeType::Box) {
    at = {Uniform(rng_, -shape.boxSize.x / 2, shape.boxSize.x / 2),
          Uniform(rng_, -shape.boxSize.y / 2, shape.boxSize.y / 2)};
  } else {
    // The square root spreads points evenly over the disc instead of crowding the centre: a roll
    // of 0.25 gives half the radius, which encloses a quarter of the area.
    float r = std::fabs(shape.radius) * std::sqrt(Uniform(rng_, 0, 1));
    float theta = Uniform(rng_, 0, 2 * kPi);
    at = {r * std::cos(theta), r * std::sin(theta)};
    // Circle particles fly outwards from the centre; the other shapes keep the upward heading.
    if (shape.type == ParticleShapeType::Circle) heading = theta * kRad2Deg;
  }
  float speed = startSpeed.Pick(rng_);
  float rotation = startRotation.Pick(rng_);
  // World particles take the emitter's pose once, at birth, so they stay behind when it moves.
  // Local ones are transformed in Draw and follow it.
  if (simulationSpace == ParticleSpace::World) {
    at = toWorld.Apply(Vec3(at)).XY();
    heading += worldRotation;
    rotation += worldRotation;
  }
  float h = heading * kDeg2Rad;
  Color c = startColor.Pick(rng_);
  particles_.push_back({at.x, at.y, std::cos(h) * speed, std::sin(h) * speed, 0, lifetime, startSize.Pick(rng_),
                        rotation, rotationSpeed.Pick(rng_), c.r, c.g, c.b, c.a});
}

void ParticleSystem::EmitBursts(float from, float to) {
  // The end is excluded, so a burst on the border between two steps fires once.
  for (const ParticleBurst& burst : emission.bursts)
    if (burst.time >= from && burst.time < to) Emit(burst.count);
}

void ParticleSystem::Simulate(float dt) {
  // Also turns away NaN, which fails every comparison.
  if (!(dt > 0) || !std::isfinite(dt)) return;

  Vec2 g = Physics2D::Gravity() * gravityModifier;
  // Gravity is given in world axes; turning it into the emitter's frame keeps the fall pointing
  // down in the world when the emitter is rotated.
  if (simulationSpace == ParticleSpace::Local && gravityModifier != 0 && GetGameObject())
    g = GetTransform()->WorldToLocal().ApplyVector(g);
  float gx = g.x * dt, gy = g.y * dt;

  // Age, drop the dead (swap with the last: order does not matter), move the rest.
  size_t n = particles_.size();
  Particle* p = particles_.data();
  for (size_t i = 0; i < n;) {
    Particle& q = p[i];
    q.age += dt;
    if (q.age >= q.lifetime) {
      // The particle moved into this slot has not been aged yet, so i stays where it is.
      q = p[--n];
      continue;
    }
    q.vx += gx;
    q.vy += gy;
    q.x += q.vx * dt;
    q.y += q.vy * dt;
    q.rotation += q.spin * dt;
    ++i;
  }
  particles_.resize(n);

  // Comes after the move, so living particles finish after Stop, and new ones are first drawn at
  // their birth point with age 0.
  if (!emitting_) return;
  // The floor makes every pass of the loop below use up some time, even with a duration of zero.
  float cycle = duration > 0.01f ? duration : 0.01f;
  float from = time_, to = time_ + dt;
  for (int cycles = 0;; ++cycles) {
    float end = std::min(to, cycle);
    EmitBursts(from, end);
    if (emission.rateOverTime > 0) {
      // Fractions carry over between steps: rate 10 at dt 0.016 adds 0.16, so the seventh step
      // reaches 1.12, emits one and keeps 0.12. Particles refused for lack of room are not owed
      // later.
      rateCarry_ += double(emission.rateOverTime) * double(end - from);
      int count = static_cast<int>(rateCarry_);
      rateCarry_ -= count;
      Emit(count);
    }
    // With duration 1, time 0.9 and dt 0.3, the first pass covers 0.9 to 1. The second covers 0 to
    // 0.2 and ends here with time_ at 0.2.
    if (to < cycle) {
      time_ = to;
      return;
    }
    if (!loop || cycles >= kMaxCyclesPerStep) {
      time_ = cycle;
      emitting_ = false;
      return;
    }
    to -= cycle;
    from = 0;
  }
}

ParticleSystem::ParticleView ParticleSystem::GetParticle(int index) const {
  if (index < 0 || index >= ParticleCount()) return {};
  const Particle& q = particles_[size_t(index)];
  return {{q.x, q.y}, {q.vx, q.vy}, q.age, q.lifetime, q.size, {q.r, q.g, q.b, q.a}};
}

const Texture* ParticleSystem::TextureFor(const RenderContext& context, Rect& uv) {
  if (sprite && sprite->texture && !sprite->texture->Empty() && sprite->texture->Width() > 0 &&
      sprite->texture->Height() > 0) {
    float w = float(sprite->texture->Width()), h = float(sprite->texture->Height());
    // Turns texels into fractions of the texture: x 64 in a width of 256 becomes 0.25.
    uv = {sprite->rect.x / w, sprite->rect.y / h, sprite->rect.width / w, sprite->rect.height / h};
    return sprite->texture.get();
  }
  uv = {0, 0, 1, 1};
  // Tried once per SDL renderer: a failure is logged once, not every frame. A texture whose
  // renderer went away has lost its handle; a new renderer (maybe at the same address)
  // gets a new dot.
  bool lost = dot_ && dot_->Empty();
  if (dotOwner_ == context.sdl && !lost) return dot_.get();
  dot_.reset();
  dotOwner_ = context.sdl;
  // Another system may already hold a dot for this renderer; share it unless it has lost its
  // handle.
  if (gDotOwner == context.sdl) {
    dot_ = gDot.lock();
    if (dot_ && dot_->Empty()) dot_.reset();
  }
  if (!dot_) {
    Renderer* renderer = Renderer::Current();
    // A texture belongs to the SDL renderer that made it, so the current Renderer must be the one
    // being drawn with.
    if (renderer && renderer->Sdl() == context.sdl) {
      if (auto picture = MakeDot()) dot_ = renderer->CreateTexture(*picture);
    }
    if (!dot_) {
      // Square particles beat no particles.
      Log::Warning("ParticleSystem: no texture for the particle dot; drawing plain squares");
      return nullptr;
    }
    gDot = dot_;
    gDotOwner = context.sdl;
  }
  return dot_.get();
}

void ParticleSystem::Draw(const RenderContext& context) {
  if (particles_.empty() || !context.sdl) return;
  Rect uv;
  const Texture* texture = TextureFor(context, uv);
  float u0 = uv.x, u1 = uv.x + uv.width, vTop = uv.y, vBottom = uv.y + uv.height;

  Affine2D m = context.worldToScreen;
  // The right-hand matrix applies first: emitter to world, then world to screen.
  if (simulationSpace == ParticleSpace::Local && GetGameObject()) m = m * GetTransform()->LocalToWorld();

  // Room for two triangles per particle; skipped particles leave a tail that is cut off below.
  vertices_.resize(particles_.size() * 6);
  SDL_Vertex* v = vertices_.data();
  size_t written = 0;
  for (const Particle& q : particles_) {
    // Stays below 1, because Simulate drops a particle once its age reaches its lifetime.
    float t = q.age / q.lifetime;
    float size = q.size;
    if (sizeOverLifetime.enabled) size *= Lerp(sizeOverLifetime.from, sizeOverLifetime.to, t);
    Color c{q.r, q.g, q.b, q.a};
    if (colorOverLifetime.enabled) {
      Color k = Lerp(colorOverLifetime.from, colorOverLifetime.to, t);
      c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
    }
    if (size <= 0 || c.a <= 0) continue;
    SDL_Color color{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};

    // The quad's half axes in particle space, then mapped to screen.
    float half = size / 2;
    float ax = half, ay = 0, bx = 0, by = half;
    if (q.rotation != 0) {
      float r = q.rotation * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
      ax = cs * half, ay = sn * half, bx = -sn * half, by = cs * half;
    }
    float cx = m.a * q.x + m.c * q.y + m.tx, cy = m.b * q.x + m.d * q.y + m.ty;
    // The half axes are directions, so they leave out tx and ty; the centre alone is shifted.
    float ux = m.a * ax + m.c * ay, uy = m.b * ax + m.d * ay;
    float wx = m.a * bx + m.c * by, wy = m.b * bx + m.d * by;

    // Particle y points up while texture v runs down, so the lower corners take vBottom.
    SDL_Vertex bl{{cx - ux - wx, cy - uy - wy}, color, {u0, vBottom}};
    SDL_Vertex br{{cx + ux - wx, cy + uy - wy}, color, {u1, vBottom}};
    SDL_Vertex tr{{cx + ux + wx, cy + uy + wy}, color, {u1, vTop}};
    SDL_Vertex tl{{cx - ux + wx, cy - uy + wy}, color, {u0, vTop}};
    // Two triangles share the diagonal from bl to tr, so those corners are written twice.
    v[written++] = bl;
    v[written++] = br;
    v[written++] = tr;
    v[written++] = bl;
    v[written++] = tr;
    v[written++] = tl;
  }
  vertices_.resize(written);  // shrinking keeps the capacity for the next frame
  if (!vertices_.empty()) context.DrawGeometry(texture, vertices_);
}

}  // namespace engine
