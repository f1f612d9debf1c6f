// The materials scenery is drawn with and the light of a track's time of day: the sun's
// height and colour, the sky, ambient and fog. Textures (asphalt, barriers, run-off, the
// lamp-light disc) are drawn here in code.
#pragma once

#include <string>

#include "platform/render/material.h"
#include "platform/vehicle/track/track.h"
#include "race/track_scenery.h"

namespace engine {
class Light;
}

namespace track_look {

// One material per look for this track (shared by every chunk of that look).
engine::MaterialPtr MaterialFor(SceneryLook look, const engine::TrackData& track);
// Whether a look casts shadows (terrain, paint and far shapes do not: they only receive).
bool CastsShadows(SceneryLook look);

// The light of the track's time of day and weather: the sun (when given), sky, ambient, fog.
void ApplyLighting(const engine::TrackData& track, engine::Light* sun);

// Colours of one lamp of the start lights: off, red, green.
engine::Color StartLamp(int state);

}  // namespace track_look
