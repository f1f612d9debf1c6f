#!/usr/bin/env python3
"""Draws the log console's icons: content/resources/Debug/Pics/{Info,Warning,Error,Locked,Unlocked}.png.

Severity badges (a blue disc with an "i", a yellow triangle with "!", a red disc with a cross) and the
scroll-lock button's padlock, shut and open. 64x64, anti-aliased by coverage, the same bytes each run.
Python 3 standard library only.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from garage_ui import write_png  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "resources", "Debug", "Pics")
N = 64
INFO, WARN, ERROR, LIGHT, DARK = (10, 170, 240), (255, 193, 22), (234, 67, 53), (242, 244, 246), (16, 20, 24)


def seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def triangle(px, py):
    # Signed distance to an upward triangle centred in the icon (negative inside).
    pts = [(32, 6), (60, 56), (4, 56)]
    d = min(seg(px, py, *pts[i], *pts[(i + 1) % 3]) for i in range(3))
    inside = py <= 56 and abs(px - 32) <= (py - 6) * 28 / 50
    return -d if inside else d


def cover(d):
    return max(0.0, min(1.0, 0.5 - d))


def icon(shape, glyph, fill, ink):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        a = cover(shape(px, py))
        g = cover(glyph(px, py)) if a > 0 else 0.0
        c = [fill[i] * (1 - g) + ink[i] * g for i in range(3)]
        return bytes([int(round(v)) for v in c] + [int(round(a * 255))])
    return pixel


def disc(px, py):
    return math.hypot(px - 32, py - 32) - 28


def lock(open_):
    def shape(px, py):
        body = max(abs(px - 32) - 20, abs(py - 42) - 16)
        cx = 32 if not open_ else 44
        shackle = abs(math.hypot(px - cx, py - 24) - 12) - 4 if py < 26 else \
            min(abs(px - (cx - 12)) - 4 if not open_ else 99, abs(px - (cx + 12)) - 4) if py < 32 else 99
        return min(body, shackle)
    return shape


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "Info.png"), N, N,
              icon(disc, lambda x, y: min(seg(x, y, 32, 28, 32, 46) - 4, math.hypot(x - 32, y - 18) - 4.5), INFO, LIGHT))
    write_png(os.path.join(OUT, "Warning.png"), N, N,
              icon(triangle, lambda x, y: min(seg(x, y, 32, 24, 32, 40) - 3.5, math.hypot(x - 32, y - 48) - 3.5), WARN, DARK))
    write_png(os.path.join(OUT, "Error.png"), N, N,
              icon(disc, lambda x, y: min(seg(x, y, 21, 21, 43, 43), seg(x, y, 43, 21, 21, 43)) - 4, ERROR, LIGHT))
    keyhole = lambda x, y: min(math.hypot(x - 32, y - 40) - 4, seg(x, y, 32, 40, 32, 50) - 2)
    write_png(os.path.join(OUT, "Locked.png"), N, N, icon(lock(False), keyhole, WARN, DARK))
    write_png(os.path.join(OUT, "Unlocked.png"), N, N, icon(lock(True), keyhole, LIGHT, DARK))


if __name__ == "__main__":
    main()
