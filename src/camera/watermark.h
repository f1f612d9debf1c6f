// The game's watermark on pictures: which of the four width bands a picture falls in, and the
// blend of a watermark into a picture.
#pragma once

#include "platform/render/texture.h"

// Index of the watermark for a screen `width` in pixels: below 1000 → 0, below 1300 → 1,
// below 1900 → 2, else 3.
int WaterMarkIndex(int width);

// A copy of `target` with `watermark` blended in at pixel offset (startX, startY) from the
// lower-left corner, by the watermark's alpha. Pixels of the watermark that fall outside the
// target (left, right, below or above) are dropped, never wrapped into another row.
engine::Texture2D AddWatermark(const engine::Texture2D& target, const engine::Texture2D& watermark, int startX,
                               int startY);
