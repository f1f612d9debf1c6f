/*
 * Simulates a particle emitter on the CPU. Each frame LateUpdate passes the game clock's step to
 * Simulate, which ages and moves the live particles first and then spawns what the emission rate
 * owes. Play, Stop and Pause only steer flags and counters, and Emit spawns directly. All
 * randomness comes from one generator seeded in Awake, so the same seed, settings and sequence of
 * steps repeat the same particles.
 */
#include "platform/render/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/render_codecs.h"
#include "platform/render/render_world.h"
#include "platform/scene/describe.h"

namespace engine {

float ParticleSystem::random01() {
  // xorshift32: cheap, and the emitter's own, so particles never shift the game's random sequence.
  uint32_t x = rng_ ? rng_ : 0x9E3779B9u;
  // Zero is replaced above because these shifts map 0 to 0, which would repeat forever.
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  rng_ = x;
  // Keeps the top 24 bits, which a float holds exactly, so the result reaches 0 but stays below 1.
  return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Awake() {
  rng_ = static_cast<uint32_t>(randomSeed) * 2654435761u + 1u;
  // The clamp limits only the memory reserved up front; spawn enforces maxParticles itself. A
  // negative value would turn into a huge size_t.
  particles_.reserve(static_cast<size_t>(std::clamp(maxParticles, 0, 100000)));
}

void ParticleSystem::OnEnable() {
  RenderWorld::Add(RenderWorld::particleSystems(), this);
  // Enabling again leaves a playing emitter's cycle alone, but restarts one that was stopped or
  // ran out.
  if (playOnAwake && !playing_) Play();
}

void ParticleSystem::OnDisable() { RenderWorld::Remove(RenderWorld::particleSystems(), this); }
ParticleSystem::~ParticleSystem() { RenderWorld::Remove(RenderWorld::particleSystems(), this); }

void ParticleSystem::Play() {
  // On an emitter already playing, Play only lifts a pause; the cycle time and the owed fraction
  // carry on.
  if (!playing_) {
    time_ = 0;
    emitDebt_ = 0;
  }
  playing_ = true;
  paused_ = false;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  // A paused emitter would freeze its remaining particles, so Stop lifts the pause to let them age
  // out.
  paused_ = false;
  emitDebt_ = 0;
  if (clear) Clear();
}

void ParticleSystem::Pause() {
  if (playing_ || !particles_.empty()) paused_ = true;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  Mat4 toWorld = transform().localToWorldMatrix();
  for (int i = 0; i < count; ++i) spawn(toWorld);
}

void ParticleSystem::spawn(const Mat4& toWorld) {
  // At the limit the particle is dropped before any random draw. Otherwise each spawn takes seven
  // draws, even with zero randomness, so adding or reordering draws changes every later particle.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  // A direction inside the cone around +Z and a start point on the disc.
  float a = std::clamp(shapeAngle, 0.f, 180.f) * kDeg2Rad;
  float cosA = std::cos(a);
  // Uniform in z between cosA and 1, which spreads directions evenly over the cone's cap; a
  // uniform angle would crowd the axis. At 90 degrees a draw of 0.25 gives z = 0.75.
  float z = 1 - random01() * (1 - cosA);
  float phi = random01() * 2 * kPi;
  float s = std::sqrt(std::max(0.f, 1 - z * z));
  Vec3 dir{s * std::cos(phi), s * std::sin(phi), z};
  // The root spreads start points evenly by area: a draw of 0.25 lands at half the radius.
  float rr = shapeRadius * std::sqrt(random01());
  float phi2 = random01() * 2 * kPi;
  Vec3 local{rr * std::cos(phi2), rr * std::sin(phi2), 0};
  // Randomness only slows: 0.5 with a draw of 0.5 gives 0.75 of startSpeed.
  float speed = startSpeed * (1 - startSpeedRandomness * random01());
  if (simulationSpace == SimulationSpace::World) {
    p.position = toWorld.transformPoint(local);
    // Normalized so that the emitter's scale moves the start point but does not change the speed.
    p.velocity = toWorld.transformDirection(dir).normalized() * speed;
  } else {
    p.position = local;
    p.velocity = dir * speed;
  }
  p.lifetime = std::max(1e-3f, startLifetime);
  p.size = startSize * (1 - startSizeRandomness * random01());
  p.color = startColor;
  p.rotation = random01() * 2 * kPi;
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (paused_ || dt <= 0) return;
  // Age and move; the dead are swapped out (order does not matter for drawing,
  // the renderer sorts transparent particles itself).
  Vec3 g{0, -9.81f * gravityModifier * dt, 0};
  // Floored at 0 so a long step stops a particle instead of reversing it: drag 2 keeps 0.8 over
  // 0.1 s, and 0 over 0.6 s.
  float keep = drag > 0 ? std::max(0.f, 1 - drag * dt) : 1.f;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle takes this slot and has not been stepped yet, so i stays put.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += g;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    ++i;
  }
  // Comes after the movement, so particles live on once the emitter has stopped.
  if (!playing_) return;
  time_ += dt;
  if (!loop && time_ >= duration) {
    // The last part of the cycle still emits, then the emitter stops.
    float inCycle = dt - (time_ - duration);
    if (emissionEnabled) emitDebt_ += emissionRate * std::max(0.f, inCycle);
    playing_ = false;
  } else if (emissionEnabled) {
    emitDebt_ += static_cast<double>(emissionRate) * dt;
  }
  if (emitDebt_ >= 1) {
    // Whole particles spawn now and the fraction waits: at rate 10 and 0.016 s steps the debt
    // reaches 1.12 on the seventh step, spawns one and keeps 0.12. Particles refused at
    // maxParticles are not owed again.
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= n;
    Mat4 toWorld = transform().localToWorldMatrix();
    for (int i = 0; i < n; ++i) spawn(toWorld);
  }
}

void ParticleSystem::LateUpdate() { Simulate(Time::deltaTime); }

void ParticleSystem::describe(Describer<ParticleSystem>& d) {
  d.field("emissionRate", &ParticleSystem::emissionRate, "particles per second")
      .field("emissionEnabled", &ParticleSystem::emissionEnabled)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("loop", &ParticleSystem::loop)
      .field("duration", &ParticleSystem::duration, "s per cycle")
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("startLifetime", &ParticleSystem::startLifetime, "s")
      .field("startSpeed", &ParticleSystem::startSpeed, "m/s")
      .field("startSize", &ParticleSystem::startSize, "m")
      .field("startColor", &ParticleSystem::startColor)
      .field("startSpeedRandomness", &ParticleSystem::startSpeedRandomness, "0..1")
      .field("startSizeRandomness", &ParticleSystem::startSizeRandomness, "0..1")
      .field("shapeAngle", &ParticleSystem::shapeAngle, "degrees, cone half angle around +Z")
      .field("shapeRadius", &ParticleSystem::shapeRadius, "m")
      .field("gravityModifier", &ParticleSystem::gravityModifier, "x 9.81 m/s^2 down")
      .field("drag", &ParticleSystem::drag, "1/s")
      .field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier)
      .field("endColor", &ParticleSystem::endColor, "multiplies the colour at death")
      .field("simulationSpace", &ParticleSystem::simulationSpace, "Local or World")
      .field("randomSeed", &ParticleSystem::randomSeed)
      .field("material", &ParticleSystem::material);
  d.method("Play", &ParticleSystem::Play).method("Stop", &ParticleSystem::Stop).method("Clear", &ParticleSystem::Clear).method("Emit", &ParticleSystem::Emit);
}

}  // namespace engine
