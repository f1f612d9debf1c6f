#!/usr/bin/env python3
"""Draws the race HUD's pictures and lays the HUD out.

A rectangle with an anchor preset ("top-left", "top", "bottom-right"...) is placed by that
corner or edge: its pos is where the matching point of the rectangle goes.

Outputs (under content/resources/):
  Race/Pics/RevDial.png   the rev gauge: a dark glass disc, a 240-degree scale with a tick
                          every 500 rpm to 8000, the red zone from 7000
  Race/Pics/Needle.png    the gauge's needle (drawn only on the outer part, clear of the digits)
  Race/Pics/Panel.png     a dark glass panel with rounded corners and a light 1 px border
                          (drawn sliced: the corners keep their size)
  Race/Pics/Lamp.png      a round start lamp (tinted red or green)
  Race/HUD.json           positions, sizes and captions of the HUD (rewritten in place: the
                          bindings and behaviour in the file are kept)

Python 3 standard library only. Run from anywhere: python3 tools/make_hud.py
"""

import json
import math
import os

import png_writer

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "resources"))

ACCENT = "#F2C230"
DANGER = "#E5484D"
LABEL = "#AEB6C0"
GLASS = "#101418CC"

# The dial's scale: angle (degrees, counter-clockwise from straight up) at 0 rpm and at the top.
DIAL_MIN_DEG, DIAL_MAX_DEG, DIAL_RPM = 120.0, -120.0, 8000.0


def write_png(rel, width, height, pixel):
    """`rel` below the repository; pixel(x, y) may give any numbers, clamped to 0..255."""
    png_writer.write_png(os.path.join(ROOT, rel), width, height,
                         lambda x, y: bytes(max(0, min(255, int(v))) for v in pixel(x, y)))


def rgb(h):
    h = h.lstrip("#")
    return [int(h[i:i + 2], 16) for i in (0, 2, 4)]


