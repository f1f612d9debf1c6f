// A position and rotation in world space.
#pragma once

#include "platform/core/math.h"

namespace engine {

struct Pose {
  Vec3 position;  // m
  Quat rotation;  // +Z is the facing direction
  Vec3 forward() const { return rotation * Vec3::forward(); }
  Vec3 right() const { return rotation * Vec3::right(); }
  Vec3 up() const { return rotation * Vec3::up(); }
};

}  // namespace engine
