#!/usr/bin/env python3
"""Lays the race camera out in every track scene: the race camera carries a pivot with the camera
itself below it, so a rig that takes the pivot over (the replay's drone) carries the view, and
the drift roll can turn the camera inside the pivot. Only engine types are named here: the
camera layer adds its own components (drift roll, photo mode) when a race starts, so the scenes
load for the lower folders' tests too.

Run from anywhere; rewrites content/scenes/track_*.json in place and changes nothing on a second
run. Standard library only."""
import glob
import json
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


def main():
    for path in sorted(glob.glob(os.path.join(ROOT, "content", "scenes", "track_*.json"))):
        with open(path) as f:
            scene = json.load(f)
        text = json.dumps(place(scene), indent=1, ensure_ascii=False) + "\n"
        with open(path) as f:
            if f.read() == text:
                continue
        with open(path, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
