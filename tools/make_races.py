#!/usr/bin/env python3
"""Writes the race catalogue and the race menus' templates.

Outputs (left in the tree, rerun after changing this file):
  content/resources/RaceList.json            the catalogue: every race with its three tiers
  content/resources/Events/*.json            briefing, restriction panel, results screens,
                                             loading screen and the plain career lists (the
                                             calendar's event pages are make_event_pages.py's)
  content/scenes/layout_<race>_<tier>.json   tier scenes: cone gates loaded over the track
  content/resources/Events/Pics/*.png        race title and button pictures, the win picture

`make_races.py --briefing` writes only the briefing (with the replay layer's ghost switch) and
the two results screens, in the garage's look (tools/garage_ui.py); make_texts.py and make_hud.py
then run over them, in that order.

Balance, in short: a career is a block of ten races; targets, time limits, laps and prizes grow
along a career and from one career to the next, and within a race from Easy to Hard. Lap races
run on closed circuits only, with a time budget from the circuit's length.
Python 3 standard library only.
"""
import json
import math
import os

import sys

import garage_ui as ui
from png_writer import write_png
from race_pictures import race_picture

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CONTENT = os.path.join(ROOT, "content")
RES = os.path.join(CONTENT, "resources")
EVENTS = os.path.join(RES, "Events")
SCENES = os.path.join(CONTENT, "scenes")
TRACKS = os.path.join(CONTENT, "tracks")

TIERS = ["Easy", "Normal", "Hard"]
CAREERS = ["Beginner", "Amateur", "Professional", "Special"]
ONLINE_RACE = 39
RESULTS = {"res": "Events/Results"}
RESULTS_ONLINE = {"res": "Events/ResultsOnline"}

# Race titles, by id (the localisation keys; a key without a text shows as written).
TITLES = {
    1: "First Slide", 2: "Rising Sun Cup", 3: "Natural Breath", 4: "Rear Wheels Only",
    5: "Nineties Night", 6: "Hatch and Coupe", 7: "Dockside Practice", 8: "Home Grown",
    9: "Classic Layout", 10: "Beginner Final",
    11: "Autobahn Heritage", 12: "Boost Pressure", 13: "Stars and Stripes", 14: "Vintage Iron",
    15: "Island Drivers", 16: "All Four Wheels", 17: "Two of a Kind", 18: "Blower Whine",
    19: "Bella Macchina", 20: "Amateur Final",
    21: "Twin Spool", 22: "Tail Happy", 23: "Front Runner", 24: "German Boost",
    25: "Rally Roots", 26: "Modern Era", 27: "Exotic Trio", 28: "Muscle Slide",
    29: "Mid Engine Masters", 30: "Professional Final",
    31: "Open Invitational", 32: "The Black Car", 33: "Grip and Slip", 34: "Turbo Generation",
    35: "Twin Turbo Grip", 36: "Union Jack", 37: "Seventies Show", 38: "Blown Rear Drive",
    39: "Weekly Online Event", 40: "Prize Car Showdown",
}

# Restrictions by race id: origin, aspiration, drive layout, era, allowed cars.
# Car 0 (the starting car: Japan, NA, FR, era 2) meets every Beginner race but 6.
RESTRICT = {
    2: {"OriginFilter": "Japan"},
    3: {"AspirationFilter": "NA"},
    4: {"CarTypeFilter": "FR"},
    5: {"CarEraFilter": 2},
    6: {"CarIdFilters": [0, 12]},
    8: {"OriginFilter": "Japan", "AspirationFilter": "NA"},
    9: {"CarTypeFilter": "FR", "CarEraFilter": 2},
    11: {"OriginFilter": "Germany"},
    12: {"AspirationFilter": "Turbo"},
    13: {"OriginFilter": "USA"},
    14: {"CarEraFilter": 0},
    15: {"OriginFilter": "Britain"},
    16: {"CarTypeFilter": "_4WD"},
    17: {"CarIdFilters": [1, 3]},
    18: {"AspirationFilter": "Supercharged"},
    19: {"OriginFilter": "Italy"},
    20: {"CarTypeFilter": "MR"},
    21: {"AspirationFilter": "Twin_Turbo"},
    22: {"CarTypeFilter": "RR"},
    23: {"CarTypeFilter": "FF"},
    24: {"OriginFilter": "Germany", "AspirationFilter": "Turbo"},
    25: {"OriginFilter": "Japan", "CarTypeFilter": "_4WD"},
    26: {"CarEraFilter": 5},
    27: {"CarIdFilters": [5, 7, 9]},
    28: {"OriginFilter": "USA", "CarTypeFilter": "FR"},
    29: {"OriginFilter": "Italy", "CarTypeFilter": "MR"},
    32: {"CarIdFilters": [13]},
    33: {"CarIdFilters": [14]},
    34: {"OriginFilter": "Japan", "CarEraFilter": 4},
    35: {"AspirationFilter": "Twin_Turbo", "CarTypeFilter": "_4WD"},
    36: {"OriginFilter": "Britain"},
    37: {"CarEraFilter": 1},
    38: {"AspirationFilter": "Supercharged", "CarTypeFilter": "FR"},
    40: {"CarIdFilters": [13, 14]},
    43: {"OriginFilter": "Japan"},
    46: {"CarTypeFilter": "FR"},
    50: {"AspirationFilter": "Turbo"},
    53: {"CarEraFilter": 2},
}

