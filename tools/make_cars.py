#!/usr/bin/env python3
"""Writes the car catalogue and the garage showroom content.

Outputs (all under content/resources/):
  Torvane_Cars/Car_ID_<n>.json           one template per car (body, wheels mounts, controller)
  Torvane_Cars/Meshes/Car_<n>_*.mesh     each body's lofted shell (paint, glass, trim) and the
                                         parts set into it (car_bodies.py, car_parts.py)
  Torvane_Cars/Pics/Car_<n>.png          catalogue pictures
  Torvane_Cars/Sounds/Select_<n>.wav     the sound played when a car is selected
  Torvane_Cars/Liveries/*.png, Dirt.png  livery and dirt overlay pictures
  materials/Torvane_Cars/*.json          each car's livery and dirt overlay materials (shared by
                                         the overlay renderer and the car's Vehicle_Info)
  Wheels/Wheel_<n>.json, Wheels/Pics/*   the wheel catalogue's models and shop pictures
  Wheels/Meshes/Tyre.mesh, Rim_<n>.mesh  one tyre for every set, each set's dished rim
  Garage/Showroom.json                   the showroom (car_showroom.py): game manager (catalogues, credits),
                                         spawn point, sound objects, credit labels, floor, lights
  Garage/Sounds/*.wav                    interface and credit-count sounds

Python 3 standard library only. Run from anywhere: python3 tools/make_cars.py
The output is committed; rerun after changing the tables below.
"""

import json
import math
import os
import random
import struct

import car_bodies
import car_parts
import car_showroom
import png_writer
from car_parts import CALIPER

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "resources")
ROOT = os.path.normpath(ROOT)

# --- small writers ---------------------------------------------------------------------------


def write_json(rel, obj):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


