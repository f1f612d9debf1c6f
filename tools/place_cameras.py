#!/usr/bin/env python3
"""Lays the race camera out in every track scene, and places each track's trackside cameras.

The race camera carries a pivot with the camera itself below it, so a rig that takes the pivot
over (the replay's drone, a trackside camera) carries the view, and the drift roll can turn the
camera inside the pivot. Only engine types are named in the scenes: the camera layer adds its own
components (drift roll, photo mode, the trackside cameras) when a race starts, so the scenes load
for the lower folders' tests too.

Trackside cameras stand behind the barrier on the outside of each corner, at head height over a
car's roof; the straights between get drone points, so a replay films them from the air. Each
track's points are the template "Camera/Trackside/<track>", listed by id in
"Camera/CameraSettingList".

Run from anywhere; rewrites content/scenes/track_*.json in place, writes
content/resources/Camera/Trackside/*.json and CameraSettingList.json, and changes nothing on a
second run. Standard library only."""
import glob
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
# What renders and hears goes with the camera; its effects are read from the camera's object.
CAMERA_TYPES = ("Camera", "AudioListener", "VignetteAndChromaticAberration", "CameraMotionBlur", "Visuals")


def camera_rig(old):
    comps = old.get("components", [])
    cam = [c for c in comps if c.get("type") in CAMERA_TYPES]
    rig = [c for c in comps if c.get("type") not in CAMERA_TYPES]
    for c in rig:
        if c.get("type") == "VehicleCamera":
            c["pivot"] = {"ref": "Main Camera/Pivot"}
    children = [c for c in old.get("children", []) if c.get("name") != "Pivot"]
    pivot = next((c for c in old.get("children", []) if c.get("name") == "Pivot"), None)
    if pivot is None:
        pivot = {"name": "Pivot", "children": [{"name": "Camera", "tag": "MainCamera", "components": cam}]}
    out = {k: v for k, v in old.items() if k not in ("components", "children")}
    out["components"] = rig
    out["children"] = [pivot] + children
    return out


def place(scene):
    objs = scene["objects"]
    for i, o in enumerate(objs):
        if o.get("name") == "Main Camera":
            objs[i] = camera_rig(o)
    return scene


# --- trackside cameras ----------------------------------------------------------------------------

SPACING = 70.0      # m of road between two points
RADIUS = 50.0       # m: a point films the car while it is this close (RaceCamera.Distance)
HEIGHT = 4.5        # m above the road
BEHIND_WALL = 2.5   # m beyond the barrier
CORNER_DEG = 15.0   # heading change over LOOK m either side that makes a corner
LOOK = 25.0         # m


def resample(points, step):
    """The closed centre line as (x, y, z, half width) every `step` metres."""
    pts = [(p["x"], p["y"], p["z"], p["width"] / 2) for p in points]
    if math.dist((pts[0][0], pts[0][2]), (pts[-1][0], pts[-1][2])) > 1e-3:
        pts.append(pts[0])
    out, carry = [], 0.0
    for a, b in zip(pts, pts[1:]):
        seg = math.dist((a[0], a[2]), (b[0], b[2]))
        t = carry
        while t < seg:
            k = t / seg
            out.append(tuple(a[i] + (b[i] - a[i]) * k for i in range(4)))
            t += step
        carry = t - seg
    return out


def heading(line, i, step):
    n = len(line)
    a, b = line[(i - 1) % n], line[(i + 1) % n]
    return math.atan2(b[0] - a[0], b[2] - a[2])


def turn_at(line, i, step):
    """Signed heading change (radians, positive to the right) across LOOK m either side."""
    n = len(line)
    k = max(1, int(round(LOOK / step)))
    d = heading(line, (i + k) % n, step) - heading(line, (i - k) % n, step)
    return (d + math.pi) % (2 * math.pi) - math.pi


def clear_of_road(p, line, margin):
    return all(math.dist((p[0], p[2]), (q[0], q[2])) >= q[3] + margin for q in line)


def trackside_points(track):
    step = 2.0
    line = resample(track["points"], step)
    n = len(line)
    every = max(1, int(round(SPACING / step)))
    wall = track.get("wallOffset", 2.0)
    out = []
    for i in range(0, n - every // 2, every):
        x, y, z, half = line[i]
        h = heading(line, i, step)
        turn = turn_at(line, i, step)
        corner = abs(math.degrees(turn)) >= CORNER_DEG
        # Right of the heading is (cos h, -sin h); the outside of a right-hand bend is the left.
        side = -1.0 if turn > 0 else 1.0
        off = half + min(wall + BEHIND_WALL, max(track.get("shoulder", 4.0), 1.0))
        spot = None
        for s in (side, -side):
            p = (x + math.cos(h) * off * s, y + HEIGHT, z - math.sin(h) * off * s)
            if clear_of_road(p, line, wall + 1.0):
                spot = p
                break
        if spot is None:
            continue
        out.append({"name": "Cam_%02d" % len(out),
                    "transform": {"position": [round(v, 2) for v in spot]},
                    "components": [{"type": "RaceCamera", "Type": "Ordinal" if corner else "Drone",
                                    "Distance": RADIUS}]})
    return out


def trackside_templates():
    res = os.path.join(ROOT, "content", "resources", "Camera")
    entries = []
    for path in sorted(glob.glob(os.path.join(ROOT, "content", "tracks", "track_*.json")),
                       key=lambda p: int(os.path.basename(p)[6:-5])):
        with open(path) as f:
            track = json.load(f)
        name = track["name"]
        points = trackside_points(track)
        write(os.path.join(res, "Trackside", name + ".json"), {"name": "Trackside", "children": points})
        entries.append({"Id": name, "CamPrefab": {"res": "Camera/Trackside/" + name}})
    write(os.path.join(res, "CameraSettingList.json"),
          {"name": "CameraSettingList", "components": [{"type": "CameraSettingList", "Cameras": entries}]})


def write(path, data):
    text = json.dumps(data, indent=1, ensure_ascii=False) + "\n"
    if os.path.exists(path):
        with open(path) as f:
            if f.read() == text:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main():
    for path in sorted(glob.glob(os.path.join(ROOT, "content", "scenes", "track_*.json"))):
        with open(path) as f:
            scene = json.load(f)
        write(path, place(scene))
    trackside_templates()


if __name__ == "__main__":
    main()