# Prizes on Hard tiers: (secret car, secret wheel). Cars 13 and 14 are prize-only cars; wheels
# 20 to 23 are hidden from the shop until won.
SECRETS = {10: (-1, 20), 20: (-1, 21), 25: (-1, 22), 30: (13, 23), 35: (-1, 23), 40: (14, -1), 54: (13, -1)}

# Races whose Easy tier pays no prize: the briefing shows the double-credits badge instead.
NO_EASY_PRIZE = {7, 31, 41}

# Races whose Normal and Hard tiers add a cone layout over the track.
LAYOUTS = {3: "gates", 8: "slalom", 14: "gates", 22: "slalom", 27: "gates", 33: "slalom", 45: "gates"}

# The special events' weekly table: two weeks of seven races.
EVENT_RACES = list(range(41, 55))
EVENT_TITLES = ["Monday Sprint", "Tuesday Slide", "Wednesday Gates", "Thursday Flow",
                "Weekend Opener", "Weekend Middle", "Weekend Closer"]

# The pro events: two sets of seven daily races, run in alternate event weeks. Like the special
# events they are in no career list (their flags are cleared every event week).
PRO_SETS = [list(range(55, 62)), list(range(62, 69))]
PRO_TITLES = ["Pro Opener", "Pro Pendulum", "Pro Clipping Points", "Pro Long Slide", "Pro Transitions",
              "Pro Tandem Line", "Pro Finale"]
DAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]


def load_tracks():
    tracks = {}
    for n in range(1, 12):
        with open(os.path.join(TRACKS, "track_%d.json" % n)) as f:
            t = json.load(f)
        pts = t["points"]
        length = sum(math.dist((a["x"], a["z"]), (b["x"], b["z"])) for a, b in zip(pts, pts[1:]))
        gap = math.dist((pts[-1]["x"], pts[-1]["z"]), (pts[0]["x"], pts[0]["z"]))
        closed = gap < 40
        tracks[n] = {"points": pts, "length": length + (gap if closed else 0), "closed": closed,
                     "title": t.get("title", "track_%d" % n)}
    return tracks


def track_of(race_id):
    return (race_id - 1) % 11 + 1


# Drift points per second the autopilot earns with the starting car on each track (measured with
# the headless race drive): open lots drift all the way, fast sweepers hardly at all. Targets are
# set from it, so Beginner Easy tiers are won by a plain drive and harder tiers need better cars
# (multipliers up to 2) and better lines.
FLOW = {1: 18.0, 2: 5.8, 3: 4.3, 4: 15.0, 5: 4.7, 6: 0.5, 7: 17.5, 8: 4.0, 9: 3.7, 10: 14.0, 11: 2.0}
LAP_SPEED = 17.0  # m/s, the autopilot's average round a circuit


def round_to(v, step):
    return int(round(v / float(step))) * step


def tier_record(race_id, level, pos, tier, track_no, track, lap_race, layout):
    """One tier. level: career 0..3 (events count as 1); pos: place in the career 0..9."""
    k = TIERS.index(tier)
    share = (0.5 + 0.03 * pos) * (1.0, 1.5, 2.0, 2.4)[level]  # of the plain drive's points
    prize = round_to((1500 + 400 * pos + 4000 * level) * (1.0, 2.0, 3.5)[k], 100)
    if k == 0 and race_id in NO_EASY_PRIZE:
        prize = 0
    rec = {"Type": tier, "Credits": prize}
    if lap_race:
        laps = k + 1 + (1 if level >= 2 else 0)
        per_lap = track["length"] / 7.0 + 20.0
        rec["Laps"] = laps
        rec["TimeSeconds"] = int(math.ceil((laps * per_lap + 30) / 10.0)) * 10
        driving = laps * track["length"] / LAP_SPEED
    else:
        rec["Laps"] = 0
        rec["TimeSeconds"] = (90, 120, 150)[k] + 30 * level
        driving = rec["TimeSeconds"]
    rec["Score"] = max(100 + 100 * k, round_to(FLOW[track_no] * driving * share * (1.0, 1.4, 1.9)[k], 50))
    if tier == "Hard" and race_id in SECRETS:
        car, wheel = SECRETS[race_id]
        rec["SecretCarId"] = car
        rec["SecretWheelId"] = wheel
    if layout and k > 0:
        rec["SceneName"] = layout_scene(race_id, tier)
    return rec


