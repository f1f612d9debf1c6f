// Puts the race pieces on a track built at load: the lap counter on its finish line, a cone at
// each of its cone positions, and tyre smoke on the rear wheels of the car once it is spawned.
// The track's children are made when it wakes, so they cannot be dressed in the scene file.
// It also builds what the track looks like (road, kerbs, barriers, land, props; see
// track_scenery.h) under "Scenery", lights the scene for the track's time of day and puts
// the start lights on the gantry.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/core/object.h"
#include "race/skid_mark_strips.h"

namespace engine {
template <class T>
class Describer;
class TrackBuilder;
class SkidmarksManager;
}

class TrackDressing : public engine::Component {
 public:
  engine::Ref<engine::GameObject> ConePref;   // cone template (ConusBlocker on its root)
  engine::Ref<engine::GameObject> SmokePref;  // wheel smoke template (ParticleSystem + SlipRater)

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  // The start lights on the gantry: 0 all off, 1..5 that many red, 6 green.
  void SetStartLights(int state);
  static void describe(engine::Describer<TrackDressing>& d);

 private:
  void BuildScenery(const engine::TrackBuilder& builder);
  engine::Ref<engine::GameObject> smoked_;  // the car that has its smoke
  std::vector<engine::MaterialPtr> lamps_;  // the five start lights' own materials
  int lightState_ = -1;
  float counterTime_ = 0;  // s the start counter has shown
  void AddHeadlightBeam(engine::GameObject& car);
  bool night_ = false;     // dusk and night: the car's headlights light the road
  engine::Ref<engine::SkidmarksManager> skids_;
  SkidMarkStrips skidStrips_;
};
