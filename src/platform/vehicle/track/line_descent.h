// The racing line's offsets from the centre: a descent on the sum of squared
// curvatures of a closed loop of points, each free to slide along its own
// across-the-road direction within its limit. Internal to the track builder.
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace engine {

// `centre` and `right` per loop point (right need not be flat: the loop is
// measured in the ground plane), `acrossFlat` the unit flat direction each
// offset's gradient is taken along, `limit` m either side. Returns the offset
// of each point, m right of centre. Needs at least three points.
std::vector<float> DescendLineOffsets(const std::vector<Vec3>& centre, const std::vector<Vec3>& right,
                                      const std::vector<Vec3>& acrossFlat, const std::vector<float>& limit,
                                      int iterations);

}  // namespace engine