def layout_scene(race_id, tier):
    return "layout_%d_%s" % (race_id, tier.lower())


def race_record(race_id, tracks):
    if race_id in TITLES:
        level, pos = (race_id - 1) // 10, (race_id - 1) % 10
        title = TITLES[race_id]
    elif race_id >= PRO_SETS[0][0]:
        day = (race_id - PRO_SETS[0][0]) % 7
        level, pos = 2, 2 + day
        title = PRO_TITLES[day] + (" II" if race_id in PRO_SETS[1] else "")
    else:
        level, pos = 1, (race_id - 41) % 7
        title = EVENT_TITLES[(race_id - 41) % 7]
    n = track_of(race_id)
    track = tracks[n]
    # Every third race of a career (and the finals) counts laps, where the track is a circuit.
    lap_race = track["closed"] and (pos % 3 == 2 or pos == 9)
    layout = LAYOUTS.get(race_id)
    race = {
        "Challenge_ID": race_id,
        "Title": title,
        "AddNomToTitle": True,
        "TitlePic": "Events/Pics/Race_%d" % race_id,
        "ButtonPic": "Events/Pics/Button_%d" % race_id,
        "SceneName": "track_%d" % n,
        "FinishUI": RESULTS_ONLINE if race_id == ONLINE_RACE else RESULTS,
        "HitPenalty": (100, 150, 200, 250)[level],
        "Complicacy": [tier_record(race_id, level, pos, t, n, track, lap_race, layout) for t in TIERS],
    }
    race.update(RESTRICT.get(race_id, {}))
    if race_id == ONLINE_RACE:
        race["OnLine"] = True
        race["OnlineBonus"] = "CarID_14"
    return race


# --- UI building blocks -------------------------------------------------------------------------

def rect(pos, size, anchor=None):
    r = {"pos": list(pos), "size": list(size)}
    if anchor:
        r["anchor"] = anchor
    return r


def text(name, pos, size, value, font=28, align="MiddleCenter", color=None, active=True):
    comp = {"type": "Text", "text": value, "fontSize": font, "alignment": align}
    if color:
        comp["color"] = color
    o = {"name": name, "rect": rect(pos, size), "components": [comp]}
    if not active:
        o["active"] = False
    return o


def panel(name, pos, size, color, children=(), components=(), active=True):
    o = {"name": name, "rect": rect(pos, size),
         "components": [{"type": "Image", "color": color}] + list(components),
         "children": list(children)}
    if not active:
        o["active"] = False
    return o


def button(name, pos, size, label, calls, font=30, color="#303030"):
    return panel(name, pos, size, color, [text("Label", (0, 0), size, label, font)],
                 [{"type": "Button", "onClick": calls}])


def call(target, method, arg=None, find=False):
    c = {("find" if find else "target"): target, "call": method}
    if arg is not None:
        c["arg"] = arg
    return c


def sound(name, clip):
    return {"name": name, "components": [{"type": "PlaySound", "Sound": [clip], "PlayOnStart": False,
                                          "SFX": True}]}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# --- templates ----------------------------------------------------------------------------------

# The briefing is in the garage's look: glass panels, tiles, amber for the way forward.
BRIEF_W = 1560          # the block's width in canvas units; fits a 4:3 screen (1663 units wide)
STAGE_W, STAGE_H = 350, 560
BRIEF_H = 820           # the block's height: heading, the tiles, the buttons
SIDE_W = 440            # the restrictions or allowed cars, left of the tiers
SIDE_H = 460            # their height: seven cars; the ghost switch goes under it


def stage_row(name, y, caption, value, w):
    """A caption over the tile's left, its figure at the right (the figure is the code's)."""
    return ui.obj(name, ui.top_left((0, y), (w, 48)), [], [
        ui.text("Caption", ui.top_left((24, 0), (w / 2 - 24, 48)), caption, ui.F_LABEL, "MiddleLeft", ui.MUTED,
                upper=True),
        ui.text("Value", ui.top_left((w / 2, 0), (w / 2 - 24, 48)), value, ui.F_BODY + 4, "MiddleRight", ui.TEXT,
                bold=True, key=False)])