def smooth(edge0, edge1, x):
    t = max(0.0, min(1.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def dial():
    n = 256
    c = n / 2.0
    glass = rgb("#101418")
    red = rgb(DANGER)
    accent = rgb(ACCENT)

    def rpm_angle(rpm):
        return math.radians(DIAL_MIN_DEG + (DIAL_MAX_DEG - DIAL_MIN_DEG) * rpm / DIAL_RPM)

    def px(x, y):
        dx, dy = x + 0.5 - c, c - (y + 0.5)
        r = math.hypot(dx, dy) / c
        if r > 1.0:
            return (0, 0, 0, 0)
        edge = smooth(1.0, 0.985, r)
        col = list(glass)
        a = 205 * edge
        # A light rim.
        if r > 0.955:
            col = [200, 208, 216]
            a = 120 * edge
        ang = math.atan2(-dx, dy)  # counter-clockwise from up
        lo, hi = math.radians(DIAL_MAX_DEG), math.radians(DIAL_MIN_DEG)
        if lo <= ang <= hi:
            rpm = (math.degrees(ang) - DIAL_MIN_DEG) / (DIAL_MAX_DEG - DIAL_MIN_DEG) * DIAL_RPM
            # The band of the scale and the red zone.
            if 0.84 < r < 0.9:
                col, a = (red, 235) if rpm >= 7000 else ([70, 78, 88], 230)
            step = 500.0
            k = round(rpm / step)
            near = abs(rpm - k * step) / DIAL_RPM * math.radians(240) * r * c  # pixels off the tick
            major = k % 2 == 0
            if near < (1.6 if major else 1.0) and (0.72 if major else 0.8) < r < 0.9:
                col, a = ((red if k * step >= 7000 else [235, 238, 242]), 255)
        # A thin accent arc inside the scale.
        if lo <= ang <= hi and 0.66 < r < 0.675:
            col, a = accent, 150
        return (col[0], col[1], col[2], a)

    write_png("Race/Pics/RevDial.png", n, n, px)


def needle():
    w, h = 16, 128

    def px(x, y):
        t = 1 - (y + 0.5) / h  # 0 at the pivot (bottom), 1 at the tip
        half = 0.5 + 4.5 * (1 - t)
        d = abs(x + 0.5 - w / 2)
        if t < 0.5 or d > half:
            return (0, 0, 0, 0)
        a = 255 * smooth(half, half - 1.0, d) * smooth(0.5, 0.56, t)
        return (255, 70, 55, a)

    write_png("Race/Pics/Needle.png", w, h, px)


def panel():
    n, radius = 32, 9.0

    def px(x, y):
        # Distance outside the rounded rectangle (negative inside).
        qx = max(abs(x + 0.5 - n / 2) - (n / 2 - radius), 0)
        qy = max(abs(y + 0.5 - n / 2) - (n / 2 - radius), 0)
        d = math.hypot(qx, qy) - radius
        if d > 0.5:
            return (0, 0, 0, 0)
        inside = smooth(0.5, -0.5, d)
        border = smooth(-2.0, -1.0, d)
        # White: the image's colour tints it; the border stays lighter than the fill.
        k = 0.78 + 0.22 * border + 0.06 * (1 - y / n)
        return (255 * min(k, 1), 255 * min(k, 1), 255 * min(k, 1), 255 * inside)

    write_png("Race/Pics/Panel.png", n, n, px)


def lamp():
    n = 64

    def px(x, y):
        r = math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) / (n / 2)
        if r > 1:
            return (0, 0, 0, 0)
        k = 1.0 - 0.35 * r * r
        if r > 0.86:
            k = 0.3
        return (255 * k, 255 * k, 255 * k, 255 * smooth(1.0, 0.94, r))

    write_png("Race/Pics/Lamp.png", n, n, px)


# --- layout ----------------------------------------------------------------------------------

def find(node, name):
    for c in node.get("children", []):
        if c["name"] == name:
            return c
    return None


def child(node, name, index=None):
    """The child called name, made when missing (appended, or put at index)."""
    c = find(node, name)
    if c is None:
        c = {"name": name}
        node.setdefault("children", [])
        if index is None:
            node["children"].append(c)
        else:
            node["children"].insert(index, c)
    return c


def comp(node, kind):
    for c in node.setdefault("components", []):
        if c["type"] == kind:
            return c
    c = {"type": kind}
    node["components"].append(c)
    return c


def rect(node, pos, size, anchor=None, pivot=None):
    r = {"pos": pos, "size": size}
    if anchor:
        r["anchor"] = anchor
    if pivot:
        r["pivot"] = pivot
    node["rect"] = r


def text(node, value=None, size=None, align=None, bold=None, colour=None):
    t = comp(node, "Text")
    if value is not None:
        t["text"] = value
    if size is not None:
        t["fontSize"] = size
    if align is not None:
        t["alignment"] = align
    if bold is not None:
        t["bold"] = bold
    if colour is not None:
        t["color"] = colour
    return t


def caption(parent, name, key, pos, size, align="MiddleLeft"):
    """A small capitalised label from the text tables."""
    # Just after the backdrop, so the backdrop does not cover it.
    after = [i for i, k in enumerate(parent.get("children", [])) if k["name"] == "Back"]
    c = child(parent, name, after[0] + 1 if after else 0)
    rect(c, pos, size)
    text(c, key, 20, align, True, LABEL)
    comp(c, "LocalTxt")["ToUpper"] = True
    return c


def backdrop(parent, name="Back", colour=GLASS):
    b = child(parent, name, 0)
    rect(b, [0, 0], parent["rect"]["size"])
    img = comp(b, "Image")
    img.update({"sprite": "Race/Pics/Panel", "imageType": "Sliced", "color": colour, "raycastTarget": False})
    return b


def button(node, pos, label_key, size=(128, 56), key=None):
    """A HUD button; `key` is the keyboard key that presses it, shown under the caption."""
    rect(node, pos, list(size), anchor="top-right")
    img = comp(node, "Image")
    img.update({"sprite": "Race/Pics/Panel", "imageType": "Sliced", "color": GLASS})
    lab = child(node, "Label")
    rect(lab, [0, 10] if key else [0, 0], [size[0], 32] if key else list(size))
    text(lab, label_key, 22, "MiddleCenter", True, "#E8ECF0")
    if label_key not in ("II",):
        comp(lab, "LocalTxt")["ToUpper"] = True
    if key:
        cap = child(node, "Key")
        rect(cap, [0, -16], [size[0] - 16, 16])
        text(cap, key, 14, "MiddleCenter", True, ACCENT)


def layout(hud):
    top = find(hud, "Top")
    rect(top, [0, 0], [0, 100], anchor="top-stretch")
    # The keys are the ones the input layer binds to these buttons (Escape, R, P) and the car's
    # own view key (C).
    for name, x, key, kb in (("BtnMainMenu", -24, "HUD.Menu", None), ("BtnCamera", -164, "HUD.Camera", "C"),
                             ("BtnRestart", -304, "HUD.Restart", "R"), ("BtnPause", -444, "II", "ESC")):
        button(find(top, name), [x, -24], key, key=kb)
    shoot = find(hud, "ShootCamBtn")
    button(shoot, [-24, -92], "HUD.Photo", key="P")

    # Score, credits, target and laps: a column of labelled panels top left.
    sp = find(hud, "ScorePanel")
    rect(sp, [30, -30], [380, 140], anchor="top-left")
    backdrop(sp)
    caption(sp, "Caption", "HUD.Score", [0, 50], [340, 26])
    rect(find(sp, "OveralScore"), [0, 6], [340, 52])
    text(find(sp, "OveralScore"), None, 46, "MiddleLeft", True)
    rect(find(sp, "Credits"), [0, -44], [340, 34])
    text(find(sp, "Credits"), None, 28, "MiddleLeft", True, ACCENT)

    tp = find(hud, "TargetPanel")
    rect(tp, [30, -182], [380, 92], anchor="top-left")
    backdrop(tp)
    cap = find(tp, "Caption")
    rect(cap, [0, 22], [340, 28])
    text(cap, "HUD.Target", 20, "MiddleLeft", True, LABEL)
    comp(cap, "LocalTxt")["ToUpper"] = True
    rect(find(tp, "ScoreToBeat"), [0, -14], [340, 44])
    text(find(tp, "ScoreToBeat"), None, 34, "MiddleLeft", True)

    lp = find(hud, "LapPanel")
    rect(lp, [30, -286], [380, 80], anchor="top-left")
    backdrop(lp)
    caption(lp, "Caption", "HUD.Lap", [0, 22], [340, 24])
    rect(find(lp, "Laps"), [0, -12], [340, 36])
    text(find(lp, "Laps"), None, 32, "MiddleLeft", True)

    # Timer top centre; the drift counter, combo bar and multiplier under it.
    tm = find(hud, "TimePanel")
    rect(tm, [0, -24], [260, 76], anchor="top")
    backdrop(tm)
    rect(find(tm, "TimeLeft"), [0, 0], [240, 64])
    text(find(tm, "TimeLeft"), None, 44, "MiddleCenter", True)

    dp = find(hud, "DriftPanel")
    rect(dp, [0, -108], [560, 150], anchor="top")
    rect(find(dp, "DriftText"), [0, 58], [520, 40])
    text(find(dp, "DriftText"), None, 28, "MiddleCenter", True, ACCENT)
    rect(find(dp, "Score"), [0, -6], [380, 80])
    text(find(dp, "Score"), None, 84, "MiddleCenter", True)
    rect(find(dp, "HitPenalty"), [290, -6], [160, 60])

    track = child(hud, "ComboTrack", hud["children"].index(find(hud, "ComboBar")))
    rect(track, [0, -266], [424, 18], anchor="top")
    comp(track, "Image").update({"color": "#101418B0", "raycastTarget": False})
    rect(find(hud, "ComboBar"), [0, -268], [420, 14], anchor="top")
    comp(find(hud, "ComboBar"), "Image").update({"color": ACCENT})
    rect(find(hud, "Multiplier"), [280, -252], [120, 44], anchor="top")
    text(find(hud, "Multiplier"), None, 36, "MiddleCenter", True, ACCENT)

    # The rev gauge bottom right: speed in the middle, its unit under it.
    gp = find(hud, "SpeedPanel")
    rect(gp, [-30, 30], [380, 380], anchor="bottom-right")
    dial_node = find(gp, "Dial")
    rect(dial_node, [0, 0], [380, 380])
    comp(dial_node, "Image").update({"sprite": "Race/Pics/RevDial", "color": "#FFFFFF", "raycastTarget": False})
    glow = find(gp, "Glow")
    rect(glow, [0, 0], [380, 380])
    comp(glow, "Image").update({"sprite": "Race/Pics/RevDial", "color": "#F2C23018", "raycastTarget": False})
    nd = find(gp, "Needle")
    rect(nd, [0, 0], [18, 176], pivot=[0.5, 0])
    comp(nd, "Image").update({"sprite": "Race/Pics/Needle", "color": "#FFFFFF", "raycastTarget": False})
    rect(find(gp, "Speed"), [0, -4], [164, 80])
    text(find(gp, "Speed"), None, 80, "MiddleCenter", True)
    rect(find(gp, "SpeedUnit"), [0, -66], [130, 30])
    text(find(gp, "SpeedUnit"), None, 24, "MiddleCenter", True, LABEL)
    # Thousands of rpm round the scale, and what they count.
    for k in range(0, 9):
        a = math.radians(DIAL_MIN_DEG + (DIAL_MAX_DEG - DIAL_MIN_DEG) * k * 1000 / DIAL_RPM)
        n = child(gp, "Rpm_%d" % k)
        r = 122
        rect(n, [round(-math.sin(a) * r, 1), round(math.cos(a) * r, 1)], [40, 30])
        text(n, str(k), 22, "MiddleCenter", True, DANGER if k >= 7 else "#E8ECF0")
    un = child(gp, "RpmCaption")
    rect(un, [0, 58], [140, 24])
    text(un, "HUD.Rpm", 16, "MiddleCenter", True, LABEL)
    comp(un, "LocalTxt")

    # The gear, in a small panel beside the gauge.
    gear = child(hud, "GearPanel", hud["children"].index(gp) + 1)
    rect(gear, [-424, 30], [120, 130], anchor="bottom-right")
    backdrop(gear)
    caption(gear, "Caption", "HUD.Gear", [0, 44], [104, 26], "MiddleCenter")
    value = child(gear, "Gear")
    rect(value, [0, -14], [104, 74])
    text(value, "", 60, "MiddleCenter", True, ACCENT)
    comp(value, "GearReadout")

    # Start lights: small, at the top (the gantry over the road carries them too).
    ct = find(hud, "Counter")
    rect(ct, [0, -112], [250, 76], anchor="top")
    back = find(ct, "Back")
    rect(back, [0, 0], [250, 76])
    comp(back, "Image").update({"sprite": "Race/Pics/Panel", "imageType": "Sliced", "color": GLASS})
    for i, name in enumerate(("Light1", "Light2", "Light3")):
        lt = find(ct, name)
        rect(lt, [(i - 1) * 76, 0], [58, 58])
        # Dark until the count lights them: the race's dressing colours them with the gantry.
        comp(lt, "Image").update({"sprite": "Race/Pics/Lamp", "color": "#2A1412"})


# Screens whose panels take the same dark glass with rounded corners (their buttons get the
# renderer's button style already). The briefing and results are in the garage's square glass.
PANEL_SCREENS = ["Race/PausePanel.json", "Events/RestrictionPanel.json"]


def style_panels(node):
    comps = node.get("components", [])
    types = [c.get("type") for c in comps]
    size = node.get("rect", {}).get("size", [0, 0])
    for c in comps:
        if c.get("type") != "Image" or c.get("sprite") or "Button" in types or c.get("imageType") == "Filled":
            continue
        if len(size) == 2 and size[0] >= 150 and size[1] >= 100 and node.get("children"):
            c["sprite"] = "Race/Pics/Panel"
            c["imageType"] = "Sliced"
    for ch in node.get("children", []):
        style_panels(ch)


def main():
    for rel in PANEL_SCREENS:
        path = os.path.join(ROOT, rel)
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        style_panels(doc)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f, indent=1, ensure_ascii=False)
            f.write("\n")
    dial()
    needle()
    panel()
    lamp()
    path = os.path.join(ROOT, "Race", "HUD.json")
    with open(path, encoding="utf-8") as f:
        hud = json.load(f)
    layout(hud)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(hud, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("HUD laid out; pictures in Race/Pics")


if __name__ == "__main__":
    main()
