// Puts the race pieces on a track built at load: the lap counter on its finish line, a cone at
// each of its cone positions, and tyre smoke on the rear wheels of the car once it is spawned.
// The track's children are made when it wakes, so they cannot be dressed in the scene file.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
}

class TrackDressing : public engine::Component {
 public:
  engine::Ref<engine::GameObject> ConePref;   // cone template (ConusBlocker on its root)
  engine::Ref<engine::GameObject> SmokePref;  // wheel smoke template (ParticleSystem + SlipRater)

  void Start() override;
  void Update() override;
  static void describe(engine::Describer<TrackDressing>& d);

 private:
  engine::Ref<engine::GameObject> smoked_;  // the car that has its smoke
};