def stage_panel(i):
    w, h = STAGE_W, STAGE_H
    p = "Stages/Stage_%d/" % i
    target = stage_row("Target", -96, "UI.Target", "0", w)["children"]
    target[0]["name"], target[1]["name"] = "ScoreCaption", "Score"
    target[1]["components"][0]["color"] = ui.ACCENT
    for t in target:
        t["rect"]["pos"][1] -= 96
    children = [
        # The chosen tier: an amber frame (the tile's own focus tint stays the pad's).
        ui.obj("Active", ui.rect((0, 0), (0, 0), "stretch"), [], ui.border(6, ui.ACCENT)),
        ui.text("Name", ui.top_left((24, -24), (w - 48, 56)), "Tier." + TIERS[i], ui.F_VALUE - 4, "MiddleLeft",
                ui.TEXT, bold=True, upper=True),
        ui.obj("Rule", ui.top_left((24, -88), (w - 48, 2)), [ui.image(ui.BORDER, raycast=False)]),
    ] + target + [
        # The prize (or the badge in its place) under the target; the rows a tier may leave out
        # come last, so a hidden one leaves no hole between the others.
        stage_row("Prize", -152, "UI.Prize", "0", w),
        stage_row("Time", -208, "UI.Time", "00:00:00", w),
        stage_row("Laps", -264, "UI.Laps", "0", w),
        ui.obj("DubbleCredits", ui.top_left((24, -156), (w - 48, 40)), [ui.image(ui.ACCENT, raycast=False)], [
            ui.text("Label", ui.rect((0, 0), (w - 60, 40)), "UI.DoubleCredits", ui.F_LABEL, "MiddleCenter",
                    "#15181C", bold=True, upper=True)], active=False),
        ui.text("Secret", ui.top_left((24, -330), (w - 48, 60)), "", ui.F_LABEL, "MiddleLeft", ui.ACCENT, key=False),
        ui.obj("Cup", ui.top_left((24, -(h - 96)), (w - 48, 60)), [], [
            ui.obj("Mark", ui.rect((0, 0), (28, 28), "left", (0, 0.5)), [ui.image(ui.ACCENT, raycast=False)]),
            ui.text("Label", ui.rect((44, 0), (w - 92, 60), "left", (0, 0.5)), "UI.Won", ui.F_BODY, "MiddleLeft",
                    ui.ACCENT, bold=True, upper=True)]),
        ui.obj("UnLock", ui.rect((0, 0), (1, 1)), []),
        # Over the figures: a locked tier shows them dimmed, with the word low on the tile.
        ui.obj("Lock", ui.rect((0, 0), (0, 0), "stretch"), [ui.image("#05070AB8")], [
            ui.obj("Icon", ui.rect((0, 150), (64, 64), "bottom", (0.5, 0.5)),
                   [ui.image("#FFFFFF", "Garage/Pics/Lock", raycast=False, preserveAspect=True)]),
            ui.text("Label", ui.rect((0, 80), (w - 40, 50), "bottom", (0.5, 0.5)), "UI.Locked", ui.F_BODY + 2,
                    "MiddleCenter", ui.TEXT, bold=True, upper=True)]),
    ]
    comp = {"type": "StagePnl", "Idx": i,
            "ScoreTxt": {"ref": p + "Score"}, "TimeTxt": {"ref": p + "Time/Value"},
            "MoneyTxt": {"ref": p + "Prize/Value"}, "CarTxt": {"ref": p + "Secret"},
            "LapsText": {"ref": p + "Laps/Value"},
            "LockObj": {"ref": p + "Lock"}, "UnLockObj": {"ref": p + "UnLock"},
            "ActiveObj": {"ref": p + "Active"}, "LapsObj": {"ref": p + "Laps"},
            "TimeObj": {"ref": p + "Time"}, "PrizObj": {"ref": p + "Prize"},
            "DubbleCreditsObj": {"ref": p + "DubbleCredits"}, "CupObj": {"ref": p + "Cup"}}
    x = SIDE_W + 20 + (STAGE_W + 20) * i
    return ui.obj("Stage_%d" % i, ui.top_left((x, -120), (w, h)),
                  [ui.image("#FFFFFF"), comp,
                   {"type": "Button", "onClick": [call(p.rstrip("/"), "StagePnl.BtnClick")], "colors": ui.TILE_COLORS}],
                  children + ui.border())


def ghost_switch():
    """The replay layer's switch for racing the best ghost, which it adds to the briefing: a tile
    under the restrictions, level with the tiers' bottom edge."""
    h = 72
    x, y = -BRIEF_W / 2 + SIDE_W / 2, BRIEF_H / 2 - 120 - STAGE_H + h / 2
    return ui.obj("GhostSwitch", ui.rect((x, y), (SIDE_W, h)), [
        ui.image("#FFFFFF"),
        {"type": "Toggle", "isOn": False, "graphic": {"ref": "GhostSwitch/Check/Mark", "component": "Image"},
         # Off without a best run on the tier: then a dim tile, not a light one.
         "colors": dict(ui.TILE_COLORS, disabledColor="#1B222990")},
        {"type": "GhostToggle", "Switch": {"ref": "GhostSwitch", "component": "Toggle"},
         "Info": {"ref": "GhostSwitch/Info", "component": "Text"}}], [
        ui.obj("Check", ui.rect((-SIDE_W / 2 + 40, 0), (40, 40)), [ui.image("#0B0F14", raycast=False)],
               ui.border(2, ui.MUTED) + [ui.obj("Mark", ui.rect((0, 0), (24, 24)), [ui.image(ui.ACCENT, raycast=False)])]),
        ui.text("Label", ui.rect((40, 14), (SIDE_W - 120, 30)), "Ghost.Toggle", ui.F_LABEL + 2, "MiddleLeft", ui.TEXT,
                bold=True),
        ui.text("Info", ui.rect((40, -16), (SIDE_W - 120, 26)), "", ui.F_LABEL - 3, "MiddleLeft", ui.MUTED,
                key=False)] + ui.border())


