#!/usr/bin/env python3
"""Draws the game's application icon as PNG files at the sizes a desktop's icon theme asks for.

    make_icons.py OUT_DIR SIZE...    writes OUT_DIR/SIZExSIZE/countersteer.png for each size

The picture: a car seen from above, sliding sideways through a corner with its front wheels
turned against the slide (the countersteer), a yellow tyre arc behind it and smoke from the rear
wheels, on the dark glass panel of the game's interface. Every shape is a signed distance field
sampled once per pixel with a one-pixel ramp, so edges are smooth at every size without
supersampling, and the output is the same byte for byte on every run.
"""
import math
import os
import sys

from png_writer import png_bytes

# The interface's palette (see the art direction): dark glass, the accent and the danger colour.
PANEL_TOP = (0x24, 0x2C, 0x36)
PANEL_BOTTOM = (0x10, 0x14, 0x18)
BORDER = (0xFF, 0xFF, 0xFF)
ACCENT = (0xF2, 0xC2, 0x30)
BODY = (0xE5, 0x48, 0x4D)
GLASS = (0x1B, 0x24, 0x30)
TYRE = (0x14, 0x16, 0x18)
SMOKE = (0xE8, 0xEC, 0xF0)
SKID = (0x1A, 0x1B, 0x1D)

ASPHALT = (0x4A, 0x4D, 0x50)
LINE = (0xF2, 0xF2, 0xF2)

# A right-hand corner sweeping from the lower left to the upper right: the centre of its arc, the
# radius of its middle and its half width, in icon units (the icon spans 0..1, y down).
ARC_X, ARC_Y, ARC_R, ROAD_HW = 0.98, 1.02, 0.64, 0.2
# The car: centre (on the road), heading (radians, 0 = pointing right, positive turns clockwise
# on screen), half length and half width. The road runs at about -38 degrees there; the nose
# points into the corner, well past it: the slide.
CAR_X, CAR_Y, CAR_ANGLE = 0.55, 0.53, math.radians(8)
CAR_HL, CAR_HW = 0.22, 0.105
STEER = math.radians(-30)  # front wheels turned against the slide


def rounded_box(px, py, cx, cy, hl, hw, r, angle):
    """Signed distance to a rounded rectangle centred at (cx, cy) turned by `angle`."""
    c, s = math.cos(angle), math.sin(angle)
    dx, dy = px - cx, py - cy
    lx, ly = dx * c + dy * s, -dx * s + dy * c
    qx, qy = abs(lx) - hl + r, abs(ly) - hw + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def ring(px, py, cx, cy, radius, half_width, a0, a1):
    """Signed distance to a band of `half_width` along a circle, between angles a0 and a1."""
    a = math.atan2(py - cy, px - cx)
    if a0 <= a <= a1:
        return abs(math.hypot(px - cx, py - cy) - radius) - half_width
    d = min(math.hypot(px - (cx + radius * math.cos(e)), py - (cy + radius * math.sin(e))) for e in (a0, a1))
    return d - half_width


def on_car(u, v):
    """A point given in the car's own frame (u forward, v to the right), in icon units."""
    c, s = math.cos(CAR_ANGLE), math.sin(CAR_ANGLE)
    return CAR_X + u * c - v * s, CAR_Y + u * s + v * c


def polar(x, y):
    return math.hypot(x - ARC_X, y - ARC_Y), math.atan2(y - ARC_Y, x - ARC_X)


