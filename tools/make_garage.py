#!/usr/bin/env python3
"""Writes the garage: its scene, the menus over the showroom and the pop-up templates.

Outputs (left in the tree, rerun after changing this file, make_cars.py or the race catalogue):
  content/scenes/Garage.json                     the showroom, camera viewpoints and every section
  content/resources/DialogYN.json, PanelInfo.json   yes/no and information pop-ups
  content/resources/ShowNewCar.json, ShowNewWheel.json   won-item pop-ups
  content/resources/New_car.json, filter_car.json        the red new-item and green restriction marks
  content/resources/Garage/Pics/*.png            origin flags and the lock badge

The layout is in canvas units of the 1920x1080 reference screen. Everything is anchored to a
screen edge, so a 4:3 screen (about 1650 units wide) keeps every panel on screen.
Python 3 standard library only.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_cars  # noqa: E402  (the car and paint catalogues)
from garage_ui import *  # noqa: E402,F401,F403  (the look and the widget helpers)

# Unlock prices of tracks 2 to 11, credits (track 1 is always open).
TRACK_PRICES = {2: 8000, 3: 12000, 4: 16000, 5: 20000, 6: 25000, 7: 30000, 8: 36000, 9: 42000,
                10: 50000, 11: 60000}
CAREERS = ["Beginner", "Amateur", "Professional", "Special"]


# --- catalogues read from the content ---------------------------------------------------------------

def load(path):
    with open(path) as f:
        return json.load(f)


def races():
    return load(os.path.join(RES, "RaceList.json"))["components"][0]["Race"]


def track_titles():
    out = {}
    for n in range(1, 12):
        out[n] = load(os.path.join(CONTENT, "tracks", "track_%d.json" % n))["title"]
    return out


def wheel_catalogue():
    showroom = load(os.path.join(RES, "Garage", "Showroom.json"))
    gm = [c for c in showroom["children"] if c["name"] == "GameManager"][0]["components"][0]
    return gm["WheelsList"], gm["Car_Colors"]


# --- main menu -------------------------------------------------------------------------------------

SECTIONS = [
    ("Btn_Career", "Garage.Career", [call("Canvas", "Menu_Manager.SlideCarrer")]),
    ("Btn_Events", "Garage.Events", [call("Canvas", "Menu_Manager.SlideEvents")]),
    ("Btn_Cars", "Garage.Cars", [call("Canvas", "Menu_Manager.To_Car_Selection_Menu")]),
    ("Btn_Paint", "Garage.Paint", [call("Canvas", "Menu_Manager.To_Paint_Selection_Menu")]),
    ("Btn_Wheels", "Garage.Wheels", [call("Canvas", "Menu_Manager.To_Wheel_Selection_Menu")]),
    ("Btn_Tuning", "Garage.Tuning", [call("Canvas", "Menu_Manager.To_Tuning_Section")]),
    ("Btn_Tracks", "Garage.Tracks", [call("Canvas", "Menu_Manager.To_Track_Section")]),
    ("Btn_Options", "Garage.Options", [call("Canvas", "Menu_Manager.To_Options_Screen")]),
    ("Btn_Quit", "Garage.Quit", [call("Canvas", "Menu_Manager.Quit_Game")]),
]


def home_page():
    kids = []
    y = 0
    for i, (name, label, calls) in enumerate(SECTIONS):
        extra, marks = [], []
        if name == "Btn_Cars":
            extra = [{"type": "UI_Pnl_NewCar", "Id": "MainMenu"}]
        if name == "Btn_Wheels":
            # One entry stands for the customisation entry and the wheel tab: a won wheel set
            # marks it through either key, and a tap clears both.
            extra = [{"type": "UI_Pnl_NewCar", "Id": "MainMenu_Custom"}, {"type": "UI_Pnl_NewCar", "Id": "Custom_Wheel"}]
        if name == "Btn_Quit":
            y -= 24  # a gap before leaving the game
        b = button(name, rect((0, y), (460, 78), "top-left", (0, 1)), label, calls, F_BODY + 4, extra=extra,
                   align="MiddleLeft")
        kids.append(b)
        y -= 90
    column = obj("Sections", rect((60, -150), (460, -y), "top-left", (0, 1)),
                 [{"type": "HideCustomization", "Btn": [{"ref": "Canvas/MainMenu/Main/Strip/Home/Sections/Btn_Paint"},
                                                         {"ref": "Canvas/MainMenu/Main/Strip/Home/Sections/Btn_Wheels"},
                                                         {"ref": "Canvas/MainMenu/Main/Strip/Home/Sections/Btn_Tuning"}]}],
                 kids)
    return obj("Home", rect((0, 0), (1900, 0), "left-stretch", (0, 0.5)), [], [column, reward_button(), photo_button()])


def reward_button():
    """The sponsor break's button: pays the plan's next reward, covered while breaks are blocked."""
    base = "Canvas/MainMenu/Main/Strip/Home/BtnReward"
    reward = text("Reward", rect((0, -22), (420, 40)), "", F_BODY + 4, "MiddleCenter", ACCENT, bold=True, key=False)
    block = obj("Block", rect((0, 0), (0, 0), "stretch"), [image("#0B0F14")], [
        text("Caption", rect((0, 20), (420, 34)), "Promo.NextBreak", F_LABEL, "MiddleCenter", TEXT, upper=True),
        text("Timer", rect((0, -20), (420, 44)), "00:00:00", F_BODY + 8, "MiddleCenter", ACCENT, bold=True, key=False)],
        active=False)
    # Beside the sections column, inside the 4:3 width.
    b = button("BtnReward", rect((580, 40), (460, 120), "bottom-left", (0, 0)), "Promo.Watch",
               [call("Canvas", "Menu_Buttons.Watch_Rewarded_AD")], F_BODY,
               extra=[{"type": "RewardControl", "RewardLabel": {"ref": base + "/Reward", "component": "Text"}},
                      {"type": "ADS_Enabled", "Block": {"ref": base + "/Block"},
                       "Timer": {"ref": base + "/Block/Timer", "component": "Text"}}],
               children=[reward, block])
    b["children"][0]["rect"] = rect((0, 24), (436, 50))  # the caption above the reward
    return b


# --- photo mode ------------------------------------------------------------------------------------

PHOTO_BUTTON = "Canvas/MainMenu/Main/Strip/Home/BtnPhoto"
# Hidden while photo mode is on: the menus, the title, the balances, the focus pointer, the pilot
# panel and the rate prompt's panel (its root keeps the prompt's timer running).
PHOTO_HIDE = ["Canvas/MainMenu", "Canvas/Title", "Canvas/PilotPanel", "Showroom/Showroom_Canvas",
              "FocusPointer"]


def photo_button():
    """The main page's way into photo mode. The camera layer adds photo mode to the garage once it
    has loaded and binds this button to its shutter (the scene names no camera types); the
    Menu_Manager's Photo_Button and Photo_Hide tell it which button and what to hide."""
    # Beside the sponsor break, inside the 4:3 width.
    return button("BtnPhoto", rect((1060, 40), (320, 120), "bottom-left", (0, 0)), "Garage.Photo", [], F_BODY)