def write_png(rel, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) bytes, y = 0 the top row; `rel` below the repository."""
    png_writer.write_png(os.path.join(ROOT, rel), width, height, pixel)


RATE = 11025  # Hz: interface sounds need no more


def write_wav(rel, samples):
    """samples: floats -1..1, mono 16-bit."""
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(data))
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(header + data)


def r3(v):
    return [round(x, 4) for x in v]


def hex_rgb(h):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255.0, 4) for i in (0, 2, 4)]


# --- the paint catalogue ---------------------------------------------------------------------
# (name, colour, kind). Kinds set the surface: solid is glossy paint under a clear coat (the
# renderer's sharp highlight over a broad one, and the sky in it), metallic adds flake,
# matte has no shine, chrome mirrors its surroundings.

SOLID = [
    ("Snow_White", "#F2F2EE"), ("Jet_Black", "#111214"), ("Race_Red", "#C8141E"), ("Signal_Yellow", "#F2C511"),
    ("Grand_Prix_Blue", "#1B4FA0"), ("Lime_Green", "#7CC242"), ("Sunset_Orange", "#F06A1D"), ("Sky_Blue", "#6BB6E8"),
    ("Cream", "#EDE3C4"), ("Forest_Green", "#1F5C36"), ("Burgundy", "#6E1A2A"), ("Hot_Pink", "#E0418F"),
    ("Purple_Haze", "#6A3D9A"), ("Taxi_Yellow", "#F5B700"), ("Teal", "#1B8A8A"), ("Battleship_Grey", "#6C7378"),
    ("Sand", "#C9B28A"), ("Mint", "#9FE0C6"), ("Navy", "#16244A"), ("Tangerine", "#FF8C2E"),
]
METALLIC = [
    ("Silver_Metallic", "#B8BCC2"), ("Gunmetal", "#4B5157"), ("Midnight_Blue_Metallic", "#1D2B57"),
    ("Candy_Red", "#A80F1C"), ("Emerald_Metallic", "#176B4A"), ("Champagne", "#C9B48F"),
    ("Bronze_Metallic", "#8C5A2B"), ("Electric_Blue", "#1E6FD9"), ("Plum_Metallic", "#5B2A55"),
    ("Titanium", "#8A8D8F"), ("Copper", "#B4643C"), ("Graphite_Metallic", "#2E3136"),
    ("Ice_Blue_Metallic", "#9CC3DD"), ("Lava_Orange_Metallic", "#D4531A"), ("Golden_Yellow", "#D9A521"),
    ("Deep_Purple_Metallic", "#3E1F6B"), ("Olive_Metallic", "#5E6332"), ("Rose_Gold", "#C48C7F"),
]
MATTE = [
    ("Matte_Black", "#1A1A1A"), ("Matte_White", "#E6E6E2"), ("Matte_Army_Green", "#4A5439"),
    ("Matte_Grey", "#5D6166"), ("Matte_Red", "#9E2222"), ("Matte_Blue", "#2B4C7E"),
    ("Matte_Sand", "#B7A27C"), ("Matte_Orange", "#D0652A"), ("Matte_Purple", "#4F3763"),
    ("Matte_Teal", "#2F6F6B"), ("Matte_Yellow", "#C9A227"), ("Matte_Brown", "#5A4130"),
]
CHROME = [
    ("Chrome", "#DCE1E6"), ("Gold_Chrome", "#E8C25A"), ("Blue_Chrome", "#5C8FD6"), ("Red_Chrome", "#D44848"),
    ("Black_Chrome", "#3A3D42"), ("Rose_Chrome", "#E0A0A8"), ("Green_Chrome", "#5FBF7F"), ("Purple_Chrome", "#9A70D0"),
]
SPECIAL = [  # pearl and flip paints: gloss with a faint glow of another colour
    ("Pearl_White", "#F4F1EA", "#3040A0"), ("Pearl_Black", "#15161A", "#402060"),
    ("Flip_Green_Purple", "#2E6B4E", "#6030A0"), ("Flip_Teal_Gold", "#207A80", "#A08020"),
]

SURFACE = {
    "Solid": {"_Glossiness": 0.86, "_Metallic": 0.05},
    "Metallic": {"_Glossiness": 0.9, "_Metallic": 0.55},
    "Matte": {"_Glossiness": 0.06, "_Metallic": 0.0},
    "Chrome": {"_Glossiness": 0.97, "_Metallic": 1.0},
    "Special": {"_Glossiness": 0.92, "_Metallic": 0.35},
}


def paints():
    out = []
    for kind, table in (("Solid", SOLID), ("Metallic", METALLIC), ("Matte", MATTE), ("Chrome", CHROME)):
        for name, colour in table:
            out.append({"name": "Paint_%02d_%s" % (len(out), name), "kind": kind, "color": hex_rgb(colour)})
    for name, colour, glow in SPECIAL:
        out.append({"name": "Paint_%02d_%s" % (len(out), name), "kind": "Special", "color": hex_rgb(colour),
                    "glow": [round(c * 0.08, 4) for c in hex_rgb(glow)]})
    return out


PAINTS = paints()


def paint_index(name):
    for i, p in enumerate(PAINTS):
        if p["name"].endswith("_" + name):
            return i
    raise KeyError(name)


def paint_material(p):
    m = {"name": p["name"], "color": p["color"] + [1.0], "floats": dict(SURFACE[p["kind"]])}
    if "glow" in p:
        m["colors"] = {"_EmissionColor": p["glow"] + [1.0]}
    return m


# --- the wheel catalogue ---------------------------------------------------------------------
# Each set: spoke count (0 = a steel disc with holes), rim colour, rim diameter as a share of
# the tyre, dish depth, price and whether it is a prize (hidden until won). Prices rise with
# style: steel, plain alloys, multi-spoke, deep dish, forged, then the prize sets.

WHEEL_RADIUS = 0.33  # m: the models are built for this tyre; car mounts scale them to their own

WHEELS = [
    # name,               spokes, rim colour, rim, dish, price, hidden
    ("Steel",                 0, "#30343A", 0.62, 0.00, 0, False),
    ("Steel_Chrome_Cap",      0, "#C8CDD2", 0.62, 0.00, 500, False),
    ("Five_Spoke_Silver",     5, "#B9BEC4", 0.70, 0.02, 1200, False),
    ("Five_Spoke_Black",      5, "#1E2023", 0.70, 0.02, 1500, False),
    ("Six_Spoke_Gunmetal",    6, "#50565C", 0.72, 0.02, 2500, False),
    ("Seven_Spoke_White",     7, "#E8E8E4", 0.72, 0.03, 3200, False),
    ("Eight_Spoke_Bronze",    8, "#8C6A3A", 0.74, 0.03, 4500, False),
    ("Ten_Spoke_Silver",     10, "#C4C8CC", 0.74, 0.03, 5500, False),
    ("Twelve_Spoke_Gold",    12, "#C9A43A", 0.76, 0.04, 7000, False),
    ("Mesh_Silver",          16, "#BFC3C8", 0.76, 0.04, 8500, False),
    ("Mesh_Gold",            16, "#D4AF37", 0.76, 0.05, 10000, False),
    ("Deep_Dish_Chrome",      6, "#E2E6EA", 0.78, 0.09, 12500, False),
    ("Deep_Dish_Black_Lip",   8, "#25272A", 0.78, 0.10, 14000, False),
    ("Twin_Five_Graphite",   10, "#34383D", 0.80, 0.05, 16500, False),
    ("Forged_Six_Titanium",   6, "#8E9296", 0.82, 0.05, 19000, False),
    ("Forged_Ten_Red",       10, "#A3202A", 0.82, 0.06, 22000, False),
    ("Turbofan_White",       20, "#EDEDED", 0.80, 0.04, 25000, False),
    ("Race_Y_Spoke_Blue",     5, "#2456A6", 0.84, 0.06, 28000, False),
    ("Race_Y_Spoke_Orange",   5, "#E0661F", 0.84, 0.06, 30000, False),
    ("Monoblock_Carbon",      7, "#1A1B1D", 0.85, 0.07, 34000, False),
    # prizes: won in races, never sold (their price is what the shop would ask once shown)
    ("Champion_Gold_Mesh",   18, "#E6C200", 0.84, 0.08, 40000, True),
    ("Night_Runner_Neon",     6, "#20E0C0", 0.84, 0.07, 42000, True),
    ("Legend_Chrome_Dish",   12, "#F0F3F6", 0.86, 0.11, 45000, True),
    ("Storm_Spiral",         14, "#7A3FD0", 0.85, 0.07, 48000, True),
]


def mesh_part(name, mesh, material):
    return {"name": name, "components": [{"type": "MeshFilter", "mesh": mesh},
                                         {"type": "MeshRenderer", "materials": [material]}]}


def prim(name, primitive, size, position, material, rotation=None, children=None, extra=None, segments=20):
    o = {"name": name, "transform": {"position": r3(position)},
         "components": [{"type": "MeshFilter", "primitive": primitive, "size": r3(size)},
                        {"type": "MeshRenderer", "materials": [material]}]}
    if primitive in ("Cylinder", "Cone", "Sphere"):
        o["components"][0]["segments"] = segments
    if rotation is not None:
        o["transform"]["rotation"] = r3(rotation)
    if children:
        o["children"] = children
    if extra:
        o.update(extra)
    return o


def wheel_template(i, spec):
    name, spokes, rim_hex, rim, dish, price, hidden = spec
    d = WHEEL_RADIUS * 2
    width = 0.22
    rim_col = hex_rgb(rim_hex) + [1.0]
    metal = {"_Glossiness": 0.85, "_Metallic": 0.8}
    tyre_mat = {"name": "Tyre", "color": [0.07, 0.07, 0.075, 1.0], "floats": {"_Glossiness": 0.15}}
    rim_mat = {"name": "Rim_%s" % name, "color": rim_col, "floats": metal}
    hub_mat = {"name": "Hub", "color": [0.55, 0.57, 0.6, 1.0], "floats": metal}
    # Axle along the car's x: the cylinders' +Y turned onto +X.
    side = [0, 0, 90]
    R, rr = WHEEL_RADIUS, WHEEL_RADIUS * rim
    lip = (width + 0.03 - dish * 0.2) / 2  # the rim's lip stands just proud of the sidewall
    sunk = lip - dish * 0.6                # a deep dish sets the spokes further in
    # The rim: a lip, then the face dished in to the spokes' plane, both sides alike.
    rim_profile = [(-sunk, 0.045), (-sunk, rr * 0.84), (-lip, rr * 0.9), (-lip, rr), (lip, rr), (lip, rr * 0.9),
                   (sunk, rr * 0.84), (sunk, 0.045)]
    write_mesh("Wheels/Meshes/Rim_%d.mesh" % i, *car_bodies.revolve_x(rim_profile, 16))
    parts = [
        {"name": "Tyre", "components": [{"type": "MeshFilter", "mesh": "Wheels/Meshes/Tyre"},
                                        {"type": "MeshRenderer", "materials": [tyre_mat]}]},
        {"name": "Rim", "components": [{"type": "MeshFilter", "mesh": "Wheels/Meshes/Rim_%d" % i},
                                       {"type": "MeshRenderer", "materials": [rim_mat]}]},
        prim("Hub", "Cylinder", [0.1, 2 * sunk + 0.03, 0.1], [0, 0, 0], hub_mat, side, segments=12),
    ]
    face = sunk + 0.002  # the dished face of the rim, both sides alike
    if spokes == 0:
        for k in range(4):  # steel wheel: a disc with four round vents
            a = k * math.pi / 2 + math.pi / 4
            r = d * rim * 0.28
            parts.append(prim("Vent_%d" % k, "Cylinder", [0.07, 0.012, 0.07],
                              [face, math.sin(a) * r, math.cos(a) * r], tyre_mat, side, segments=10))
            parts.append(prim("Vent_In_%d" % k, "Cylinder", [0.07, 0.012, 0.07],
                              [-face, math.sin(a) * r, math.cos(a) * r], tyre_mat, side, segments=10))
    else:
        length = d * rim * 0.46
        thick = max(0.018, 0.07 - spokes * 0.0028)
        for side_sign, tag in ((1, "Out"), (-1, "In")):
            for k in range(spokes):
                a = 360.0 * k / spokes
                rad = math.radians(a)
                mid = length / 2 + 0.03
                parts.append(prim("Spoke_%s_%d" % (tag, k), "Box", [0.02, thick, length],
                                  [side_sign * (face + 0.008), math.sin(rad) * mid, math.cos(rad) * mid],
                                  rim_mat, [-a, 0, 0]))
    return {"name": "Wheel_%d" % i, "children": parts}


def wheel_pic(i, spec):
    name, spokes, rim_hex, rim, dish, price, hidden = spec
    rim_rgb = [int(c * 255) for c in hex_rgb(rim_hex)]
    size = 96
    c = size / 2.0

    def px(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        r = math.hypot(dx, dy) / c
        if r > 0.98:
            return (0, 0, 0, 0)
        if r > rim:
            return (24, 24, 26, 255)  # tyre
        if r < 0.12:
            return (150, 152, 156, 255)  # hub
        if spokes == 0:
            ang = math.atan2(dy, dx)
            vent = any(math.hypot(dx - math.cos(a) * c * rim * 0.5, dy - math.sin(a) * c * rim * 0.5) < c * 0.1
                       for a in (math.pi / 4, 3 * math.pi / 4, 5 * math.pi / 4, 7 * math.pi / 4))
            return (20, 20, 22, 255) if vent else tuple(rim_rgb) + (255,)
        ang = math.atan2(dy, dx) % (2 * math.pi / spokes)
        spoke = min(ang, 2 * math.pi / spokes - ang) * r < max(0.04, 0.22 / spokes)
        if spoke or r > rim - 0.06:
            return tuple(rim_rgb) + (255,)
        return (35, 36, 40, 255)

    write_png("Wheels/Pics/Wheel_%d.png" % i, size, size, px)


# --- the cars ----------------------------------------------------------------------------------
# Body: L length, W width, hb lower-body height, gc ground clearance, cabin (length, height,
# z offset, width share, roof slope), nose and tail hoods, spoiler style, hood scoop, wheel
# radius and wheelbase. Physics: mass, torque, rpm band, grip balance, layout, steering lock and
# whatever else gives the class its feel. Prices in credits; multipliers scale drift points.

CARS = [
    dict(id=0, title="Kaze Tsubame GT", origin="Japan", asp="NA", layout="FR", era=2, price=0, mult=1.0,
         owned=1, engine="Any", turbo="NA", paint="Snow_White", wheel=0,
         info="A light 1980s coupe with a revvy four: the car every drifter starts in.",
         body=dict(kind="coupe", L=4.2, W=1.66, hb=0.46, gc=0.16, cabin=(1.9, 0.46, -0.15, 0.9, 0.25), spoiler="lip", scoop=False,
                   r=0.30, wb=2.40, popup=True),
         phys=dict(mass=960, maxEngineTorque=150, peakTorqueRPM=6200, maxEngineRPM=7800, grip=1.0, rearGrip=0.98,
                   maxSteerAngleDeg=48, differentialLock=0.7, dragCoefficient=0.36, inertiaScale=0.9)),
    dict(id=1, title="Kaze Raiden R", origin="Japan", asp="Turbo", layout="FR", era=3, price=18000, mult=1.15,
         owned=0, engine="Any", turbo="Turbo", paint="Grand_Prix_Blue", wheel=4,
         info="Turbocharged 1990s rear-drive coupe: boost arrives late and all at once.",
         body=dict(kind="coupe", L=4.45, W=1.72, hb=0.48, gc=0.14, cabin=(1.85, 0.44, -0.2, 0.88, 0.35), spoiler="wing", scoop=True,
                   r=0.32, wb=2.52, popup=False),
         phys=dict(mass=1240, maxEngineTorque=360, peakTorqueRPM=5000, maxEngineRPM=7600, grip=1.08, rearGrip=1.0,
                   maxSteerAngleDeg=50, differentialLock=0.8, dragCoefficient=0.38, inertiaScale=0.95)),
    dict(id=2, title="Hoshino Tenkai 4", origin="Japan", asp="Twin_Turbo", layout="_4WD", era=3, price=45000,
         mult=1.3, owned=0, engine="V6", turbo="Twin_Turbo", paint="Gunmetal", wheel=7,
         info="Twin-turbo six with four driven wheels: it pulls out of any slide.",
         body=dict(kind="coupe", L=4.6, W=1.80, hb=0.52, gc=0.14, cabin=(2.0, 0.46, -0.1, 0.88, 0.3), spoiler="wing", scoop=False,
                   r=0.33, wb=2.62, popup=False),
         phys=dict(mass=1520, maxEngineTorque=520, peakTorqueRPM=4400, maxEngineRPM=7400, grip=1.15, rearGrip=1.02,
                   maxSteerAngleDeg=44, frontTorqueShare=0.35, differentialLock=0.6, dragCoefficient=0.40)),
    dict(id=3, title="Adler Kreis 320", origin="Germany", asp="NA", layout="FR", era=2, price=22000, mult=1.1,
         owned=0, engine="Any", turbo="NA", paint="Silver_Metallic", wheel=2,
         info="Balanced German saloon of the eighties; an honest chassis that rewards smooth hands.",
         body=dict(kind="saloon", L=4.35, W=1.70, hb=0.52, gc=0.15, cabin=(2.1, 0.48, -0.05, 0.9, 0.12), spoiler="none", scoop=False,
                   r=0.31, wb=2.57, popup=False, boxy=True),
         phys=dict(mass=1200, maxEngineTorque=240, peakTorqueRPM=4800, maxEngineRPM=7200, grip=1.05, rearGrip=1.01,
                   maxSteerAngleDeg=46, differentialLock=0.6, dragCoefficient=0.42)),
    dict(id=4, title="Ostwerk 930 Sturm", origin="Germany", asp="Turbo", layout="RR", era=2, price=65000, mult=1.35,
         owned=0, engine="Any", turbo="Turbo", paint="Race_Red", wheel=9,
         info="Engine behind the rear axle and a big single turbo: mind the pendulum.",
         body=dict(kind="rr", L=4.3, W=1.78, hb=0.48, gc=0.13, cabin=(1.8, 0.44, 0.15, 0.86, 0.55), spoiler="whale", scoop=False,
                   r=0.32, wb=2.27, popup=False),
         phys=dict(mass=1335, maxEngineTorque=430, peakTorqueRPM=4200, maxEngineRPM=6900, grip=1.12, rearGrip=1.08,
                   frontGrip=0.95, centerOfMass=[0, 0.46, -0.45], maxSteerAngleDeg=42, dragCoefficient=0.41,
                   inertiaScale=1.1)),
    dict(id=5, title="Adler Kreis M5 Xdrive", origin="Germany", asp="Twin_Turbo", layout="_4WD", era=4,
         price=120000, mult=1.5, owned=0, engine="V8", turbo="Twin_Turbo", paint="Midnight_Blue_Metallic", wheel=13,
         info="A heavy super-saloon with a twin-turbo V8 and a rear-biased four-wheel drive.",
         body=dict(kind="saloon", L=4.95, W=1.90, hb=0.56, gc=0.13, cabin=(2.3, 0.48, -0.1, 0.9, 0.22), spoiler="lip", scoop=False,
                   r=0.35, wb=2.96, popup=False),
         phys=dict(mass=1870, maxEngineTorque=750, peakTorqueRPM=3800, maxEngineRPM=7200, grip=1.2, rearGrip=1.0,
                   frontTorqueShare=0.28, maxSteerAngleDeg=42, differentialLock=0.7, dragCoefficient=0.44,
                   ESP=False, TCS=False)),
    dict(id=6, title="Marlow Sprite Six", origin="Britain", asp="NA", layout="FR", era=0, price=15000, mult=1.2,
         owned=0, engine="Any", turbo="NA", paint="Forest_Green", wheel=9,
         info="A 1960s roadster: skinny tyres, little power and all the drama you can handle.",
         body=dict(kind="roadster", L=3.9, W=1.55, hb=0.50, gc=0.14, cabin=(1.1, 0.34, -0.35, 0.86, 0.2), spoiler="none", scoop=False,
                   r=0.30, wb=2.25, popup=False, roadster=True),
         phys=dict(mass=880, maxEngineTorque=170, peakTorqueRPM=4200, maxEngineRPM=6200, grip=0.92, rearGrip=0.96,
                   slideGrip=0.9, maxSteerAngleDeg=44, dragCoefficient=0.45, inertiaScale=0.85)),
    dict(id=7, title="Halden Vanquish SC", origin="Britain", asp="Supercharged", layout="FR", era=5, price=150000,
         mult=1.6, owned=0, engine="V12", turbo="NA", paint="Champagne", wheel=14,
         info="A modern grand tourer with a supercharged V12: instant torque at any revs.",
         body=dict(kind="gt", L=4.75, W=1.95, hb=0.50, gc=0.12, cabin=(1.9, 0.44, -0.3, 0.84, 0.5), spoiler="lip", scoop=True,
                   r=0.35, wb=2.80, popup=False),
         phys=dict(mass=1680, maxEngineTorque=680, peakTorqueRPM=3500, maxEngineRPM=7000, grip=1.18, rearGrip=1.03,
                   torqueAtIdle=0.75, maxSteerAngleDeg=46, differentialLock=0.75, dragCoefficient=0.38)),
    dict(id=8, title="Vantari Lupo 308", origin="Italy", asp="NA", layout="MR", era=1, price=90000, mult=1.45,
         owned=0, engine="V8", turbo="NA", paint="Signal_Yellow", wheel=11,
         info="Mid-engined seventies wedge with a screaming flat-plane V8.",
         body=dict(kind="mid", L=4.25, W=1.80, hb=0.42, gc=0.12, cabin=(1.5, 0.40, -0.1, 0.8, 0.6), spoiler="none", scoop=False,
                   r=0.32, wb=2.34, popup=True, wedge=True),
         phys=dict(mass=1290, maxEngineTorque=300, peakTorqueRPM=5600, maxEngineRPM=8200, grip=1.12, rearGrip=1.06,
                   centerOfMass=[0, 0.44, -0.2], maxSteerAngleDeg=40, dragCoefficient=0.34, inertiaScale=0.8)),
    dict(id=9, title="Vantari Tempesta GT", origin="Italy", asp="Twin_Turbo", layout="MR", era=5, price=250000,
         mult=2.0, owned=0, engine="V8", turbo="Twin_Turbo", paint="Lava_Orange_Metallic", wheel=15,
         info="The flagship: carbon tub, twin-turbo V8 behind your shoulders, no mercy.",
         body=dict(kind="mid", L=4.6, W=2.0, hb=0.40, gc=0.10, cabin=(1.6, 0.40, -0.05, 0.78, 0.7), spoiler="bigwing", scoop=True,
                   r=0.34, wb=2.65, popup=False, wedge=True),
         phys=dict(mass=1420, maxEngineTorque=800, peakTorqueRPM=5500, maxEngineRPM=8500, grip=1.3, rearGrip=1.05,
                   centerOfMass=[0, 0.42, -0.25], maxSteerAngleDeg=42, downforceCoefficient=0.35,
                   dragCoefficient=0.36, inertiaScale=0.85)),
    dict(id=10, title="Brannock Stallion 427", origin="USA", asp="Supercharged", layout="FR", era=1, price=35000,
         mult=1.25, owned=0, engine="V8", turbo="NA", paint="Candy_Red", wheel=12,
         info="Seventies muscle with a blower on top: smoke is guaranteed, cornering is optional.",
         body=dict(kind="muscle", L=4.85, W=1.86, hb=0.56, gc=0.15, cabin=(1.9, 0.44, -0.35, 0.88, 0.45), spoiler="ducktail",
                   scoop=True, r=0.34, wb=2.74, popup=False, boxy=True),
         phys=dict(mass=1560, maxEngineTorque=620, peakTorqueRPM=3600, maxEngineRPM=6200, grip=0.98, rearGrip=0.94,
                   torqueAtIdle=0.8, maxSteerAngleDeg=44, differentialLock=0.85, dragCoefficient=0.48,
                   gearRatios=[2.8, 1.9, 1.4, 1.0])),
    dict(id=11, title="Coltrane Dart Special", origin="USA", asp="NA", layout="FR", era=0, price=12000, mult=1.15,
         owned=0, engine="V8", turbo="NA", paint="Sky_Blue", wheel=1,
         info="A sixties small-block coupe: soft springs, lazy steering, endless torque.",
         body=dict(kind="muscle", L=4.7, W=1.80, hb=0.58, gc=0.17, cabin=(2.0, 0.46, -0.2, 0.9, 0.3), spoiler="none", scoop=False,
                   r=0.33, wb=2.70, popup=False, boxy=True),
         phys=dict(mass=1450, maxEngineTorque=420, peakTorqueRPM=3400, maxEngineRPM=5800, grip=0.94, rearGrip=0.97,
                   springStiffness=32000, maxSteerAngleDeg=40, dragCoefficient=0.5, gearRatios=[2.5, 1.6, 1.0])),
    dict(id=12, title="Sakura Hotshot Type-F", origin="Japan", asp="Turbo", layout="FF", era=4, price=9000,
         mult=1.05, owned=0, engine="Any", turbo="Turbo", paint="Race_Red", wheel=5,
         info="Front-drive turbo hatch: handbrake in, lift off, and the tail comes round.",
         body=dict(kind="hatch", L=4.0, W=1.72, hb=0.60, gc=0.14, cabin=(2.0, 0.52, -0.35, 0.92, 0.1), spoiler="roof", scoop=False,
                   r=0.31, wb=2.50, popup=False, hatch=True),
         phys=dict(mass=1180, maxEngineTorque=300, peakTorqueRPM=4000, maxEngineRPM=7000, grip=1.1, frontGrip=1.05,
                   rearGrip=0.9, handbrakeSlide=0.4, maxSteerAngleDeg=40, dragCoefficient=0.4)),
    # prize cars: only won, never bought
    dict(id=13, title="Brannock Viper Apex", origin="USA", asp="Twin_Turbo", layout="FR", era=5, price=0, mult=1.8,
         owned=3, engine="V8", turbo="Twin_Turbo", paint="Matte_Black", wheel=21,
         info="Prize car. A twin-turbo track special with wide arches and a wing to match.",
         body=dict(kind="gt", L=4.55, W=1.98, hb=0.46, gc=0.11, cabin=(1.7, 0.42, -0.25, 0.8, 0.55), spoiler="bigwing",
                   scoop=True, r=0.35, wb=2.60, popup=False),
         phys=dict(mass=1380, maxEngineTorque=780, peakTorqueRPM=4600, maxEngineRPM=7800, grip=1.22, rearGrip=1.0,
                   maxSteerAngleDeg=55, differentialLock=0.9, downforceCoefficient=0.28, dragCoefficient=0.4)),
    dict(id=14, title="Hoshino Tenkai 4 Rally Edition", origin="Japan", asp="Turbo", layout="_4WD", era=4, price=0,
         mult=1.7, owned=3, engine="Any", turbo="Turbo", paint="Pearl_White", wheel=20, notcustom=True,
         info="Prize car in its works livery; its paint and wheels are not for changing.",
         body=dict(kind="coupe", L=4.4, W=1.80, hb=0.56, gc=0.17, cabin=(2.05, 0.48, -0.1, 0.9, 0.25), spoiler="wing", scoop=True,
                   r=0.33, wb=2.56, popup=False),
         phys=dict(mass=1340, maxEngineTorque=480, peakTorqueRPM=4200, maxEngineRPM=7400, grip=1.14, rearGrip=1.0,
                   frontTorqueShare=0.42, maxSteerAngleDeg=48, differentialLock=0.7, springStiffness=38000,
                   suspensionTravel=0.34)),
]

def body_mat(car):
    p = PAINTS[paint_index(car["paint"])]
    return {"name": "Car_%d_Body" % car["id"], "color": p["color"] + [1.0], "floats": dict(SURFACE[p["kind"]])}


def write_mesh(rel, positions, indices, uvs):
    flat = [round(c, 4) for p in positions for c in p]
    doc = {"positions": flat, "uvs": [round(c, 4) for uv in uvs for c in uv], "indices": indices}
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")


def controller_params(car):
    b, p = car["body"], dict(car["phys"])
    L, W, hb, gc = b["L"], b["W"], b["hb"], b["gc"]
    ch = b["cabin"][1]
    half_h = (hb + ch * 0.6) / 2
    params = {
        "driveLayout": car["layout"],
        "chassisHalfExtents": r3([W / 2 - 0.02, half_h, L / 2 - 0.05]),
        "chassisCenter": r3([0, gc + half_h, 0]),
        # The body's underside is rounded and its lips are low and soft: what collides starts
        # at the wheel centres, so kerbs, dips and a wheel off the road edge are no hits, while
        # walls, barriers and cones (0.7 m) still are.
        "chassisColliderLift": round(max(b["r"] - gc, 0.1), 3),
        "frontAxleZ": round(b["wb"] / 2, 3),
        "rearAxleZ": round(-b["wb"] / 2, 3),
        "trackWidth": round(W - 0.22, 3),
        "wheelRadius": b["r"],
        "suspensionMountHeight": round(b["r"] + 0.22, 3),
    }
    if "centerOfMass" not in p:
        p["centerOfMass"] = [0, round(gc + hb * 0.65, 3), 0.05]
    params.update(p)
    # The rev band decides where the box shifts.
    params.setdefault("shiftUpRPM", round(params["maxEngineRPM"] * 0.94))
    params.setdefault("shiftDownRPM", round(params["maxEngineRPM"] * 0.45))
    params.setdefault("launchRPM", round(min(params["peakTorqueRPM"] * 0.8, params["maxEngineRPM"] * 0.55)))
    return params


def car_template(car):
    cid, b = car["id"], car["body"]
    W, r, wb = b["W"], b["r"], b["wb"]
    tw = W - 0.22
    scale = round(r / WHEEL_RADIUS, 4)
    mounts = []
    for n, sx, sz in (("FL", -1, 1), ("FR", 1, 1), ("RL", -1, -1), ("RR", 1, -1)):
        mounts.append({"name": "Wheel_%s" % n, "transform": {"position": r3([sx * tw / 2, r, sz * wb / 2]),
                                                              "scale": [scale, scale, scale]}})
    calipers = []
    for n, sx, front in (("FL", -1, True), ("FR", 1, True), ("RL", -1, False), ("RR", 1, False)):
        calipers.append({"name": "Caliper_%s" % n, "transform": {"position": r3([sx * tw / 2, r, (1 if front else -1) * wb / 2])},
                         "components": [{"type": "Caplier" if front else "Caplier_Rear", "Car": {"ref": "Car_ID_%d" % cid},
                                         "Wheel": {"ref": "Wheels/Wheel_%s" % n, "component": "Transform"}}],
                         "children": [prim("Caliper", "Box", [0.06, 0.16, 0.2], [-sx * 0.07, r * 0.35, -0.05], CALIPER)]})
    cm = {
        "type": "CarManager", "Car_ID": cid, "Default_Owned_State": car["owned"],
        "Default_Paint_ID": paint_index(car["paint"]), "Default_Wheel_ID": car["wheel"],
        "NotCustomize": bool(car.get("notcustom", False)), "Score_Multiplier": car["mult"],
        "Car_Price": car["price"], "Steam_Car_Price": car["price"], "Google_Car_Price": car["price"],
        "Car_Origin": car["origin"], "Engine_Type": car["engine"], "Turbo_Type": car["turbo"],
        "Car_Info": car["info"], "aspiration": car["asp"], "car_era": car["era"], "car_type": car["layout"],
        "CarPic": "Torvane_Cars/Pics/Car_%d" % cid,
        "Car_Body_Material": body_mat(car),
        "Car_Body_Main_Texture": None,
        "Select_Car_Sound": "Torvane_Cars/Sounds/Select_%d" % cid,
        "Wheel_Position_FL": {"ref": "Wheels/Wheel_FL"}, "Wheel_Position_FR": {"ref": "Wheels/Wheel_FR"},
        "Wheel_Position_RL": {"ref": "Wheels/Wheel_RL"}, "Wheel_Position_RR": {"ref": "Wheels/Wheel_RR"},
        "FrontLight": {"ref": "Body/Front_Lights"}, "StopLight": {"ref": "Body/Stop_Lights"},
        "NameObj": {"ref": "Body/Name_Plate"},
    }
    info = {
        "type": "Vehicle_Info", "Car_ID": cid,
        "Car_Color": "Torvane_Cars/Car_%d_Livery" % cid, "Car_Dirt": "Torvane_Cars/Car_%d_Dirt" % cid,
        "Liveries": ["Torvane_Cars/Liveries/%s" % n for n in LIVERY_NAMES],
        "Body_Tuneable": {"ref": "Body/Body_Kits"},
    }
    vc = {"type": "VehicleController", "params": controller_params(car)}
    for field, n in zip(CONTROLLER_WHEEL_FIELDS, ("FL", "FR", "RL", "RR")):
        vc[field] = {"ref": "Wheels/Wheel_%s" % n, "component": "Transform"}
    flames = {"type": "Car_Flames", "Car_Flame_RPM_Point": round(car["phys"]["maxEngineRPM"] * 0.85)}
    return {"name": "Car_ID_%d" % cid, "tag": "Player", "layer": 8,
            "components": [vc, cm, info, flames],
            "children": [{"name": "Body", "children": car_parts.build_body(car, body_mat(car), write_mesh, WHEEL_RADIUS)[0]},
                         {"name": "Wheels", "children": mounts + calipers}]}


# The controller's references to the four visual wheel transforms, in FL, FR, RL, RR order.
CONTROLLER_WHEEL_FIELDS = ["wheelFL", "wheelFR", "wheelRL", "wheelRR"]

LIVERY_NAMES = ["Livery_None", "Livery_Stripes", "Livery_Checker", "Livery_Flame", "Livery_Number"]


def livery_pics():
    size = 64

    def none(x, y):
        return (0, 0, 0, 0)

    def stripes(x, y):
        return (250, 250, 250, 230) if 24 <= x < 30 or 34 <= x < 40 else (0, 0, 0, 0)

    def checker(x, y):
        if y < 40:
            return (0, 0, 0, 0)
        return (20, 20, 20, 235) if ((x // 8) + (y // 8)) % 2 else (245, 245, 245, 235)

    def flame(x, y):
        edge = 30 + 10 * math.sin(y * 0.45) + 6 * math.sin(y * 1.3)
        if x > edge:
            return (0, 0, 0, 0)
        t = x / max(edge, 1)
        return (255, int(200 - 150 * t), int(40 * (1 - t)), 235)

    def number(x, y):
        dx, dy = x - 32, y - 32
        if dx * dx + dy * dy > 22 * 22:
            return (0, 0, 0, 0)
        seven = (14 <= y < 20 and 22 <= x < 42) or (20 <= y < 50 and abs((x - 40) + (y - 20) * 0.45) < 3.2)
        return (20, 20, 20, 240) if seven else (250, 250, 250, 235)

    for name, fn in zip(LIVERY_NAMES, (none, stripes, checker, flame, number)):
        write_png("Torvane_Cars/Liveries/%s.png" % name, size, size, fn)
    rng = random.Random(7)
    noise = [[rng.random() for _ in range(32)] for _ in range(32)]
    write_png("Torvane_Cars/Dirt.png", 32, 32,
              lambda x, y: (int(110 + 40 * noise[y][x]), int(90 + 30 * noise[y][x]), int(60 + 20 * noise[y][x]),
                            int(120 + 135 * noise[y][x])))


def overlay_materials(car):
    cid = car["id"]
    write_json("materials/Torvane_Cars/Car_%d_Livery.json" % cid,
               {"color": [1, 1, 1, 1], "mainTexture": "Torvane_Cars/Liveries/Livery_None", "blend": "Transparent",
                "floats": {"_Glossiness": 0.7}})
    write_json("materials/Torvane_Cars/Car_%d_Dirt.json" % cid,
               {"color": [1, 1, 1, 0], "mainTexture": "Torvane_Cars/Dirt", "blend": "Transparent",
                "floats": {"_Glossiness": 0.05}})


def car_pic(car):
    """The catalogue picture: the car's side from the same sections its body is lofted from."""
    b = car["body"]
    colour = [int(c * 255) for c in PAINTS[paint_index(car["paint"])]["color"]]
    w, h = 256, 128
    L = b["L"]
    body = car_bodies.Body(car, WHEEL_RADIUS, car_parts.TYRE_HALF_WIDTH)
    height = max(s["ys"] + s["gh"] for s in body.sections) + 0.05
    sx = min((w - 24) / (L + 0.3), (h - 24) / max(height, 1.0))  # px per metre
    ground = h - 12
    columns = {}
    # A rear wing stands above the deck: (z, deck height, post height, chord), as car_parts builds it.
    wing = None
    if b["spoiler"] in ("wing", "bigwing"):
        wz = body.zr + 0.28
        big = b["spoiler"] == "bigwing"
        wing = (wz - 0.06, body.deck(wz), 0.32 if big else 0.2, 0.36 if big else 0.28)

    def column(z):
        key = round(z, 3)
        if key not in columns:
            columns[key] = body.section(z)
        return columns[key]

    def shade(rgb, k):
        return tuple(max(0, min(255, int(c * k))) for c in rgb)

    def inside(px, py):
        z = (w / 2 - px) / sx  # the nose to the left
        y = (ground - py) / sx
        for wz in (b["wb"] / 2, -b["wb"] / 2):
            d = math.hypot(z - wz, y - b["r"])
            if d < b["r"]:
                return (28, 28, 30, 255) if d > b["r"] * 0.64 else (178, 182, 188, 255)
        if wing and abs(z - wing[0]) < wing[3] / 2 and abs(y - wing[1] - wing[2]) < 0.025:
            return (shade(colour, 0.9) if b["spoiler"] == "wing" else (24, 24, 26)) + (255,)
        if wing and abs(z - wing[0]) < 0.03 and wing[1] < y < wing[1] + wing[2]:
            return (24, 24, 26, 255)
        if not body.zr <= z <= body.zf:
            return (0, 0, 0, 0)
        s = column(z)
        top = s["ys"] + max(0.01, s["gh"])
        if y < s["yb"] or y > top:
            f = (y - s["ys"]) / (body.ch * 0.95)
            if body.kind == "roadster" and y > top and f < 1 and abs(z - (body.zws - 0.08 - 0.3 * f)) < 0.035:
                return (34, 46, 60, 255)  # the raked screen above the scuttle
            return (0, 0, 0, 0)
        if s["arch_y"] is not None and y < s["arch_y"]:
            return (14, 14, 16, 255)  # the well behind the tyre
        lamp = s["ys"] - 0.16 < y < s["ys"] - 0.05
        if lamp and z > body.zf - 0.07:
            return (250, 246, 225, 255)  # the headlamp's edge at the nose
        if lamp and z < body.zr + 0.06:
            return (200, 24, 24, 255)  # the tail lamp
        if y <= s["ys"]:
            # Lighter towards the shoulder line, as the sun would have it.
            k = 0.78 + 0.3 * (y - s["yb"]) / max(s["ys"] - s["yb"], 1e-3)
            return shade(colour, k) + (255,)
        # Above the waist: the side glass where the body has it, pillars and roof in paint.
        i = max(k for k in range(len(body.zs) - 1) if body.zs[k] >= z)
        kind = body.quad_kind(i, car_bodies.G0)
        if kind != "paint" and s["ys"] + 0.025 < y < top - 0.045:
            return ((34, 46, 60) if kind == "glass" else (20, 20, 22)) + (255,)
        return shade(colour, 1.05) + (255,)

    write_png("Torvane_Cars/Pics/Car_%d.png" % car["id"], w, h, inside)


