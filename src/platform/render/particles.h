// Particle emitters (tyre smoke, exhaust): particles are simulated on the
// CPU in LateUpdate on the game clock, so headless runs count them exactly;
// the window backend draws them as camera-facing quads.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace engine {

template <class T>
class Describer;

enum class SimulationSpace { Local, World };

struct Particle {
  Vec3 position;  // m, world (or local to the emitter for Local space)
  Vec3 velocity;  // m/s
  float age = 0;       // s
  float lifetime = 1;  // s
  float size = 1;      // m, at birth
  Color color;         // at birth
  float rotation = 0;  // radians, of the quad in view
};

class ParticleSystem : public Component {
 public:
  // --- emission ---
  float emissionRate = 10;    // particles per second while playing
  bool emissionEnabled = true;
  bool playOnAwake = true;
  bool loop = true;           // false: stops after `duration`
  float duration = 5;         // s, one cycle when not looping
  int maxParticles = 1000;
  // --- each particle at birth ---
  float startLifetime = 5;    // s
  float startSpeed = 5;       // m/s along the emitter's cone
  float startSize = 1;        // m
  Color startColor = Color::white();
  float startSpeedRandomness = 0;  // 0..1: speed varies by up to this fraction
  float startSizeRandomness = 0;   // 0..1
  // --- shape: a cone around the emitter's +Z ---
  float shapeAngle = 25;     // degrees, half angle
  float shapeRadius = 0.1f;  // m, disc the particles start on
  // --- over the lifetime ---
  float gravityModifier = 0;      // multiple of 9.81 m/s^2 downwards
  float drag = 0;                 // 1/s, velocity lost per second (fraction)
  float endSizeMultiplier = 1;    // size at death = start size x this
  Color endColor{1, 1, 1, 0};     // multiplies the colour at death (fades out by default)
  SimulationSpace simulationSpace = SimulationSpace::World;
  int randomSeed = 1;  // same seed, same particles
  MaterialPtr material;  // null: soft white additive-free puffs

  void Play();
  // Stops emitting; live particles live out their lives unless `clear`.
  void Stop(bool clear = false);
  void Pause();
  void Clear();
  // Emits `count` particles at once (even when stopped).
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; }  // s into the current cycle
  // Advances the simulation by `dt` seconds (LateUpdate does this with the game clock).
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  ~ParticleSystem() override;
  static void describe(Describer<ParticleSystem>& d);

 private:
  void spawn(const Mat4& toWorld);
  float random01();
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0;
  double emitDebt_ = 0;  // fractional particles owed by the rate
  uint32_t rng_ = 0;
};

}  // namespace engine