def card(name, r, calls, pic, title_key, info_key):
    w, h = r["size"]
    return obj(name, r, [image("#FFFFFF"), {"type": "Button", "onClick": calls, "colors": TILE_COLORS}],
               border() + [
                   obj("Pic", rect((0, 0), (w * 0.42, 0), "left-stretch", (0, 0.5)),
                       [image("#FFFFFF", pic, raycast=False)]),
                   text("Name", rect((w * 0.42 + 24, -28), (w * 0.58 - 40, 50), "top-left", (0, 1)), title_key,
                        F_VALUE - 14, "MiddleLeft", TEXT, bold=True, upper=True),
                   text("Info", rect((w * 0.42 + 24, -84), (w * 0.58 - 40, 90), "top-left", (0, 1)), info_key,
                        F_LABEL - 1, "UpperLeft", MUTED),
                   obj("Stripe", rect((0, 0), (0, 6), "bottom-stretch"), [image(ACCENT, raycast=False)]),
               ])


def careers_page(groups):
    # The strip shows this block at x = -1900 (SlideCarrer) with the events block to its right.
    kids = [heading("Heading", (0, -150), "Garage.Career", "top-left")]
    for i, (career, rs) in enumerate(groups[:4]):
        col, row = i % 2, i // 2
        kids.append(card("Card_" + career, rect((col * 450, -240 - row * 250), (430, 230), "top-left", (0, 1)),
                         [call("Canvas", "Main_Menu_Controller_New.To_Career_" + career)], rs[0]["ButtonPic"],
                         "Garage.Career." + career, "Garage.RaceCount"))
    return obj("Careers", rect((1960, 0), (880, 0), "left-stretch", (0, 0.5)), [], kids)


def events_page(event_races):
    # Shown at x = -2900 (SlideEvents); the online event card follows at -3300.
    kids = [heading("Heading", (0, -150), "Garage.Events", "top-left"),
            card("Card_Special", rect((0, -240), (430, 230), "top-left", (0, 1)),
                 [call("Canvas", "Main_Menu_Controller_New.To_SpecialEvents")], event_races[0]["ButtonPic"],
                 "Garage.SpecialEvents", "Garage.SpecialEventsInfo"),
            online_slot()]
    return obj("Events", rect((2960, 0), (880, 0), "left-stretch", (0, 0.5)), [], kids)


def online_slot():
    """The weekly online event's card under the special events (Online/OnlineEvent, written by
    tools/make_online.py): its count-down, its notices, and the way into the online screen."""
    card_rect = {"anchor": "stretch", "pos": [0, 0], "size": [0, 0], "pivot": [0.5, 0.5]}
    return obj("OnlineSlot", rect((0, -490), (430, 230), "top-left", (0, 1)), [],
               [{"template": "Online/OnlineEvent", "rect": card_rect}])


def race_tile(r, titles, page, x, y):
    rid = r["Challenge_ID"]
    name = "Race_%d" % rid
    cups = []
    for k, (tier, suffix) in enumerate(zip(["Easy", "Normal", "Hard"], ["", "_Normal", "_Hard"])):
        cup_path = "Canvas/MainMenu/%s/Grid/%s/Cups/Cup%s/Won" % (page, name, tier)
        cups.append(obj("Cup" + tier, rect((k * 34, 0), (28, 28), "left", (0, 0.5)),
                        [image("#FFFFFF22", raycast=False),
                         {"type": "RaceComplete", "Challenge_ID": rid, "VariantID": suffix, "Cup": {"ref": cup_path}}],
                        [obj("Won", rect((0, 0), (28, 28)), [image(ACCENT, raycast=False)], active=False)]))
    track = titles.get(int(r["SceneName"].split("_")[-1]), "") if r["SceneName"].startswith("track_") else ""
    return obj(name, rect((x, y), (500, 128), "top-left", (0, 1)),
               [image("#FFFFFF"), {"type": "Button", "onClick": [call("Canvas", "CareerList.StartRace", rid)],
                                   "colors": TILE_COLORS}],
               [obj("Pic", rect((10, 0), (150, 108), "left", (0, 0.5)),
                    [image("#FFFFFF", r["ButtonPic"], raycast=False, preserveAspect=True)]),
                text("Title", rect((176, -14), (310, 40), "top-left", (0, 1)), r["Title"], F_BODY, bold=True, key=False),  # race names are names
                text("Track", rect((176, -54), (310, 30), "top-left", (0, 1)), track, F_LABEL - 2, color=MUTED,
                     key=False),
                obj("Cups", rect((176, 22), (120, 28), "bottom-left", (0, 0.5)), [], cups)])