def briefing():
    restrictions = [("Country", "UI.Origin"), ("CarType", "UI.Drive"), ("CarAspiration", "UI.Aspiration"),
                    ("CarEra", "UI.Era")]
    cond = [ui.text("Header", ui.top_left((24, -20), (SIDE_W - 48, 56)), "UI.Restrictions", ui.F_BODY + 4,
                    "MiddleLeft", ui.TEXT, bold=True, upper=True)]
    for k, (name, label) in enumerate(restrictions):
        y = -100 - 64 * k
        cond.append(ui.text(name + "Caption", ui.top_left((24, y), (SIDE_W / 2 - 24, 48)), label, ui.F_LABEL,
                            "MiddleLeft", ui.MUTED, upper=True))
        cond.append(ui.text(name, ui.top_left((SIDE_W / 2, y), (SIDE_W / 2 - 24, 48)), "Any", ui.F_BODY + 2,
                            "MiddleRight", ui.TEXT, bold=True))
    cars = [ui.text("Header", ui.top_left((24, -20), (SIDE_W - 48, 56)), "UI.AllowedCars", ui.F_BODY + 4,
                    "MiddleLeft", ui.TEXT, bold=True, upper=True),
            # The code stacks one clone per allowed car, 50 units apart, from here down.
            ui.obj("CarImg", ui.top_left((24, -100), (220, 45)), [ui.image("#FFFFFF", raycast=False,
                                                                        preserveAspect=True)])]
    # Laid out in a block centred on the screen; its children stay the screen's own (scripts and
    # checks reach them as ChallengeSetup/Title, ChallengeSetup/Stages/Stage_0 and so on).
    def at(x, y, size, pivot=(0, 1)):
        return ui.rect((-BRIEF_W / 2 + x, BRIEF_H / 2 + y), size, None, pivot)
    children = [
        ui.text("Title", at(0, 0, (BRIEF_W - 460, 70)), "", ui.F_TITLE, "MiddleLeft", ui.TEXT, bold=True,
                key=False),
        ui.text("Caption", at(0, -72, (BRIEF_W - 460, 40)), "UI.ChooseTier", ui.F_LABEL, "MiddleLeft", ui.MUTED,
                upper=True),
        ui.obj("TitleImg", at(BRIEF_W, 0, (264, 100), (1, 1)),
               [ui.image("#FFFFFF", raycast=False, preserveAspect=True)]),
        ui.panel("Conditions", at(0, -120, (SIDE_W, SIDE_H)), cond),
        ui.panel("Cars", at(0, -120, (SIDE_W, SIDE_H)), cars),
        ui.obj("Stages", at(0, 0, (BRIEF_W, BRIEF_H)), [], [stage_panel(i) for i in range(3)]),
        ui.button("BtnExit", at(0, -BRIEF_H, (260, 76), (0, 0)), "UI.Back",
                  [call("ChallengeSetup", "ChallengeSetup.Exit")]),
        ui.button("BtnGarage", at(280, -BRIEF_H, (260, 76), (0, 0)), "UI.Garage",
                  [call("ChallengeSetup", "ChallengeSetup.Garage")]),
        ui.button("BtnStart", at(BRIEF_W, -BRIEF_H, (360, 76), (1, 0)), "UI.Start",
                  [call("ChallengeSetup", "ChallengeSetup.StartLevel")], ui.F_BODY + 4, accent=True),
    ]
    # Along the bottom row a pad moves along the row: the nearest widget to the right of Garage
    # would be a tier. Up goes back to the tiers.
    def nav(up, left, right):
        n = {"mode": "Explicit", "selectOnUp": {"ref": "Stages/" + up, "component": "Button"}}
        if left:
            n["selectOnLeft"] = {"ref": left, "component": "Button"}
        if right:
            n["selectOnRight"] = {"ref": right, "component": "Button"}
        return n
    for b in children:
        if b["name"] in ("BtnExit", "BtnGarage", "BtnStart"):
            left, right = {"BtnExit": (None, "BtnGarage"), "BtnGarage": ("BtnExit", "BtnStart"),
                           "BtnStart": ("BtnGarage", None)}[b["name"]]
            button_comp = next(c for c in b["components"] if c["type"] == "Button")
            button_comp["navigation"] = nav("Stage_2" if b["name"] == "BtnStart" else "Stage_0", left, right)
    return {
        "name": "ChallengeSetup",
        "rect": {"anchor": "stretch"},
        "components": [
            {"type": "Image", "color": "#0B0F14F2"},
            {"type": "ChallengeSetup",
             "TitleTxt": {"ref": "Title"}, "TitleImg": {"ref": "TitleImg"},
             "Stages": [{"ref": "Stages/Stage_%d" % i} for i in range(3)],
             "CountryTxt": {"ref": "Conditions/Country"}, "CarTypeTxt": {"ref": "Conditions/CarType"},
             "CarAspirationTxt": {"ref": "Conditions/CarAspiration"}, "CarEraTxt": {"ref": "Conditions/CarEra"},
             "CarImg": {"ref": "Cars/CarImg"}, "ConditionsObj": {"ref": "Conditions"}, "CarObj": {"ref": "Cars"},
             "RestrictionPref": {"res": "Events/RestrictionPanel"}},
        ],
        "children": children,
    }


