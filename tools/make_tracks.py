#!/usr/bin/env python3
"""Writes content/tracks/track_1.json ... track_11.json.

Each layout is drawn like a turtle walk of straights and arcs, closed
exactly by stretching two of its straights, then sampled into the control
points of a closed centre line (the game turns those into a smooth road).
Checks that the road never comes near itself and that no corner is tighter
than the road, its barriers and a margin allow.

Run from anywhere: python3 tools/make_tracks.py
Python 3 standard library only.
"""

import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "tracks")


def walk(segments, heading_deg=0.0):
    """segments: ("S", length) or ("T", radius, degrees) with + turning right
    (towards +X when heading +Z). Returns a list of (x, z, heading, kind, radius,
    sign) samples every metre or so, starting at the origin."""
    x, z, h = 0.0, 0.0, math.radians(heading_deg)
    out = [(x, z, h, "S", 0.0, 0)]
    for seg in segments:
        if seg[0] == "S":
            n = max(1, int(round(seg[1])))
            step = seg[1] / n
            for _ in range(n):
                x += math.sin(h) * step
                z += math.cos(h) * step
                out.append((x, z, h, "S", 0.0, 0))
        else:
            _, r, deg = seg
            sign = 1 if deg > 0 else -1
            total = math.radians(abs(deg))
            n = max(2, int(math.ceil(total * r)))
            dh = total / n
            for _ in range(n):
                # exact chord of the arc step
                mid = h + sign * dh / 2
                chord = 2 * r * math.sin(dh / 2)
                x += math.sin(mid) * chord
                z += math.cos(mid) * chord
                h += sign * dh
                out.append((x, z, h, "T", r, sign))
    return out


def close(segments, i, j):
    """Adjust the lengths of straights i and j so the walk ends where it began."""
    def end(segs):
        p = walk(segs)
        return p[-1][0], p[-1][1]

    segs = [list(s) for s in segments]
    for _ in range(4):
        ex, ez = end(segs)
        hi = heading_at(segs, i)
        hj = heading_at(segs, j)
        a, b = math.sin(hi), math.sin(hj)
        c, d = math.cos(hi), math.cos(hj)
        det = a * d - b * c
        if abs(det) < 1e-6:
            raise SystemExit("straights %d and %d are parallel: cannot close" % (i, j))
        di = (-ex * d + ez * b) / det
        dj = (-ez * a + ex * c) / det
        segs[i][1] += di
        segs[j][1] += dj
        if segs[i][1] <= 1 or segs[j][1] <= 1:
            raise SystemExit("closing needs a negative straight: %s" % segs)
    return [tuple(s) for s in segs]


def start_mid_straight(segs):
    """Moves the start line to the middle of the first straight, so the car
    is spawned on a straight behind it."""
    assert segs[0][0] == "S"
    half = segs[0][1] / 2
    return [("S", half)] + list(segs[1:]) + [("S", half)]


def heading_at(segs, k):
    h = 0.0
    for s in segs[:k]:
        if s[0] == "T":
            h += math.radians(s[2])
    return h


def check_turn(segments):
    total = sum(s[2] for s in segments if s[0] == "T")
    if abs(abs(total) - 360) > 1e-6:
        raise SystemExit("turns add up to %g degrees, not 360" % total)


def smoothed_camber(samples, camber, window_m):
    """Bank per walk sample, averaged over +-window_m so the road twists
    gently from one corner's bank into the next (a sudden twist launches a
    fast car)."""
    raw = [camber(s[3], s[5]) for s in samples[:-1]]
    n = len(raw)
    w = max(0, int(window_m))
    out = []
    run = sum(raw[(i % n)] for i in range(-w, w + 1))
    for i in range(n):
        out.append(run / (2 * w + 1))
        run += raw[(i + w + 1) % n] - raw[(i - w) % n]
    out.append(out[0])
    return out


