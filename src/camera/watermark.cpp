/*
 * Sorts picture widths into bands and blends one RGBA picture over another on the CPU, working on
 * a copy of the target's pixels so that neither input changes.
 */
#include "camera/watermark.h"

#include <cstdint>

int WaterMarkIndex(int width) {
  if (width < 1000) return 0;
  if (width < 1300) return 1;
  if (width < 1900) return 2;
  return 3;
}

engine::Texture2D AddWatermark(const engine::Texture2D& target, const engine::Texture2D& watermark, int startX,
                               int startY) {
  engine::Texture2D out;
  const int tw = target.width(), th = target.height();
  std::vector<uint8_t> px = target.pixels();
  const std::vector<uint8_t>& wm = watermark.pixels();
  const int ww = watermark.width(), wh = watermark.height();
  for (int i = 0; i < wh; ++i) {
    const int y = startY + i;
    if (y < 0 || y >= th) continue;
    for (int j = 0; j < ww; ++j) {
      const int x = startX + j;
      if (x < 0 || x >= tw) continue;
      const uint8_t* s = &wm[(static_cast<size_t>(i) * ww + j) * 4];
      uint8_t* d = &px[(static_cast<size_t>(y) * tw + x) * 4];
      const int a = s[3];
      // Adding 127 rounds to the nearest value: 100 under 200 at alpha 129 sums to 38400, which
      // gives 151 where plain division gives 150. Alpha 0 leaves the pixel unchanged.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((d[c] * (255 - a) + s[c] * a + 127) / 255);
      // Coverage adds up, so an opaque picture stays opaque under a translucent mark.
      d[3] = static_cast<uint8_t>(d[3] + ((255 - d[3]) * a + 127) / 255);
    }
  }
  out.SetPixels32(tw, th, std::move(px));
  return out;
}