def restriction_panel():
    return {
        "name": "RestrictionPanel",
        "rect": {"anchor": "stretch"},
        "components": [{"type": "Image", "color": "#000000D0"}, {"type": "RestrictionPnl"}],
        "children": [
            text("Title", (0, 160), (1400, 80), "Your car does not meet this race's restrictions", 44),
            text("Hint", (0, 60), (1400, 60), "Pick a car that qualifies in the garage.", 30),
            button("BtnGarage", (220, -150), (380, 100), "Garage", [call("RestrictionPanel", "RestrictionPnl.Garage")]),
            button("BtnExit", (-220, -150), (380, 100), "Menu", [call("RestrictionPanel", "RestrictionPnl.Exit")]),
        ],
    }


def centred_lines(panel):
    """The panel's texts as a column centred in it: the win panel's line about a secret car is
    shown only when one was won, and the panel's title must not sit off-centre without it."""
    panel["components"].append({"type": "VerticalLayoutGroup", "childAlignment": "MiddleCenter", "spacing": 4,
                                "childForceExpandWidth": False, "childForceExpandHeight": False})
    for ch in panel["children"]:
        if not any(c.get("type") == "Text" for c in ch.get("components", [])):
            ch["components"].append({"type": "LayoutElement", "ignoreLayout": True})
    return panel


def results(online):
    name = "ResultsOnline" if online else "Results"
    comp = {"type": "RaceFinish",
            "TitleTxt": {"ref": "Title"}, "ScoreTitleTxt": {"ref": "ScoreCaption"},
            "TimeTitleTxt": {"ref": "TimeCaption"}, "ScoreTxt": {"ref": "Score"},
            "CreditsTxt": {"ref": "Credits"}, "TimeTxt": {"ref": "Time"},
            "WinObj": {"ref": "Win"}, "LoseObj": {"ref": "Lose"}, "WinPref": "Events/Pics/Win",
            "SecretCarTxt": {"ref": "Win/SecretCar"}, "TitlePic": {"ref": "TitlePic"},
            "WinSound": {"ref": "Sounds/WinSound"}, "LoseSound": {"ref": "Sounds/LoseSound"}}
    def row(name, y, caption, value, colour):
        return [ui.text(name + "Caption", ui.rect((-190, y), (340, 60)), caption, ui.F_BODY, "MiddleLeft", ui.MUTED,
                        upper=True),
                ui.text(name, ui.rect((190, y), (340, 60)), value, ui.F_VALUE, "MiddleRight", colour, bold=True,
                        key=False)]
    buttons = [("BtnRestart", "Restart", "RaceFinish.Restart"), ("BtnExit", "Menu", "RaceFinish.Exit"),
               ("BtnGarage", "Garage", "RaceFinish.Garage"), ("BtnReplay", "Replay", "RaceFinish.Replay")]
    # The centre column stays within 440 units of the middle: the online block takes the right
    # edge, and a 4:3 screen is 1663 units wide.
    children = [
        ui.text("Title", ui.rect((0, 400), (1200, 80)), "", ui.F_TITLE + 4, "MiddleCenter", ui.TEXT, bold=True,
                key=False),
        # Hidden until the race's picture is set: an empty image draws as a white block.
        {"name": "TitlePic", "rect": rect((0, 290), (420, 140)),
         "components": [{"type": "Image", "preserveAspect": True, "raycastTarget": False}], "active": False},
        ui.panel("Card", ui.rect((0, 70), (820, 260)), [], color=ui.GLASS),
    ] + row("Score", 150, "Score", "0", ui.ACCENT) + row("Credits", 70, "Credits", "0", ui.TEXT) + \
        row("Time", -10, "Time", "00:00:00", ui.TEXT) + [
        centred_lines(ui.panel("Win", ui.rect((0, -150), (820, 120)), [
            ui.obj("Bar", ui.rect((0, 0), (8, 0), "left-stretch", (0, 0.5)), [ui.image(ui.ACCENT, raycast=False)]),
            ui.text("Label", ui.rect((0, 22), (760, 56)), "Challenge complete", ui.F_VALUE - 4, "MiddleCenter",
                    ui.ACCENT, bold=True, upper=True),
            ui.text("SecretCar", ui.rect((0, -30), (760, 40)), "A secret car joins your garage!", ui.F_BODY,
                    "MiddleCenter", ui.TEXT)], color=ui.GLASS)),
        ui.panel("Lose", ui.rect((0, -150), (820, 120)), [
            ui.obj("Bar", ui.rect((0, 0), (8, 0), "left-stretch", (0, 0.5)), [ui.image(ui.DANGER, raycast=False)]),
            ui.text("Label", ui.rect((0, 0), (760, 56)), "Try again", ui.F_VALUE - 4, "MiddleCenter", ui.TEXT,
                    bold=True, upper=True)], color=ui.GLASS, active=False),
        {"name": "Sounds", "children": [sound("WinSound", "Win"), sound("LoseSound", "Lose")]},
    ] + [ui.button(b, ui.rect((-480 + 320 * k, -400), (300, 76)), label, [call(name, method)])
         for k, (b, label, method) in enumerate(buttons)]
    if online:
        # The run against the ghost and the new position: the online screens' block
        # (tools/make_online.py).
        children.append({"template": "Online/OnlineResults"})
    # Exactly the screen: a stretched rect keeps its size as the margin it adds.
    return {"name": name, "rect": {"anchor": "stretch", "pos": [0, 0], "size": [0, 0]},
            "components": [{"type": "Image", "color": "#0B0F14D0"}, comp], "children": children}