def race_page(page, title_key, rs, titles, active=False):
    tiles = []
    for k, r in enumerate(rs):
        col, row = k % 3, k // 3
        tiles.append(race_tile(r, titles, page, 520 * col, -140 * row))
    rows = (len(rs) + 2) // 3
    grid = obj("Grid", rect((60, -240), (1540, 140 * rows), "top-left", (0, 1)), [], tiles)
    return obj(page, rect((0, 0), (0, 0), "stretch"), [], [
        heading("Heading", (60, -150), title_key),
        grid,
        button("Back", rect((60, 100), (220, 64), "bottom-left", (0, 0)), "Garage.Back",
               [call("Canvas", "Main_Menu_Controller_New.To_Main_Menu")]),
    ], active)


def main_menu(all_races, titles):
    groups = [(c, [r for r in all_races if (r["Challenge_ID"] - 1) // 10 == i and r["Challenge_ID"] <= 40])
              for i, c in enumerate(CAREERS)]
    # The weekly online race is the online screen's; the others past 40 are the calendar events.
    groups = [(c, [r for r in rs if r.get("OnLine") is not True]) for c, rs in groups]
    event_races = [r for r in all_races if r["Challenge_ID"] > 40]
    strip = obj("Strip", rect((0, 0), (0, 0), "stretch"), [], [home_page(), careers_page(groups),
                                                               events_page(event_races)])
    # The main page: the sliding strip and its way home, hidden together while a race page shows.
    main = obj("Main", rect((0, 0), (0, 0), "stretch"),
               [{"type": "HideMMBtn", "Obj": {"ref": "Canvas/MainMenu/Main/Strip"}, "pos": [0, 0],
                 "HideObj": {"ref": "Canvas/MainMenu/Main/StripBack"}}],
               [strip, button("StripBack", rect((60, 100), (220, 64), "bottom-left", (0, 0)), "Garage.Back",
                              [call("Canvas", "Menu_Manager.SlideHome")], active=False)])
    pages = [main]
    for career, rs in groups:
        pages.append(race_page("Career_" + career, "Garage.Career." + career, rs, titles))
    # The calendar's races are on the event pages (Events/SpecialEvents), never in a list here.
    return obj("MainMenu", rect((0, 0), (0, 0), "stretch"), [], pages)


# --- car browser ------------------------------------------------------------------------------------

ORIGIN_LABEL = {"Britain": "Britain", "Germany": "Germany", "Italy": "Italy", "Japan": "Japan", "USA": "USA"}


def car_tile(car, x):
    cid = car["id"]
    price = "Garage.PrizeCar" if car["owned"] == 3 else ("Garage.Starter" if car["price"] == 0 else None)
    layout = car["layout"].replace("_", "")
    kids = [obj("Pic", rect((0, -8), (248, 124), "top", (0.5, 1)),
                [image("#FFFFFF", "Torvane_Cars/Pics/Car_%d" % cid, raycast=False, preserveAspect=True)]),
            text("Name", rect((14, 74), (250, 34), "bottom-left", (0, 0.5)), car["title"], F_LABEL + 2, bold=True,
                 key=False),
            text("Origin", rect((14, 44), (120, 28), "bottom-left", (0, 0.5)), ORIGIN_LABEL[car["origin"]],
                 F_LABEL - 3, color=MUTED),
            # The drive layout in the language's short form, then the score multiplier.
            text("Class", rect((-74, 44), (90, 28), "bottom-right", (1, 0.5)), "Drive.Short." + layout, F_LABEL - 3,
                 "MiddleRight", color=MUTED),
            text("Mult", rect((-14, 44), (60, 28), "bottom-right", (1, 0.5)), "·  x%g" % car["mult"], F_LABEL - 3,
                 "MiddleRight", color=MUTED, key=False),
            text("Price", rect((14, 16), (250, 28), "bottom-left", (0, 0.5)),
                 price or credits(car["price"]), F_LABEL - 1, color=ACCENT, bold=True, key=price is not None,
                 upper=price is not None),
            obj("Selected", rect((0, 0), (0, 0), "stretch"), [], border(4, ACCENT), active=False)]
    return obj("Car_%d" % cid, rect((x, 0), (264, 250), "left", (0, 0.5)),
               [image("#FFFFFF"),
                {"type": "Button", "onClick": [call("Canvas", "Menu_Buttons.Show_Car", cid)], "colors": TILE_COLORS},
                {"type": "UI_Pnl_NewCar", "Id": "Car_ID_%d" % cid, "FilterCar": True},
                {"type": "ScrollFocused", "Scroll": {"ref": "Canvas/CarSelection/List"}}], kids,
               active=car["owned"] != 3)


def car_selection():
    cars = make_cars.CARS
    tiles = [car_tile(c, 12 + 276 * i) for i, c in enumerate(cars)]
    width = 12 + 276 * len(cars)
    lst = obj("List", rect((0, 100), (-120, 270), "bottom-stretch", (0.5, 0)),
              [image(GLASS), {"type": "ScrollRect", "content": {"ref": "Canvas/CarSelection/List/Content"},
                              "horizontal": True, "vertical": False}, {"type": "RectMask2D"}],
              border() + [obj("Content", rect((0, 0), (width, 270), "left", (0, 0.5)), [], tiles)])
    info = panel("Info", rect((-60, -130), (500, 560), "top-right", (1, 1)), [
        text("Name", rect((28, -24), (440, 56), "top-left", (0, 1)), "", F_VALUE - 4, bold=True, key=False),
        obj("Flag", rect((-28, -32), (60, 40), "top-right", (1, 1)), [image("#FFFFFF", raycast=False,
                                                                            preserveAspect=True)]),
        obj("Rule", rect((0, -96), (-56, 2), "top-stretch"), [image(BORDER, raycast=False)]),
        text("Multiplier", rect((28, -120), (440, 40), "top-left", (0, 1)), "", F_BODY, key=False),
        text("Era", rect((28, -166), (440, 40), "top-left", (0, 1)), "", F_BODY, key=False),
        text("Aspiration", rect((28, -212), (440, 40), "top-left", (0, 1)), "", F_BODY, key=False),
        text("Drive", rect((28, -258), (440, 40), "top-left", (0, 1)), "", F_BODY, key=False),
        text("Cost", rect((28, -330), (440, 56), "top-left", (0, 1)), "", F_VALUE - 6, color=ACCENT, bold=True,
             key=False),
        button("Buy", rect((28, 104), (444, 76), "bottom-left", (0, 0)), "Garage.BuyCar",
               [call("Canvas", "Menu_Buttons.Buy_Car_Button")], F_BODY + 2, accent=True, align="MiddleLeft",
               children=[text("Cost2", rect((-16, 0), (220, 40), "right", (1, 0.5)), "", F_LABEL, "MiddleRight",
                              "#15181C", bold=True, key=False)]),
        button("Select", rect((28, 104), (444, 76), "bottom-left", (0, 0)), "Garage.SelectCar",
               [call("Canvas", "Menu_Buttons.Select_Car_Button")], F_BODY + 2, accent=True, active=False),
        button("Back", rect((28, 20), (444, 64), "bottom-left", (0, 0)), "Garage.Back",
               [call("Canvas", "Menu_Manager.To_Main_Menu_Screen_From_Car_Shop")]),
    ])
    return obj("CarSelection", rect((0, 0), (0, 0), "stretch"), [{"type": "UiCarSelect"}],
               [heading("Heading", (60, -150), "Garage.Cars"), info, lst], active=False)


# --- paint shop ---------------------------------------------------------------------------------------

PAINT_GROUPS = [("Paint_Usual", "Garage.Paint.Usual", range(0, 38)), ("Paint_Matte", "Garage.Paint.Matte", range(38, 50)),
                ("Paint_Chrome", "Garage.Paint.Chrome", range(50, 58)),
                ("Paint_Special", "Garage.Paint.Special", range(58, 62))]


def paint_colour(p):
    r, g, b = p["color"][:3]
    return "#%02X%02X%02XFF" % (round(r * 255), round(g * 255), round(b * 255))


def paint_shop(paints):
    blocks, y = [], -20
    cols, cell = 10, 62
    for name, key, ids in PAINT_GROUPS:
        ids = list(ids)
        rows = (len(ids) + cols - 1) // cols
        sw = []
        for k, i in enumerate(ids):
            p = paints[i]
            shine = [obj("Shine", rect((0, -4), (-12, 10), "top-stretch", (0.5, 1)), [image("#FFFFFF55", raycast=False)])]
            sw.append(obj("Swatch_%d" % i, rect(((k % cols) * cell, -(k // cols) * cell), (54, 54), "top-left", (0, 1)),
                          [image(paint_colour(p)), {"type": "Button", "onClick": [call(
                              "Canvas/Paint", "Color_Buttons.Button_Color_ID%d" % i)],
                              "colors": colors("#FFFFFF", "#FFFFFF", "#C8C8C8", "#FFFFFF")}], shine))
        h = 40 + rows * cell
        blocks.append(obj(name, rect((24, y), (cols * cell, h), "top-left", (0, 1)), [], [
            text("Caption", rect((0, 0), (cols * cell, 34), "top-left", (0, 1)), key, F_LABEL, color=MUTED,
                 upper=True),
            obj("Swatches", rect((0, -40), (cols * cell, rows * cell), "top-left", (0, 1)), [], sw)]))
        y -= h + 12
    grid = panel("Swatches", rect((60, -240), (10 * cell + 40, -y + 8), "top-left", (0, 1)), blocks)
    buy = panel("Buy", rect((-60, 100), (500, 290), "bottom-right", (1, 0)), [
        text("PriceCaption", rect((28, -22), (440, 30), "top-left", (0, 1)), "Garage.Price", F_LABEL, color=MUTED,
             upper=True),
        text("Price", rect((28, -56), (440, 50), "top-left", (0, 1)), "", F_VALUE - 4, color=ACCENT, bold=True,
             key=False),
        button("BuyPaint", rect((28, 100), (444, 70), "bottom-left", (0, 0)), "Garage.BuyPaint",
               [call("Canvas/Paint", "Color_Buttons.Purchase_Color")], F_BODY + 2, accent=True),
        button("Back", rect((28, 20), (444, 64), "bottom-left", (0, 0)), "Garage.Back",
               [call("Canvas/Paint", "Color_Buttons.Exit_Without_Buying"),
                call("Canvas", "Menu_Manager.To_Main_Menu_Screen_From_Tuning_Shop")]),
    ])
    comp = {"type": "Color_Buttons", "Color_Price_Text": {"ref": "Canvas/Paint/Buy/Price"},
            "Menu_Source": {"ref": "Canvas/Paint/Sound"}, "Paint_Select": "Garage/Sounds/UI_Click",
            "Paint_Buy": "Paint", "price": [price_of(i) for i in range(62)]}
    return obj("Paint", rect((0, 0), (0, 0), "stretch"), [comp],
               [heading("Heading", (60, -150), "Garage.Paint"), grid, buy,
                {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": False}]}], active=False)


def price_of(i):
    return 1000 if i <= 17 else 3000 if i <= 25 else 2500 if i <= 41 else 5000


# --- wheel shop --------------------------------------------------------------------------------------

def wheel_shop():
    item = obj("BtnPref", rect((0, 0), (200, 230)),
               [image("#FFFFFF"), {"type": "Button", "onClick": [], "colors": TILE_COLORS},
                {"type": "UI_Pnl_NewCar", "Id": "Wheel_ID_"},
                {"type": "ScrollFocused", "Scroll": {"ref": "Canvas/Wheels/List"}}],
               [obj("Pic", rect((0, -10), (170, 170), "top", (0.5, 1)), [image("#FFFFFF", raycast=False,
                                                                              preserveAspect=True)]),
                text("Price", rect((0, 22), (180, 32), "bottom", (0.5, 0.5)), "", F_LABEL, "MiddleCenter", ACCENT,
                     bold=True, key=False)])
    content = obj("Content", rect((0, 0), (24 * 212 + 24, 250), "left", (0, 0.5)),
                  [{"type": "HorizontalLayoutGroup", "spacing": 12, "padding": {"left": 12, "right": 12, "top": 10, "bottom": 10},
                    "childAlignment": "MiddleLeft", "childControlWidth": False, "childControlHeight": False}], [item])
    lst = obj("List", rect((-260, 100), (-640, 270), "bottom-stretch", (0.5, 0)),
              [image(GLASS), {"type": "ScrollRect", "content": {"ref": "Canvas/Wheels/List/Content"},
                              "horizontal": True, "vertical": False}, {"type": "RectMask2D"}],
              border() + [content])
    buy = panel("Buy", rect((-60, 100), (500, 290), "bottom-right", (1, 0)), [
        text("PriceCaption", rect((28, -22), (440, 30), "top-left", (0, 1)), "Garage.Price", F_LABEL, color=MUTED,
             upper=True),
        text("Price", rect((28, -56), (440, 50), "top-left", (0, 1)), " ", F_VALUE - 4, color=ACCENT, bold=True,
             key=False),
        button("BuyWheels", rect((28, 100), (444, 70), "bottom-left", (0, 0)), "Garage.BuyWheels",
               [call("Canvas/Wheels", "Wheel_Buttons.Purchase_Wheels")], F_BODY + 2, accent=True),
        button("Back", rect((28, 20), (444, 64), "bottom-left", (0, 0)), "Garage.Back",
               [call("Canvas/Wheels", "Wheel_Buttons.Exit_Without_Buying"),
                call("Canvas", "Menu_Manager.To_Main_Menu_Screen_From_Tuning_Shop")]),
    ])
    comp = {"type": "Wheel_Buttons", "Wheel_Price_Text": {"ref": "Canvas/Wheels/Buy/Price"},
            "Wheel_Buy_Button": {"ref": "Canvas/Wheels/Buy/BuyWheels"},
            "BtnPref": {"ref": "Canvas/Wheels/List/Content/BtnPref"}}
    return obj("Wheels", rect((0, 0), (0, 0), "stretch"), [comp],
               [heading("Heading", (60, -150), "Garage.Wheels"), lst, buy], active=False)


# --- tuning ---------------------------------------------------------------------------------------------

def tuning():
    def row(name, y, label, down, up):
        return obj(name, rect((28, y), (444, 64), "top-left", (0, 1)), [], [
            text("Label", rect((0, 0), (200, 64), "left", (0, 0.5)), label, F_BODY, upper=True),
            button("Down", rect((220, 0), (100, 64), "left", (0, 0.5)), "<", [call("Canvas/Tuning", down)], F_BODY,
                   key=False),
            button("Up", rect((340, 0), (100, 64), "left", (0, 0.5)), ">", [call("Canvas/Tuning", up)], F_BODY,
                   key=False)])
    p = panel("Panel", rect((-60, -140), (500, 420), "top-right", (1, 1)), [
        text("Caption", rect((28, -20), (440, 40), "top-left", (0, 1)), "Garage.TuningLooks", F_LABEL, color=MUTED,
             upper=True),
        row("Livery", -80, "Garage.Livery", "Car_Tuner.Change_Livery_Down", "Car_Tuner.Change_Livery_Up"),
        row("Bodykit", -160, "Garage.Bodykit", "Car_Tuner.Change_Bodykit_Down", "Car_Tuner.Change_Bodykit_Up"),
        button("Wash", rect((28, 104), (444, 64), "bottom-left", (0, 0)), "Garage.Wash",
               [call("Canvas/Tuning", "Car_Tuner.Wash")]),
        button("Back", rect((28, 20), (444, 64), "bottom-left", (0, 0)), "Garage.Back",
               [call("Canvas", "Menu_Manager.To_Main_Menu_Screen_From_Tuning_Shop")]),
    ])
    return obj("Tuning", rect((0, 0), (0, 0), "stretch"), [{"type": "Car_Tuner"}],
               [heading("Heading", (60, -150), "Garage.Tuning"), p], active=False)


# --- tracks -----------------------------------------------------------------------------------------------

def track_page(titles):
    cards = []
    comp = {"type": "Tracks"}
    for n in range(1, 12):
        col, row = (n - 1) % 4, (n - 1) // 4
        base = "Canvas/Tracks/Grid/Track_%d" % n
        kids = [text("Number", rect((20, -16), (80, 40), "top-left", (0, 1)), "%02d" % n, F_VALUE - 8, color=ACCENT,
                     bold=True, key=False),
                text("Name", rect((20, -64), (320, 70), "top-left", (0, 1)), titles[n], F_BODY, bold=True, key=False),
                text("Drive", rect((20, 18), (320, 30), "bottom-left", (0, 0.5)), "Garage.FreeDrive", F_LABEL,
                     color=MUTED, upper=True)]
        if n >= 2:
            kids.append(obj("Blocker", rect((0, 0), (0, 0), "stretch"), [image("#0D1116FF")], [
                obj("Lock", rect((20, -16), (44, 44), "top-left", (0, 1)),
                    [image("#FFFFFF", "Garage/Pics/Lock", raycast=False, preserveAspect=True)]),
                text("Name", rect((76, -16), (270, 44), "top-left", (0, 1)), titles[n], F_LABEL + 2, color=TEXT,
                     bold=True, key=False),
                text("Hint", rect((20, -68), (320, 34), "top-left", (0, 1)), "Garage.Locked", F_LABEL - 2,
                     color=MUTED, upper=True),
                button("Buy", rect((20, 16), (320, 60), "bottom-left", (0, 0)), "",
                       [call("Canvas/Tracks", "Tracks.buy_track_%d" % n)], F_LABEL + 2, accent=True, key=False,
                       children=[])]))
            # The buy button reads "UNLOCK  8000 CR.": a caption and the price.
            blocker = kids[-1]
            buy = blocker["children"][-1]
            buy["children"] = [text("Label", rect((16, 0), (150, 60), "left", (0, 0.5)), "Garage.Unlock", F_LABEL + 2,
                                    "MiddleLeft", "#15181C", bold=True, upper=True),
                               text("Price", rect((-16, 0), (150, 60), "right", (1, 0.5)), credits(TRACK_PRICES[n]),
                                    F_LABEL + 2, "MiddleRight", "#15181C", bold=True, key=False)]
            comp["Track_%d_Blocker" % n] = {"ref": base + "/Blocker"}
            comp["Track_%d_Price" % n] = TRACK_PRICES[n]
        comp["Track_%d" % n] = {"ref": base}
        cards.append(obj("Track_%d" % n, rect((col * 380, -row * 200), (360, 184), "top-left", (0, 1)),
                         [image("#FFFFFF"), {"type": "Button", "onClick": [call("Canvas", "Menu_Buttons.Load_Track",
                                                                                "track_%d" % n)],
                                             "colors": TILE_COLORS}], kids))
    grid = obj("Grid", rect((60, -240), (1500, 600), "top-left", (0, 1)), [], cards)
    return obj("Tracks", rect((0, 0), (0, 0), "stretch"), [comp], [
        heading("Heading", (60, -150), "Garage.Tracks"), grid,
        button("Back", rect((60, 100), (220, 64), "bottom-left", (0, 0)), "Garage.Back",
               [call("Canvas", "Menu_Manager.To_Main_Menu_Screen")])], active=False)


# --- options --------------------------------------------------------------------------------------------

def options():
    links = [("MoreGames", "Garage.MoreGames"), ("Facebook", "Garage.Facebook"), ("Instagram", "Garage.Instagram"),
             ("YouTube", "Garage.YouTube"), ("VK", "Garage.VK")]
    items = [text("Controls", rect((0, 0), (444, 36)), "Garage.Controls", F_LABEL, color=MUTED, upper=True),
             button("Buttons", rect((0, 0), (444, 64)), "Garage.ControlsButtons",
                    [call("Canvas", "Menu_Buttons.Controller_Type_UI")]),
             button("Tilt", rect((0, 0), (444, 64)), "Garage.ControlsTilt",
                    [call("Canvas", "Menu_Buttons.Controller_Type_Accel")]),
             text("KeysHint", rect((0, 0), (444, 70)), "Garage.KeysHint", F_LABEL - 1, "UpperLeft", MUTED),
             # The same menus as a paused race, opened over the whole garage canvas.
             button("Settings", rect((0, 0), (444, 64)), "Garage.Settings",
                    [call("Canvas/Options/Panel/Settings", "SettingsMenu.Open")],
                    extra=[{"type": "SettingsMenu", "PhonePref": {"res": "Race/PausePanel"},
                            "DesktopPref": {"res": "Race/PausePanelPC"},
                            "ConsolePref": {"res": "Race/PausePanelSwitch"}, "Parent": {"ref": "Canvas/Options"}}])]
    for name, key in links:
        items.append(button(name, rect((0, 0), (444, 56)), key, [call("Canvas", "Menu_Buttons.%s" % name)], F_LABEL))
    items.append(button("FashionGear", rect((0, 0), (444, 56)), "Garage.FashionGear",
                        [call("Canvas", "Menu_Manager.ToFashionGear")], F_LABEL))
    items.append(button("Back", rect((0, 0), (444, 64)), "Garage.Back",
                        [call("Canvas", "Menu_Manager.To_Main_Menu_Screen")]))
    edges = border()
    for e in edges:
        e["components"].append({"type": "LayoutElement", "ignoreLayout": True})
    p = obj("Panel", rect((60, -240), (500, 400), "top-left", (0, 1)),
            [image(GLASS), {"type": "VerticalLayoutGroup", "spacing": 14,
                            "padding": {"left": 28, "right": 28, "top": 24, "bottom": 24},
                            "childAlignment": "UpperLeft", "childControlWidth": False, "childControlHeight": False,
                            "childForceExpandWidth": False, "childForceExpandHeight": False},
             {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}], edges + items)
    return obj("Options", rect((0, 0), (0, 0), "stretch"), [], [heading("Heading", (60, -150), "Garage.Options"), p],
               active=False)


# --- the scene --------------------------------------------------------------------------------------------

def look_at(pos, target):
    dx, dy, dz = (target[i] - pos[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [round(pitch, 2), round(yaw % 360, 2), 0]


def viewpoint(name, pos, target):
    return {"name": name, "transform": {"position": pos, "rotation": look_at(pos, target)}}


def framed(name, pos, car, fx, fy):
    """A viewpoint at `pos` that shows the point `car` at the screen fraction (fx, fy) (from the
    top left) of a 16:9 screen, so the car stands clear of the section's panels."""
    dx, dy, dz = (car[i] - pos[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    half_v = math.radians(45 / 2)  # the showroom camera's vertical field of view is 45 degrees
    half_h = math.atan(math.tan(half_v) * 16 / 9)
    yaw -= math.degrees(math.atan((fx - 0.5) * 2 * math.tan(half_h)))
    pitch -= math.degrees(math.atan((fy - 0.5) * 2 * math.tan(half_v)))
    return {"name": name, "transform": {"position": pos, "rotation": [round(pitch, 2), round(yaw % 360, 2), 0]}}


def viewpoints():
    # The car stands at the origin. Each section frames it beside its panels: the menus sit left,
    # the info panels right, the lists along the bottom.
    return {"name": "Viewpoints", "children": [
        viewpoint("Target_Main_Menu", [4.6, 1.7, 5.4], [0.9, 0.55, -1.3]),
        viewpoint("Target_Car_Selection", [5.6, 2.4, 4.8], [-0.4, -0.35, 0.9]),
        viewpoint("Target_Wheel_Selection", [3.6, 1.1, 4.0], [0.4, 0.0, 0.1]),
        # The swatches fill the left, the price the lower right: the car stands centre right.
        framed("Target_Paint_Selection", [-5.6, 2.0, 5.6], [0, 0.55, 0], 0.62, 0.45),
        # The tuning panel sits top right: the car's tail shows left of it.
        framed("Target_Tuning_Section", [-5.0, 1.6, -3.8], [0, 0.55, 0], 0.42, 0.56),
        # The track tiles fill the top left: the car stands below them, to the right.
        framed("Target_Track_Section", [4.0, 4.6, 11.0], [0, 0.4, 0], 0.68, 0.8),
    ]}


def canvas(all_races, titles, paints):
    names = {c["id"]: c["title"] for c in make_cars.CARS}
    menu_buttons = {
        "type": "Menu_Buttons",
        "Buy_Car_B": {"ref": "Canvas/CarSelection/Info/Buy"},
        "Select_Car_B": {"ref": "Canvas/CarSelection/Info/Select"},
        "Car_Origin_Image": {"ref": "Canvas/CarSelection/Info/Flag"},
        "Car_Origin_Image_GB": "Garage/Pics/Flag_GB", "Car_Origin_Image_GER": "Garage/Pics/Flag_GER",
        "Car_Origin_Image_ITA": "Garage/Pics/Flag_ITA", "Car_Origin_Image_JAP": "Garage/Pics/Flag_JAP",
        "Car_Origin_Image_USA": "Garage/Pics/Flag_USA",
        "Car_Cost": {"ref": "Canvas/CarSelection/Info/Cost"},
        "Car_Cost2": {"ref": "Canvas/CarSelection/Info/Buy/Cost2"},
        "Car_Era": {"ref": "Canvas/CarSelection/Info/Era"},
        "Aspiration": {"ref": "Canvas/CarSelection/Info/Aspiration"},
        "Car_Multiplier_Text": {"ref": "Canvas/CarSelection/Info/Multiplier"},
        "Type": {"ref": "Canvas/CarSelection/Info/Drive"},
        "Car_Name": {"ref": "Canvas/CarSelection/Info/Name"},
        "Car_Names": [names.get(i, "") for i in range(max(names) + 1)],
        "SecretCars": [{"ref": "Canvas/CarSelection/List/Content/Car_%d" % c["id"]} for c in make_cars.CARS
                       if c["owned"] == 3],
        "Fadeout_Image": {"ref": "Canvas/Fadeout"},
        "LoadingScreen": {"res": "Events/Loading"},
        "MoreGamesUrl": "", "FacebookUrl": "", "InstagramUrl": "", "YouTubeUrl": "", "VKUrl": "",
        "MoreGamesButton": {"ref": "Canvas/Options/Panel/MoreGames"},
        "FacebookButton": {"ref": "Canvas/Options/Panel/Facebook"},
        "InstagramButton": {"ref": "Canvas/Options/Panel/Instagram"},
        "YouTubeButton": {"ref": "Canvas/Options/Panel/YouTube"},
        "VKButton": {"ref": "Canvas/Options/Panel/VK"},
        "TiltButton": {"ref": "Canvas/Options/Panel/Tilt"},
        "Car_Tiles": {"ref": "Canvas/CarSelection/List/Content"},
    }
    menu_manager = {
        "type": "Menu_Manager",
        "Car_Selection_Menu": {"ref": "Canvas/CarSelection"}, "Wheel_Selection_Menu": {"ref": "Canvas/Wheels"},
        "Paint_Selection_Menu": {"ref": "Canvas/Paint"}, "Tuning_Section_Menu": {"ref": "Canvas/Tuning"},
        "Track_Section_Menu": {"ref": "Canvas/Tracks"}, "Options_Menu": {"ref": "Canvas/Options"},
        "New_Menu": {"ref": "Canvas/MainMenu"},
        "Paint_Usual": {"ref": "Canvas/Paint/Swatches/Paint_Usual"},
        "Paint_Chrome": {"ref": "Canvas/Paint/Swatches/Paint_Chrome"},
        "Paint_Matte": {"ref": "Canvas/Paint/Swatches/Paint_Matte"},
        "Paint_Special": {"ref": "Canvas/Paint/Swatches/Paint_Special"},
        "Menu_Camera_Transform": {"ref": "Showroom/Showroom_Camera"},
        "Smooth_Factor": 3.0,
        "MainMenuObj": {"ref": "Canvas/MainMenu/Main/Strip"},
        "FashionGearUrl": "", "FashionGearButton": {"ref": "Canvas/Options/Panel/FashionGear"},
        "Photo_Button": {"ref": PHOTO_BUTTON}, "Photo_Hide": [{"ref": p} for p in PHOTO_HIDE],
        "Back_Buttons": [{"ref": p, "component": "Button"} for p in [
            "Canvas/CarSelection/Info/Back", "Canvas/Paint/Buy/Back", "Canvas/Wheels/Buy/Back",
            "Canvas/Tuning/Panel/Back", "Canvas/Tracks/Back", "Canvas/Options/Panel/Back",
            "Canvas/MainMenu/Career_Beginner/Back", "Canvas/MainMenu/Career_Amateur/Back",
            "Canvas/MainMenu/Career_Professional/Back", "Canvas/MainMenu/Career_Special/Back",
            # The event pages' own: a league page goes back to the cards, the cards to the garage.
            "SpecialEvents/Weekend/Page/Back", "SpecialEvents/Pro/Page/Back",
            "SpecialEvents/Menu/Close", "Canvas/MainMenu/Main/StripBack"]],
    }
    for key, name in (("Target_Main_Menu", "Target_Main_Menu"), ("Target_Car_Selection", "Target_Car_Selection"),
                      ("Target_Wheel_Selection", "Target_Wheel_Selection"),
                      ("Target_Paint_Selection", "Target_Paint_Selection"),
                      ("Target_Tuning_Section", "Target_Tuning_Section"),
                      ("Target_Track_Section", "Target_Track_Section")):
        menu_manager[key] = {"ref": "Viewpoints/" + name}
    controller = {"type": "Main_Menu_Controller_New", "Main_Menu": {"ref": "Canvas/MainMenu/Main"},
                  "Career_Beginner": {"ref": "Canvas/MainMenu/Career_Beginner"},
                  "Career_Amateur": {"ref": "Canvas/MainMenu/Career_Amateur"},
                  "Career_Professional": {"ref": "Canvas/MainMenu/Career_Professional"},
                  "Career_Special": {"ref": "Canvas/MainMenu/Career_Special"},
                  "Special_Events": {"ref": "SpecialEvents/Menu"}}
    # The career list opens the briefings; its pages are this garage's, so it keeps none itself.
    careers = {"type": "CareerList", "Menu": {"ref": "Canvas/MainMenu"}, "ChallengePref": {"res": "Events/ChallengeSetup"},
               "LoadingPref": {"res": "Events/Loading"}, "RestrictionPref": {"res": "Events/RestrictionPanel"},
               "Pages": []}
    title = obj("Title", rect((60, -40), (420, 70), "top-left", (0, 1)),
                [{"type": "Text", "text": "COUNTERSTEER", "fontSize": 44, "alignment": "MiddleLeft", "bold": True,
                  "color": ACCENT, "raycastTarget": False}])
    fade = obj("Fadeout", rect((0, 0), (0, 0), "stretch"),
               [image("#0B0F14FF", raycast=False),
                {"type": "UIImageColorLerp", "Color1": "#0B0F14FF", "Color2": "#0B0F1400", "time": 1.0}])
    return obj("Canvas", {}, [{"type": "Canvas"}, menu_manager, controller, menu_buttons, careers],
               # The title stays over the first second's cover: the game's name on the fade-in.
               [main_menu(all_races, titles), car_selection(), wheel_shop(), paint_shop(paints), tuning(),
                track_page(titles), options(), fade, title,
                # The online account's pilot panel, between the title and the balance.
                {"template": "Online/PilotPanel", "rect": {"anchor": "top", "pos": [0, -30], "size": [760, 60]}},
                # Asks for a rating only once the player has won a few races (see RatePromptSchedule).
                obj("RatePrompt", {}, [{"type": "RatePromptSchedule"}])])


def focus_pointer():
    bars = border(4, ACCENT)
    pointer = obj("Pointer", rect((0, 0), (8, 8), "stretch"), [], bars)
    return obj("FocusPointer", {}, [{"type": "Canvas", "sortingOrder": 40},
                                    {"type": "PointFocus", "Pointer": {"ref": "FocusPointer/Pointer"}}], [pointer])


def scene(all_races, titles, paints):
    return {"objects": [
        {"template": "Garage/Showroom"},
        # The studio's scene-wide light, set afresh on every visit (a race leaves its own).
        {"name": "Showroom_Look", "components": [{"type": "ShowroomLook"}]},
        viewpoints(),
        # Keys and pads start on the first section, so the first arrow or Enter already acts.
        {"name": "EventSystem", "components": [{"type": "EventSystem", "firstSelected": {
            "ref": "Canvas/MainMenu/Main/Strip/Home/Sections/Btn_Career"}}]},
        focus_pointer(),
        canvas(all_races, titles, paints),
        # The calendar's event pages, over the menus; the events card opens them.
        {"name": "SpecialEvents", "template": "Events/SpecialEvents"},
    ]}


def main():
    all_races = races()
    titles = track_titles()
    _, paints = wheel_catalogue()
    flags()
    sc = scene(all_races, titles, paints)
    templates = {}
    root = [o for o in sc["objects"] if o.get("name") == "Canvas"][0]
    main = [c for c in root["children"] if c.get("name") == "MainMenu"][0]
    for page in ["Career_" + c for c in CAREERS]:
        extract(main, "Canvas/MainMenu", page, templates)
    for section in ("MainMenu", "CarSelection", "Wheels", "Paint", "Tuning", "Tracks", "Options"):
        extract(root, "Canvas", section, templates)
    for name, t in templates.items():
        write(os.path.join(RES, "Garage", name + ".json"), t)
    write(os.path.join(CONTENT, "scenes", "Garage.json"), sc)
    write(os.path.join(RES, "DialogYN.json"), dialog_yes_no())
    write(os.path.join(RES, "PanelInfo.json"), panel_info())
    write(os.path.join(RES, "ShowNewCar.json"), new_item("ShowNewCar", "Garage.NewCar"))
    write(os.path.join(RES, "ShowNewWheel.json"), new_item("ShowNewWheel", "Garage.NewWheels"))
    write(os.path.join(RES, "New_car.json"), red_dot())
    write(os.path.join(RES, "filter_car.json"), green_mark())


if __name__ == "__main__":
    main()