def control_points(samples, width, height, camber, surface, spacing_s=24.0, spacing_t=7.0, camber_window=20.0):
    """Picks control points along the walk: sparse on straights, dense in corners."""
    pts = []
    total = len(samples) - 1  # the last sample repeats the first
    acc = 1e9
    dist = [0.0]
    for k in range(1, len(samples)):
        dx = samples[k][0] - samples[k - 1][0]
        dz = samples[k][1] - samples[k - 1][1]
        dist.append(dist[-1] + math.hypot(dx, dz))
    length = dist[-1]
    bank = smoothed_camber(samples, camber, camber_window)
    for k in range(total):
        x, z, h, kind, r, sign = samples[k]
        step = spacing_t if kind == "T" else spacing_s
        if k > 0:
            acc += dist[k] - dist[k - 1]
        if acc >= step or k == 0:
            u = dist[k] / length
            pts.append({
                "x": round(x, 3),
                "y": round(height(u, k), 3),
                "z": round(z, 3),
                "width": round(width(u, k), 3),
                "camber": round(bank[k], 2),
                "surface": surface(u),
            })
            acc = 0.0
    # Drop a last point that crowds the first.
    while len(pts) > 4 and math.hypot(pts[-1]["x"] - pts[0]["x"], pts[-1]["z"] - pts[0]["z"]) < spacing_t * 0.5:
        pts.pop()
    return pts, length


def check_clearance(name, samples, half_width, wall, min_gap=4.0):
    """Parts of the road far apart along it must be far apart in space too."""
    pts = [(s[0], s[1]) for s in samples[:-1]]
    n = len(pts)
    need = 2 * (half_width + wall) + min_gap
    step = 3
    for i in range(0, n, step):
        for j in range(i + step, n, step):
            along = min(j - i, n - (j - i))
            if along < need * 2.0:
                continue
            d = math.hypot(pts[i][0] - pts[j][0], pts[i][1] - pts[j][1])
            if d < need:
                raise SystemExit("%s: road passes itself %.1f m apart near samples %d and %d" % (name, d, i, j))
    for s in samples:
        if s[3] == "T" and s[4] < half_width + wall + 1.5:
            raise SystemExit("%s: corner radius %.1f too tight for the road and its barriers" % (name, s[4]))


def cone_gate(samples, at_m, offset, lengths):
    """Two cones either side of the centre line at distance at_m."""
    k = min(int(at_m), len(samples) - 2)
    x, z, h = samples[k][0], samples[k][1], samples[k][2]
    rx, rz = math.cos(h), -math.sin(h)  # right of heading (sin h, cos h)
    return [[round(x - rx * offset, 2), 0.0, round(z - rz * offset, 2)],
            [round(x + rx * offset, 2), 0.0, round(z + rz * offset, 2)]]


# ---------------------------------------------------------------- layouts

def drift_lot():
    segs = [("S", 60), ("T", 28, 180), ("S", 60), ("T", 20, 90), ("S", 16), ("T", 20, 90)]
    check_turn(segs)
    segs = start_mid_straight(segs)
    samples = walk(segs)
    w = 24.0
    pts, length = control_points(samples, lambda u, k: w, lambda u, k: 0.0,
                                 lambda kind, sign: 0.0, lambda u: "asphalt", spacing_s=15.0)
    cones = []
    for at in (20, 45, 170, 195):
        cones += cone_gate(samples, at, w / 2 - 0.6, length)
    # Clipping points on the inside of the long corner.
    for frac in (0.25, 0.5, 0.75):
        ang = math.pi * frac
        cones.append([round(28 - math.cos(ang) * (28 - w / 2 + 0.8), 2), 0.0,
                      round(60 + math.sin(ang) * (28 - w / 2 + 0.8), 2)])
    return dict(title="Quayside Lot", layout="drift_lot", points=pts, cones=cones, wallOffset=6.0,
                wallHeight=1.0, ground="concrete", surface="asphalt", shoulder=10.0,
                setting="lot", barrier="tyres", runoff="concrete", hills=0.0), samples, w / 2, 6.0