def loading():
    return {"name": "Loading", "rect": {"anchor": "stretch"},
            "components": [{"type": "Canvas"}, {"type": "Image", "color": "#000000"}],
            "children": [text("Label", (0, 0), (800, 100), "Loading...", 48)]}


def race_button(race, tracks, pos, page):
    rid = race["Challenge_ID"]
    name = "Race_%d" % rid
    cups = []
    for k, (tier, suffix) in enumerate(zip(TIERS, ["", "_Normal", "_Hard"])):
        cups.append({"name": "Cup" + tier, "rect": rect((-90 + 90 * k, -32), (80, 26)),
                     "components": [{"type": "RaceComplete", "Challenge_ID": rid, "VariantID": suffix,
                                     "Cup": {"ref": "Menu/Pages/%s/%s/Cup%s/Cup" % (page, name, tier)}}],
                     "children": [text("Cup", (0, 0), (80, 26), tier[0] + " *", 20, color="#FFD54F")]})
    label = "#%d %s" % (rid, race["Title"])
    b = button(name, pos, (520, 100), "", [call("CareerLists", "CareerList.StartRace", rid)], 26)
    b["children"][0] = text("Label", (0, 14), (500, 50), label, 28)
    b["children"] += [text("Track", (0, -10), (500, 24), tracks[track_of(rid)]["title"], 18, color="#B0BEC5")] + cups
    return b


