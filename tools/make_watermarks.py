#!/usr/bin/env python3
"""The watermarks photo mode blends into the lower-left corner of pictures, one per band of
screen widths (below 1000, 1300, 1900 pixels, and wider): the game's name in white capitals over a
translucent dark plate with a yellow stripe, larger for wider screens. Writes
content/resources/Camera/WaterMark_0.png ... WaterMark_3.png. Standard library only; the same
bytes on every run."""
import os

from png_writer import png_bytes

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "content", "resources", "Camera")

# 5x7 capitals, rows top first, bit 4 the leftmost column.
FONT = {
    "C": [0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E],
    "E": [0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F],
    "N": [0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11],
    "O": [0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E],
    "R": [0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11],
    "S": [0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E],
    "T": [0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04],
    "U": [0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E],
}
NAME = "COUNTERSTEER"
PLATE = (16, 16, 20, 150)
INK = (255, 255, 255, 255)
STRIPE = (255, 208, 64, 255)
SCALES = [2, 3, 4, 5]  # font pixel size per band


def watermark(scale):
    pad = 3 * scale
    text_w = (len(NAME) * 6 - 1) * scale
    width = text_w + 2 * pad + 3 * scale
    height = 7 * scale + 2 * pad
    px = [[PLATE for _ in range(width)] for _ in range(height)]
    for y in range(height):
        for x in range(2 * scale):
            px[y][x] = STRIPE
    x0 = 2 * scale + pad
    for k, ch in enumerate(NAME):
        for r, bits in enumerate(FONT[ch]):
            for c in range(5):
                if bits & (0x10 >> c):
                    for sy in range(scale):
                        for sx in range(scale):
                            px[pad + r * scale + sy][x0 + (k * 6 + c) * scale + sx] = INK
    rows = [[v for p in row for v in p] for row in px]  # PNG rows run top to bottom
    return width, height, rows


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, scale in enumerate(SCALES):
        w, h, rows = watermark(scale)
        data = png_bytes(w, h, rows)
        path = os.path.join(OUT, "WaterMark_%d.png" % i)
        if os.path.exists(path) and open(path, "rb").read() == data:
            continue
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