def select_sound(car):
    """A short engine blip: more cylinders sound smoother and lower."""
    base = {"V12": 95.0, "V8": 70.0, "V6": 85.0}.get(car["engine"], 110.0)
    if car["asp"] in ("Turbo", "Twin_Turbo"):
        base *= 1.05
    n = int(RATE * 0.7)
    out = []
    phase = 0.0
    rng = random.Random(car["id"])
    for i in range(n):
        t = i / RATE
        rev = 1.0 + 1.6 * math.exp(-((t - 0.22) ** 2) / 0.012)  # up and back down
        f = base * rev
        phase += 2 * math.pi * f / RATE
        s = 0.55 * math.sin(phase) + 0.25 * math.sin(2 * phase) + 0.12 * math.sin(3 * phase)
        if car["asp"] in ("Turbo", "Twin_Turbo"):
            s += 0.06 * math.sin(phase * 37) * min(1, t * 3)  # whistle
        if car["asp"] == "Supercharged":
            s += 0.05 * math.sin(phase * 23)
        s += 0.05 * (rng.random() - 0.5)
        env = min(1.0, t / 0.02) * min(1.0, (0.7 - t) / 0.15)
        out.append(s * env * 0.8)
    write_wav("Torvane_Cars/Sounds/Select_%d.wav" % car["id"], out)


