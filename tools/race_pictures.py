"""The races' title pictures (briefing, results, event lists): the race's track drawn as a map
line over a band in the career's colour, so that a player knows the track by its shape before the
name. Python 3 standard library only; the same input writes the same bytes.
"""
import math

from garage_ui import ACCENT, TEXT, rgb
from png_writer import write_png

CAREER_COLOURS = [(46, 125, 50), (21, 101, 192), (183, 28, 28), (106, 27, 154), (239, 108, 0)]
LINE = rgb(TEXT)     # the map line: the garage's text colour
START = rgb(ACCENT)  # the start: the garage's amber


def smooth_path(points, closed, steps=8):
    """Catmull-Rom through the track's control points (x, z), as the road follows them."""
    pts = [(p["x"], p["z"]) for p in points]
    n = len(pts)
    out = []
    last = n if closed else n - 1
    for i in range(last):
        p0 = pts[(i - 1) % n] if closed or i > 0 else pts[0]
        p1, p2 = pts[i], pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if closed or i + 2 < n else pts[-1]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3)
                             for a, b, c, d in zip(p0, p1, p2, p3)))
    out.append(pts[0] if closed else pts[-1])
    return out


def _stamp(cover, width, height, x, y, radius):
    """Coverage of a disc of `radius` px at (x, y), kept as the maximum per pixel (anti-aliased)."""
    for py in range(max(0, int(y - radius - 1)), min(height, int(y + radius + 2))):
        for px in range(max(0, int(x - radius - 1)), min(width, int(x + radius + 2))):
            d = math.hypot(px + 0.5 - x, py + 0.5 - y)
            c = radius + 0.5 - d
            if c > 0:
                k = py * width + px
                cover[k] = max(cover[k], min(1.0, c))


def _draw(cover, width, height, path, radius):
    for (x0, y0), (x1, y1) in zip(path, path[1:]):
        steps = max(1, int(math.hypot(x1 - x0, y1 - y0) / 0.5))
        for s in range(steps + 1):
            t = s / steps
            _stamp(cover, width, height, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, radius)


def race_picture(path, group, track, width, height):
    """`group`: the career's colour index; `track`: {"points", "closed"} as the races tool reads it."""
    r0, g0, b0 = CAREER_COLOURS[group]
    world = smooth_path(track["points"], track["closed"])
    xs, zs = [p[0] for p in world], [p[1] for p in world]
    margin = max(3.0, height * 0.14)
    scale = min((width - 2 * margin) / max(1e-6, max(xs) - min(xs)),
                (height - 2 * margin) / max(1e-6, max(zs) - min(zs)))
    cx, cz = (max(xs) + min(xs)) / 2, (max(zs) + min(zs)) / 2
    # North (+z) up on the map, as the track is seen from above with the start behind the camera.
    screen = [(width / 2 + (x - cx) * scale, height / 2 - (z - cz) * scale) for x, z in world]
    line = max(1.2, height / 40)
    shadow, stroke, start = [0.0] * (width * height), [0.0] * (width * height), [0.0] * (width * height)
    _draw(shadow, width, height, [(x + line * 0.6, y + line * 0.8) for x, y in screen], line * 1.4)
    _draw(stroke, width, height, screen, line)
    _stamp(start, width, height, screen[0][0], screen[0][1], line * 2.2)

    def pixel(x, y):
        shade = 1.0 - 0.5 * x / width
        glow = 1.0 + 0.25 * max(0.0, 1.0 - math.hypot(x / width - 0.3, y / height - 0.3) * 1.6)
        base = [v * shade * glow for v in (r0, g0, b0)]
        k = y * width + x
        base = [v * (1.0 - 0.45 * shadow[k]) for v in base]
        base = [v + (l - v) * stroke[k] for v, l in zip(base, LINE)]
        base = [v + (s - v) * start[k] for v, s in zip(base, START)]
        return bytes(tuple(max(0, min(255, int(v))) for v in base) + (255,))
    write_png(path, width, height, pixel)