def career_lists(races, tracks):
    groups = [(c, [r for r in races if (r["Challenge_ID"] - 1) // 10 == i and r["Challenge_ID"] <= 40])
              for i, c in enumerate(CAREERS)]
    pages, tabs = [], []
    for i, (career, rs) in enumerate(groups):
        buttons = []
        for k, r in enumerate(rs):
            col, row = k % 3, k // 3
            buttons.append(race_button(r, tracks, (-560 + 560 * col, 250 - 120 * row), career))
        pages.append({"name": career, "rect": rect((0, -60), (1800, 800)), "children": buttons,
                      "active": i == 0})
        tabs.append(button("Tab_" + career, (-720 + 360 * i, 430), (340, 80), career,
                           [call("CareerLists", "CareerList.ShowCareer", i)], 30))
    # The calendar's races are on the event pages only: their flags are cleared every week.
    return {
        "name": "CareerLists",
        "rect": {"anchor": "stretch"},
        "components": [{"type": "Canvas"},
                       {"type": "CareerList", "Menu": {"ref": "Menu"},
                        "ChallengePref": {"res": "Events/ChallengeSetup"},
                        "LoadingPref": {"res": "Events/Loading"},
                        "RestrictionPref": {"res": "Events/RestrictionPanel"},
                        "Pages": [{"ref": "Menu/Pages/" + c} for c, _ in groups]}],
        "children": [{"name": "Menu", "rect": {"anchor": "stretch"},
                      "components": [{"type": "Image", "color": "#0B0F14E0"}],
                      "children": tabs + [{"name": "Pages", "rect": rect((0, 0), (1800, 900)),
                                           "children": pages}]}],
    }


# --- tier scenes --------------------------------------------------------------------------------

def along(points, fraction):
    """Point, unit direction and width at a fraction of the track's polyline length."""
    seg = [(a, b, math.dist((a["x"], a["z"]), (b["x"], b["z"]))) for a, b in zip(points, points[1:])]
    goal = fraction * sum(s[2] for s in seg)
    for a, b, d in seg:
        if goal <= d or (a, b, d) == seg[-1]:
            t = 0 if d == 0 else min(goal / d, 1)
            x, z = a["x"] + (b["x"] - a["x"]) * t, a["z"] + (b["z"] - a["z"]) * t
            y = a["y"] + (b["y"] - a["y"]) * t
            ux, uz = ((b["x"] - a["x"]) / d, (b["z"] - a["z"]) / d) if d else (0, 1)
            return (x, y, z), (ux, uz), a["width"]
        goal -= d
    raise ValueError("empty track")


def tier_scene(race, tier, style, tracks):
    pts = tracks[track_of(race["Challenge_ID"])]["points"]
    k = TIERS.index(tier)
    count = 4 + 3 * k  # gates or slalom cones; more on Hard
    objs = []
    for i in range(count):
        f = 0.12 + 0.76 * i / max(count - 1, 1)
        (x, y, z), (ux, uz), width = along(pts, f)
        nx, nz = uz, -ux  # right of the driving direction
        # The cones stand on the road's edges, so the racing line stays free.
        edge = width / 2 - 1.2
        sides = [(-1, "L"), (1, "R")] if style == "gates" else [((-1) ** i, "S")]
        for s, tag in sides:
            objs.append({"name": "Cone_%d%s" % (i, tag), "template": "Race/Cone",
                         "transform": {"position": [round(x + nx * edge * s, 3), round(y, 3),
                                                    round(z + nz * edge * s, 3)]}})
    return {"objects": [{"name": "TierLayout", "children": objs}]}


# --- pictures -----------------------------------------------------------------------------------

def career_group(race_id):
    """The career whose colour a race's pictures take."""
    return (race_id - 1) // 10 if race_id <= 40 else 4 if race_id < PRO_SETS[0][0] else 2


def pictures(races, tracks):
    pics = os.path.join(EVENTS, "Pics")
    for r in races:
        rid = r["Challenge_ID"]
        track = tracks[track_of(rid)]
        race_picture(os.path.join(pics, "Race_%d.png" % rid), career_group(rid), track, 336, 128)
        race_picture(os.path.join(pics, "Button_%d.png" % rid), career_group(rid), track, 144, 54)
    for k, colour in enumerate([(183, 28, 28), (21, 101, 192)]):
        # The pro sets' pictures: the set's colour with a chequer band, one per set.
        def pro_pixel(x, y, c=colour):
            band = 40 <= y < 56 and ((x // 8) + (y // 8)) % 2 == 0
            shade = 1.0 - 0.4 * x / 168
            return bytes(tuple(min(255, int(v * shade * (1.6 if band else 1.0))) for v in c) + (255,))
        write_png(os.path.join(pics, "ProSet_%d.png" % k), 168, 64, pro_pixel)
    write_png(os.path.join(pics, "Win.png"), 96, 36,
              lambda x, y: bytes((255, 200 + (x * 55) // 96, 60, 255)))


def main():
    if sys.argv[1:] == ["--briefing"]:
        # The briefing and results alone: the rest of this output is edited further by later tools.
        write(os.path.join(EVENTS, "ChallengeSetup.json"), briefing())
        ui.write(os.path.join(RES, "Replay", "GhostSwitch.json"), ghost_switch())
        write(os.path.join(EVENTS, "Results.json"), results(False))
        write(os.path.join(EVENTS, "ResultsOnline.json"), results(True))
        return
    tracks = load_tracks()
    ids = list(range(1, 41)) + EVENT_RACES + PRO_SETS[0] + PRO_SETS[1]
    races = [race_record(i, tracks) for i in ids]
    if sys.argv[1:] == ["--pictures"]:
        # The pictures alone, like --briefing: safe to rerun over edited output.
        pictures(races, tracks)
        return
    write(os.path.join(RES, "RaceList.json"),
          {"name": "RaceList", "components": [{"type": "RaceList", "Race": races}]})
    write(os.path.join(EVENTS, "ChallengeSetup.json"), briefing())
    write(os.path.join(EVENTS, "RestrictionPanel.json"), restriction_panel())
    write(os.path.join(EVENTS, "Results.json"), results(False))
    write(os.path.join(EVENTS, "ResultsOnline.json"), results(True))
    write(os.path.join(EVENTS, "Loading.json"), loading())
    write(os.path.join(EVENTS, "CareerLists.json"), career_lists(races, tracks))
    pictures(races, tracks)
    scenes = []
    for r in races:
        style = LAYOUTS.get(r["Challenge_ID"])
        if not style:
            continue
        for tier in TIERS[1:]:
            name = layout_scene(r["Challenge_ID"], tier)
            write(os.path.join(SCENES, name + ".json"), tier_scene(r, tier, style, tracks))
            scenes.append(name)
    print("races: %d, tier scenes: %s" % (len(races), ", ".join(scenes)))


if __name__ == "__main__":
    main()
