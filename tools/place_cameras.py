#!/usr/bin/env python3
"""Puts the camera rig into every track scene: the race camera carries a pivot with the camera
itself below it (so a rig that takes the pivot over, the drone, and the drift roll, which turns
the camera inside the pivot, move the view), and the photo-mode screen beside the HUD.

Run from anywhere; rewrites content/scenes/track_*.json in place and changes nothing on a second
run. Standard library only."""
import glob
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CAMERA_TYPES = ("Camera", "AudioListener", "Camera_Angle_Script")


def camera_rig(old):
    comps = old.get("components", [])
    cam = [c for c in comps if c.get("type") in CAMERA_TYPES]
    rig = [c for c in comps if c.get("type") not in CAMERA_TYPES]
    for c in rig:
        if c.get("type") == "VehicleCamera":
            c["pivot"] = {"ref": "Main Camera/Pivot"}
    if not any(c.get("type") == "Camera_Angle_Script" for c in cam):
        cam.append({"type": "Camera_Angle_Script"})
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
    if not any(o.get("name") == "PhotoMode" for o in objs):
        at = next((i + 1 for i, o in enumerate(objs) if o.get("name") == "HUD"), len(objs))
        objs.insert(at, {"name": "PhotoMode", "template": "Camera/PhotoMode"})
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
