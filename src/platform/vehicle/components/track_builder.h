// A track from content/tracks/<track>.json built into the scene when its
// object wakes: children "Road", "Ground" and "Walls" (static mesh
// colliders carrying the surface of each triangle), "Finish" (the start
// line trigger box), "Car_Spawn_Position" (the start pose), plus the cone
// positions as data and the racing line on a TrackLine on this object.
// The track is built in this object's frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/vehicle/track/track.h"

namespace engine {

class TrackLine;
template <class T>
class Describer;

class TrackBuilder : public Component {
 public:
  std::string track;  // file name under content/tracks, without ".json" ("track_1")

  bool built() const { return static_cast<bool>(data_); }
  // The loaded track (centre line, meshes, spawn...), in the track's own frame; null when it failed.
  const Track* data() const { return data_.get(); }
  // Cone positions, world.
  const std::vector<Vec3>& cones() const { return cones_; }
  TrackLine* line() const;
  GameObject* spawn() const;   // "Car_Spawn_Position"
  GameObject* finish() const;  // "Finish"
  // Loads and builds (again); false with the error logged.
  bool Build();

  void Awake() override;
  static void describe(Describer<TrackBuilder>& d);

 private:
  std::shared_ptr<const Track> data_;
  std::vector<Vec3> cones_;
  Ref<TrackLine> line_;
};

}  // namespace engine
