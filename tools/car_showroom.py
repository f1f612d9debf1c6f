"""The garage showroom for make_cars.py: a photo studio round the car on display, with the game
manager that holds the wheel and paint catalogues and the credit labels.
"""

import math


def r3(v):
    return [round(x, 4) for x in v]


# --- the showroom --------------------------------------------------------------------------------
# A photo studio: a dark polished floor, a pale cyclorama that curves up from it all round (no
# corner for the eye to stop at), light bars on the wall, a graphite turntable with a glowing rim,
# a warm key light from above that casts the car's contact shadow, and point lights for fill.
# Only the brightest directional light counts (it is the sun that casts the shadow), so every
# other light here is a point light.

CYC_FLOOR = 11.0   # m, radius where the floor starts curving up
CYC_COVE = 3.0     # m, radius of the curve into the wall
CYC_TOP = 10.0     # m, height of the wall
CYC_AROUND = 72


def revolve(profile, around=CYC_AROUND):
    """A surface of revolution about the y axis from a (radius, height) profile; uvs run round
    (u) and along the profile (v)."""
    pos, uvs, idx = [], [], []
    n = len(profile)
    for k in range(around + 1):
        a = 2 * math.pi * k / around
        c, s_ = math.cos(a), math.sin(a)
        for j, (r, y) in enumerate(profile):
            pos.append((r * c, y, r * s_))
            uvs.append((k / around, j / (n - 1)))
    for k in range(around):
        for j in range(n - 1):
            a0 = k * n + j
            b0 = a0 + n
            idx += [a0, a0 + 1, b0, b0, a0 + 1, b0 + 1]
    return pos, idx, uvs


def cyclorama_profile():
    prof = [(CYC_FLOOR - 0.5, -0.002)]
    steps = 10
    for i in range(steps + 1):
        t = (math.pi / 2) * i / steps
        prof.append((CYC_FLOOR + CYC_COVE * math.sin(t), CYC_COVE * (1 - math.cos(t))))
    wall = CYC_FLOOR + CYC_COVE
    for y in (4.5, 6.5, CYC_TOP):
        prof.append((wall, y))
    # The ceiling closes the room, so no view ends in the clear colour.
    for r in (wall - 1.5, wall - 4.0, 4.0, 0.0):
        prof.append((r, CYC_TOP + 0.6 * (1 - r / wall)))
    return prof


def showroom_meshes(write_mesh):
    write_mesh("Garage/Meshes/Cyclorama.mesh", *revolve(cyclorama_profile()))


def emissive(name, colour, strength=1.0):
    return {"name": name, "color": colour + [1], "colors": {"_EmissionColor": [c * strength for c in colour] + [1]},
            "floats": {"_Glossiness": 0.0}}


def point_light(name, position, colour, intensity, light_range):
    return {"name": name, "transform": {"position": position},
            "components": [{"type": "Light", "lightType": "Point", "color": colour + [1], "intensity": intensity,
                            "range": light_range, "shadows": "None"}]}


def studio_props():
    floor_mat = {"name": "Showroom_Floor", "color": [0.16, 0.165, 0.18, 1],
                 "floats": {"_Glossiness": 0.72, "_Metallic": 0.0}}
    # A faint glow of its own, as a lit backdrop has: no wall goes black where the key misses it.
    cyc_mat = {"name": "Showroom_Cyclorama", "color": [0.24, 0.25, 0.275, 1], "floats": {"_Glossiness": 0.05},
               "colors": {"_EmissionColor": [0.03, 0.032, 0.036, 1]}}
    disc_mat = {"name": "Turntable", "color": [0.36, 0.37, 0.39, 1], "floats": {"_Glossiness": 0.75, "_Metallic": 0.55}}
    rim_mat = dict(emissive("Turntable_Rim", [0.95, 0.76, 0.19], 0.4), color=[0.3, 0.24, 0.08, 1])
    static = {"castShadows": False}
    props = [
        {"name": "Showroom_Floor", "transform": {"position": [0, -0.25, 0]},
         "components": [{"type": "MeshFilter", "primitive": "Cylinder", "size": [2 * CYC_FLOOR + 1.2, 0.5, 2 * CYC_FLOOR + 1.2],
                         "segments": CYC_AROUND},
                        dict({"type": "MeshRenderer", "materials": [floor_mat]}, **static),
                        {"type": "BoxCollider", "size": [40, 0.5, 40]}]},
        {"name": "Cyclorama", "components": [{"type": "MeshFilter", "mesh": "Garage/Meshes/Cyclorama"},
                                             dict({"type": "MeshRenderer", "materials": [cyc_mat], "receiveShadows": False},
                                                  **static)]},
        {"name": "Turntable", "transform": {"position": [0, 0.03, 0]},
         "components": [{"type": "MeshFilter", "primitive": "Cylinder", "size": [6.5, 0.06, 6.5], "segments": 64},
                        dict({"type": "MeshRenderer", "materials": [disc_mat]}, **static),
                        {"type": "BoxCollider", "size": [4.6, 0.06, 4.6]}]},
        # A lit ring just proud of the disc's edge and below its top: only the glowing rim shows.
        {"name": "Turntable_Rim", "transform": {"position": [0, 0.025, 0]},
         "components": [{"type": "MeshFilter", "primitive": "Cylinder", "size": [6.6, 0.05, 6.6], "segments": 64},
                        dict({"type": "MeshRenderer", "materials": [rim_mat]}, **static)]},
    ]
    return props