def shapes():
    """Layers from back to front: (signed distance function, colour, opacity)."""
    full = (math.radians(-200), math.radians(-60))
    layers = [
        (lambda x, y: ring(x, y, ARC_X, ARC_Y, ARC_R, ROAD_HW, *full), ASPHALT, 1.0),
        (lambda x, y: ring(x, y, ARC_X, ARC_Y, ARC_R + ROAD_HW - 0.03, 0.014, *full), ACCENT, 1.0),
        (lambda x, y: ring(x, y, ARC_X, ARC_Y, ARC_R - ROAD_HW + 0.03, 0.009, *full), LINE, 0.9),
    ]
    # Black marks behind the rear wheels, along the road the car has come down.
    for v in (-0.115, 0.115):
        radius, angle = polar(*on_car(-0.15, v))
        layers.append((lambda x, y, r=radius, a=angle: ring(x, y, ARC_X, ARC_Y, r, 0.016, full[0], a), SKID, 0.6))
    # Smoke from the rear wheels, thinning away from the car.
    for i, (u, v, radius) in enumerate(((-0.25, -0.13, 0.075), (-0.25, 0.13, 0.07), (-0.36, -0.02, 0.065),
                                        (-0.44, -0.16, 0.05), (-0.47, 0.12, 0.045))):
        sx, sy = on_car(u, v)
        layers.append((lambda x, y, sx=sx, sy=sy, r=radius: math.hypot(x - sx, y - sy) - r, SMOKE,
                       0.6 - 0.09 * i))
    # Wheels, standing out of the body's sides.
    for u, v, steer in ((0.135, 0.11, STEER), (0.135, -0.11, STEER), (-0.135, 0.11, 0.0), (-0.135, -0.11, 0.0)):
        wx, wy = on_car(u, v)
        layers.append((lambda x, y, wx=wx, wy=wy, a=CAR_ANGLE + steer:
                       rounded_box(x, y, wx, wy, 0.048, 0.026, 0.01, a), TYRE, 1.0))
    # The body, its glasshouse and a stripe in the accent colour.
    layers.append((lambda x, y: rounded_box(x, y, CAR_X, CAR_Y, CAR_HL, CAR_HW, 0.055, CAR_ANGLE), BODY, 1.0))
    gx, gy = on_car(-0.03, 0.0)
    layers.append((lambda x, y: rounded_box(x, y, gx, gy, 0.095, 0.078, 0.03, CAR_ANGLE), GLASS, 1.0))
    sx, sy = on_car(0.16, 0.0)
    layers.append((lambda x, y: rounded_box(x, y, sx, sy, 0.035, 0.075, 0.012, CAR_ANGLE), ACCENT, 1.0))
    return layers


def coverage(distance, pixel):
    return min(max(0.5 - distance / pixel, 0.0), 1.0)


def draw(size):
    pixel = 1.0 / size
    layers = shapes()
    margin = 0.04
    corner = 0.19
    rows = []
    for j in range(size):
        y = (j + 0.5) * pixel
        row = bytearray()
        for i in range(size):
            x = (i + 0.5) * pixel
            panel = rounded_box(x, y, 0.5, 0.5, 0.5 - margin, 0.5 - margin, corner, 0.0)
            alpha = coverage(panel, pixel)
            if alpha <= 0.0:
                row += b"\0\0\0\0"
                continue
            t = (y - margin) / (1 - 2 * margin)
            colour = [PANEL_TOP[k] + (PANEL_BOTTOM[k] - PANEL_TOP[k]) * t for k in range(3)]
            # A light rim one pixel wide (at least) just inside the edge.
            rim = coverage(abs(panel + max(pixel, 0.008)) - max(pixel, 0.008) * 0.5, pixel) * 0.22
            colour = [c + (BORDER[k] - c) * rim for k, c in enumerate(colour)]
            for sdf, paint, opacity in layers:
                # The panel clips everything drawn on it.
                a = coverage(max(sdf(x, y), panel), pixel) * opacity
                if a > 0.0:
                    colour = [c + (paint[k] - c) * a for k, c in enumerate(colour)]
            row += bytes(int(round(min(max(c, 0.0), 255.0))) for c in colour)
            row.append(int(round(alpha * 255)))
        rows.append(bytes(row))
    return rows


def main(argv):
    if len(argv) < 3 or not all(a.isdigit() and 16 <= int(a) <= 1024 for a in argv[2:]):
        sys.stderr.write("usage: make_icons.py OUT_DIR SIZE... (sizes 16 to 1024)\n")
        return 2
    for size in map(int, argv[2:]):
        folder = os.path.join(argv[1], "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "countersteer.png")
        with open(path + ".tmp", "wb") as f:
            f.write(png_bytes(size, size, draw(size)))
        os.replace(path + ".tmp", path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