def garage_sounds():
    def tone(freq, dur, decay, vol=0.6):
        n = int(RATE * dur)
        return [vol * math.sin(2 * math.pi * freq * i / RATE) * math.exp(-i / RATE / decay) for i in range(n)]

    # The count runs as long as this clip: a run of coin ticks, 1.0 s.
    count = []
    for k in range(20):
        tick = tone(1800 + 40 * (k % 4), 0.05, 0.012, 0.5)
        count += tick
    write_wav("Garage/Sounds/Count.wav", count[:RATE])
    buzz = [0.5 * (1 if math.sin(2 * math.pi * 110 * i / RATE) > 0 else -1) * min(1, (0.3 - i / RATE) / 0.05)
            for i in range(int(RATE * 0.3))]
    write_wav("Garage/Sounds/Error.wav", buzz)
    write_wav("Garage/Sounds/UI_Click.wav", tone(1200, 0.08, 0.02))
    write_wav("Garage/Sounds/UI_Exit.wav", tone(700, 0.12, 0.04) + tone(500, 0.1, 0.04))
    write_wav("Garage/Sounds/UI_Reject.wav", tone(220, 0.2, 0.08))


def tyre_mesh():
    """One tyre for every set: a flat tread with round shoulders and a bulging sidewall down to
    the smallest rim (larger rims cover the rest)."""
    R = WHEEL_RADIUS
    prof = [(-0.096, R * 0.6), (-0.111, R * 0.78), (-0.102, R * 0.94), (-0.07, R), (0.07, R), (0.102, R * 0.94),
            (0.111, R * 0.78), (0.096, R * 0.6)]
    write_mesh("Wheels/Meshes/Tyre.mesh", *car_bodies.revolve_x(prof, 18))


def clear_meshes():
    """The mesh folders hold only what this run writes: a part dropped or renamed leaves no file
    behind."""
    for rel in ("Torvane_Cars/Meshes", "Wheels/Meshes"):
        folder = os.path.join(ROOT, rel)
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                if name.endswith(".mesh"):
                    os.remove(os.path.join(folder, name))


def main():
    clear_meshes()
    livery_pics()
    tyre_mesh()
    for i, wheel_set in enumerate(WHEELS):
        write_json("Wheels/Wheel_%d.json" % i, wheel_template(i, wheel_set))
        wheel_pic(i, wheel_set)
    for car in CARS:
        write_json("Torvane_Cars/Car_ID_%d.json" % car["id"], car_template(car))
        overlay_materials(car)
        car_pic(car)
        select_sound(car)
    garage_sounds()
    car_showroom.showroom_meshes(write_mesh)
    write_json("Garage/Showroom.json", car_showroom.showroom(WHEELS, PAINTS, paint_material))
    print("%d cars, %d wheel sets, %d paints" % (len(CARS), len(WHEELS), len(PAINTS)))


if __name__ == "__main__":
    main()