def studio_lights():
    return [
        # The key: warm white, high and in front of the car, so its shadow sits under it.
        {"name": "Key_Light", "transform": {"rotation": [62, 200, 0]},
         "components": [{"type": "Light", "intensity": 1.45, "color": [1, 0.945, 0.86, 1], "shadowStrength": 0.7}]},
        point_light("Fill_Front", [3.5, 2.6, 4.5], [0.86, 0.9, 1.0], 1.1, 11),
        point_light("Fill_Left", [-4.5, 2.2, 2.0], [0.8, 0.86, 1.0], 0.9, 10),
        point_light("Rim_Back", [0.0, 3.2, -4.5], [1.0, 0.97, 0.92], 1.0, 9),
        # Washers low by the wall, all round: bright pools on the cove that fade up the wall.
        *[point_light("Wall_Wash_%d" % k, r3([12.0 * math.sin(math.radians(a)), 0.6, 12.0 * math.cos(math.radians(a))]),
                      [1.0, 0.86, 0.62] if k == 4 else [0.95, 0.96, 1.0], 1.5, 9)
          for k, a in enumerate((200, 128, 56, -16, -88))],
    ]


def showroom(wheel_sets, paints, paint_material):
    """The showroom scene from the wheel and paint catalogues (make_cars.py's tables)."""
    wheels = [{"Id": str(i), "Model": {"res": "Wheels/Wheel_%d" % i}, "ShopPic": "Wheels/Pics/Wheel_%d" % i,
               "Price": ws[5], "Hide": ws[6]} for i, ws in enumerate(wheel_sets)]
    gm = {"name": "GameManager",
          "components": [{"type": "GameManager", "Default_Player_Money": 5000, "Selected_Car_ID": 0,
                          "Control_Type": 1, "WheelsList": wheels, "Car_Colors": [paint_material(p) for p in paints],
                          "GUISound": {"ref": "GameManager/GUISound"},
                          "GUIExit": "Garage/Sounds/UI_Exit", "GUIReject": "Garage/Sounds/UI_Reject",
                          "GUIui": "Garage/Sounds/UI_Click",
                          "AL": {"ref": "GameManager", "component": "AudioListener"}},
                         {"type": "AudioListener"}],
          "children": [{"name": "GUISound", "components": [{"type": "AudioSource", "playOnAwake": False}]}]}
    text = lambda name, rect, size, align, value="", colour=None, shown=True: {
        "name": name, "rect": rect,
        "components": [dict({"type": "Text", "text": value, "fontSize": size, "alignment": align, "bold": True},
                            **({"color": colour} if colour else {}), **({} if shown else {"enabled": False}))]}
    canvas = {"name": "Showroom_Canvas", "rect": {}, "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
        text("PlayerMoneyText", {"anchor": "top-right", "pos": [-40, -30], "size": [640, 80]}, 48, "MiddleRight"),
        {"name": "BalanceAdd", "rect": {"anchor": "top-right", "pos": [-40, -30], "size": [640, 80]},
         "components": [{"type": "Text", "fontSize": 48, "alignment": "MiddleRight", "bold": True,
                         "color": [1, 0.86, 0.3, 1]},
                        {"type": "BalanceAdd", "Txt": {"ref": "Showroom_Canvas/BalanceAdd"}, "MaxFont": 60,
                         "Sound": {"ref": "Showroom_Canvas/BalanceAdd/Count_Sound"},
                         "Error": {"ref": "Showroom_Canvas/BalanceAdd/Error_Sound"},
                         "PlayerMoneyText": {"ref": "Showroom_Canvas/PlayerMoneyText"}}],
         "children": [{"name": "Count_Sound", "components": [{"type": "AudioSource", "clip": "Garage/Sounds/Count",
                                                              "playOnAwake": False}]},
                      {"name": "Error_Sound", "components": [{"type": "AudioSource", "clip": "Garage/Sounds/Error",
                                                              "playOnAwake": False}]}]},
        {"name": "Money_Manager", "components": [{"type": "Money_Manager"}]},
        # Money_Manager finds this label by name every frame, but it reads the balance only when
        # it starts, so after a purchase it lags the one above: kept for it, never drawn.
        text("Current_Money_Text", {"anchor": "bottom-left", "pos": [40, 30], "size": [520, 50]}, 28, "MiddleLeft",
             colour=[0.8, 0.82, 0.86, 1], shown=False),
    ]}
    return {"name": "Showroom", "components": [{"type": "Showroom_Start"}], "children": [
        gm,
        {"name": "Car_Spawn_Position", "transform": {"position": [0, 0.06, 0], "rotation": [0, 75, 0]}},
        *studio_props(),
        # Tagged as the main camera: photo mode and the automation's dump look it up by the tag.
        {"name": "Showroom_Camera", "tag": "MainCamera", "transform": {"position": [4.2, 1.9, 5.6], "rotation": [12, 217, 0]},
         "components": [{"type": "Camera", "fieldOfView": 45, "clearFlags": "SolidColor",
                         "backgroundColor": [0.1, 0.11, 0.13, 1]}]},
        *studio_lights(),
        {"name": "All Audio Sources", "children": [
            {"name": "Showroom_Ambience", "components": [{"type": "AudioSource", "playOnAwake": False, "loop": True}]}]},
        {"name": "Select_Car_Sound", "components": [{"type": "AudioSource", "playOnAwake": False}]},
        canvas,
    ]}
