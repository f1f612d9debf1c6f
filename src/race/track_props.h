// The land and what stands on it around a track, by its setting: terrain, water, distant
// hills or skyline, and the props (containers and cranes on the quays, pines on the pass,
// sheds and chimneys by the foundry, grandstands and a pit wall at the circuit, lamp posts
// at night). Part of BuildTrackScenery.
#pragma once

#include "race/track_scenery.h"

namespace props {

void AddSurroundings(const engine::Track& track, TrackScenery& out, float chunk);

// Height (m) of the land at `p`, given its distance `d` to the centre line and the road's
// height `roadY` nearest to it: never above the shoulders near the road, rising to the
// setting's hills further out.
float LandHeight(const engine::TrackData& data, float x, float z, float d, float roadY, float halfWidth);

}  // namespace props