def mountain_pass():
    segs = [("S", 90), ("T", 14, -180), ("S", 90), ("T", 14, 180), ("S", 90), ("T", 14, -180),
            ("S", 90), ("T", 42, -180)]
    check_turn(segs)
    segs = start_mid_straight(segs)
    samples = walk(segs)
    w = 8.5

    def height(u, k):
        return 14.0 * (1 - math.cos(2 * math.pi * u)) / 2

    def camber(kind, sign):
        return -4.0 * sign if kind == "T" else 0.0

    pts, length = control_points(samples, lambda u, k: w, height, camber, lambda u: "asphalt", spacing_s=18.0,
                                 spacing_t=5.0, camber_window=8.0)
    return dict(title="Cedar Ridge Pass", layout="mountain_pass", points=pts, cones=[], wallOffset=1.5,
                wallHeight=0.9, ground="grass", surface="asphalt", shoulder=6.0,
                setting="mountain", barrier="guardrail", runoff="gravel", hills=45.0), samples, w / 2, 1.5


def flowing_circuit():
    segs = [("S", 160), ("T", 45, 90), ("S", 60), ("T", 35, -60), ("T", 60, 120), ("S", 90), ("T", 40, 75),
            ("T", 30, -45), ("S", 70), ("T", 55, 100), ("S", 50), ("T", 38, 80)]
    check_turn(segs)
    segs = close(segs, 10, 0)
    segs = start_mid_straight(segs)
    samples = walk(segs)
    w = 12.0

    def camber(kind, sign):
        return -3.0 * sign if kind == "T" else 0.0

    def height(u, k):
        return 3.0 * math.sin(2 * math.pi * u) + 1.5 * math.sin(4 * math.pi * u + 1.0)

    pts, length = control_points(samples, lambda u, k: w, height, camber, lambda u: "asphalt")
    cones = []
    for at in (100, 400):
        cones += cone_gate(samples, at, w / 2 - 0.5, length)
    return dict(title="Larchmont Circuit", layout="flowing_circuit", points=pts, cones=cones, wallOffset=4.0,
                wallHeight=1.0, ground="grass", surface="asphalt", shoulder=10.0,
                setting="circuit", barrier="tyres", runoff="grass", hills=8.0), samples, w / 2, 4.0


def industrial_loop():
    segs = [("S", 150), ("T", 18, 90), ("S", 60), ("T", 18, 90), ("S", 40), ("T", 16, -90), ("S", 40),
            ("T", 16, 90), ("S", 70), ("T", 20, 90), ("S", 60), ("T", 16, 90)]
    check_turn(segs)
    segs = close(segs, 10, 0)
    segs = start_mid_straight(segs)
    samples = walk(segs)
    w = 10.0
    pts, length = control_points(samples, lambda u, k: w, lambda u, k: 0.0, lambda kind, sign: 0.0,
                                 lambda u: "concrete")
    cones = []
    for at in (60, 120):
        cones += cone_gate(samples, at, w / 2 - 0.5, length)
    return dict(title="Foundry Loop", layout="industrial_loop", points=pts, cones=cones, wallOffset=1.5,
                wallHeight=1.2, ground="concrete", surface="concrete", shoulder=4.0,
                setting="industrial", barrier="concrete", runoff="concrete", hills=2.0), samples, w / 2, 1.5


def harbour_front():
    segs = [("S", 300), ("T", 30, 90), ("S", 25), ("T", 30, 90), ("S", 80), ("T", 25, -40), ("T", 25, 40),
            ("S", 80), ("T", 35, -30), ("T", 35, 30), ("S", 60), ("T", 22, 90), ("S", 30), ("T", 22, 90)]
    check_turn(segs)
    segs = close(segs, 12, 0)
    segs = start_mid_straight(segs)
    samples = walk(segs)
    w = 11.0

    def surface(u):
        # A cobbled stretch along the old quay.
        return "cobbles" if 0.62 < u < 0.72 else "asphalt"

    pts, length = control_points(samples, lambda u, k: w, lambda u, k: 0.0, lambda kind, sign: 0.0, surface)
    cones = []
    for at in (150, 250):
        cones += cone_gate(samples, at, w / 2 - 0.5, length)
    return dict(title="Harbour Front", layout="harbour_front", points=pts, cones=cones, wallOffset=2.0,
                wallHeight=1.1, ground="concrete", surface="asphalt", shoulder=6.0,
                setting="harbour", barrier="concrete", runoff="concrete", hills=0.0), samples, w / 2, 2.0


