// Strips laid on the ground or behind a moving object (skid marks, light
// trails): points with a width and an alpha joined into a ribbon.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace engine {

template <class T>
class Describer;

struct TrailPoint {
  Vec3 position;         // m, world
  Vec3 normal{0, 1, 0};  // the ribbon lies across this (the surface normal)
  float width = 0.2f;    // m
  float alpha = 1;       // 0..1
  bool breakBefore = false;  // starts a new strip (no joint to the previous point)
  float time = 0;        // s of game time when laid
};

class TrailRenderer : public Component {
 public:
  // Follow mode: a point is added when the object has moved `minVertexDistance`,
  // and points older than `time` seconds fade away. Off: only AddPoint adds.
  bool emitting = false;
  float time = 0;               // s a point lives; 0 = forever (skid marks)
  float minVertexDistance = 0.3f;  // m
  float width = 0.2f;           // m, follow mode
  int maxPoints = 2000;         // the oldest go first
  Color color{0.1f, 0.1f, 0.1f, 0.8f};
  MaterialPtr material;         // null: a plain alpha-blended strip of `color`

  void AddPoint(const TrailPoint& p);
  // Starts a new strip at the next point.
  void Break() { breakNext_ = true; }
  void Clear();
  const std::vector<TrailPoint>& points() const { return points_; }
  int pointCount() const { return static_cast<int>(points_.size()); }
  uint64_t version() const { return version_; }

  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;
  ~TrailRenderer() override;
  static void describe(Describer<TrailRenderer>& d);

 private:
  std::vector<TrailPoint> points_;
  bool breakNext_ = false;
  bool hasLast_ = false;
  Vec3 last_;
  uint64_t version_ = 0;
};

}  // namespace engine