def long_sweepers():
    segs = [("S", 200), ("T", 120, 70), ("T", 90, -40), ("T", 150, 110), ("S", 150), ("T", 100, 90),
            ("S", 80), ("T", 130, 60), ("T", 110, -30), ("T", 140, 100)]
    check_turn(segs)
    segs = close(segs, 4, 6)
    segs = start_mid_straight(segs)
    samples = walk(segs)
    w = 14.0

    def height(u, k):
        return 5.0 * math.sin(2 * math.pi * u + 0.5)

    def camber(kind, sign):
        return -2.0 * sign if kind == "T" else 0.0

    pts, length = control_points(samples, lambda u, k: w, height, camber, lambda u: "asphalt", spacing_s=30.0,
                                 spacing_t=14.0, camber_window=45.0)
    return dict(title="Whitewater Sweepers", layout="long_sweepers", points=pts, cones=[], wallOffset=6.0,
                wallHeight=1.0, ground="grass", surface="asphalt", shoulder=12.0,
                setting="riverside", barrier="guardrail", runoff="grass", hills=18.0), samples, w / 2, 6.0


def reversed_track(t):
    r = dict(t)
    pts = [dict(p) for p in reversed(t["points"])]
    # Keep the start where it was: the old first point stays first.
    pts = pts[-1:] + pts[:-1]
    for p in pts:
        p["camber"] = -p["camber"]
    r["points"] = pts
    r["reversed"] = True
    return r


def with_surface(t, surface):
    r = dict(t)
    r["points"] = [dict(p, surface=surface) for p in t["points"]]
    r["surface"] = surface
    return r


def main():
    base = {}
    for fn in (drift_lot, mountain_pass, flowing_circuit, industrial_loop, harbour_front, long_sweepers):
        t, samples, half_width, wall = fn()
        check_clearance(t["layout"], samples, half_width, wall)
        base[t["layout"]] = t

    slots = [
        ("track_1", base["drift_lot"], "day", None),
        ("track_2", base["mountain_pass"], "day", None),
        ("track_3", base["flowing_circuit"], "day", None),
        ("track_4", base["industrial_loop"], "dusk", None),
        ("track_5", base["harbour_front"], "night", None),
        ("track_6", base["long_sweepers"], "day", None),
        ("track_7", reversed_track(base["drift_lot"]), "night", "Quayside Lot (reverse, night)"),
        ("track_8", reversed_track(base["mountain_pass"]), "dusk", "Cedar Ridge Descent"),
        ("track_9", with_surface(base["flowing_circuit"], "wet_asphalt"), "dusk", "Larchmont Circuit (wet)"),
        ("track_10", reversed_track(base["industrial_loop"]), "night", "Foundry Loop (reverse)"),
        ("track_11", with_surface(base["long_sweepers"], "dirt"), "day", "Whitewater Sweepers (dirt)"),
    ]
    os.makedirs(OUT, exist_ok=True)
    for name, t, tod, title in slots:
        doc = {
            "name": name,
            "title": title or t["title"],
            "layout": t["layout"],
            "timeOfDay": tod,
            "lights": tod == "night",
            "surface": t["surface"],
            "ground": t["ground"],
            "wallOffset": t["wallOffset"],
            "wallHeight": t["wallHeight"],
            "shoulder": t["shoulder"],
            "spawnBack": 10.0,
            "reversed": t.get("reversed", False),
            # What stands around the road (read by the scenery builder only).
            "setting": t["setting"],
            "barrier": t["barrier"],
            "runoff": "gravel" if t["surface"] == "dirt" else t["runoff"],
            "hills": t["hills"],
            "wet": t["surface"] == "wet_asphalt",
            "points": t["points"],
            "cones": t["cones"],
        }
        path = os.path.join(OUT, name + ".json")
        with open(path, "w") as f:
            json.dump(doc, f, indent=1, allow_nan=False)
            f.write("\n")
        print("%s: %s, %d points" % (path, doc["title"], len(doc["points"])))


if __name__ == "__main__":
    sys.exit(main())
