"""The garage generator's building blocks: the look (colours, sizes), widget helpers that write
scene-file objects, the small pictures (flags, lock) and the template writer.
Python 3 standard library only.
"""
import json
import math
import os

from png_writer import write_png

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CONTENT = os.path.join(ROOT, "content")
RES = os.path.join(CONTENT, "resources")

# --- look --------------------------------------------------------------------------------------
ACCENT = "#F2C230"
DANGER = "#E5484D"
GLASS = "#101418D0"
GLASS_DARK = "#0B0F14EE"
BORDER = "#FFFFFF30"
TEXT = "#EEF1F4"
MUTED = "#9AA4AE"
OK_GREEN = "#3FB950"
TILE = "#1B2229"
F_BODY, F_LABEL, F_VALUE, F_TITLE = 24, 20, 40, 52


def rect(pos=(0, 0), size=(100, 100), anchor=None, pivot=None):
    r = {"pos": list(pos), "size": list(size)}
    if anchor:
        r["anchor"] = anchor
    if pivot:
        r["pivot"] = list(pivot)
    return r


def top_left(pos, size):
    """A rectangle hung from its parent's top-left corner."""
    return rect(pos, size, "top-left", (0, 1))


def obj(name, r, components=(), children=(), active=True):
    o = {"name": name, "rect": r, "components": list(components), "children": list(children)}
    if not active:
        o["active"] = False
    return o


def image(color, sprite=None, raycast=True, **extra):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    if not raycast:
        c["raycastTarget"] = False
    c.update(extra)
    return c


def text(name, r, value, size=F_BODY, align="MiddleLeft", color=TEXT, bold=False, key=True, upper=False):
    """A label; with `key` its text is a localisation key, translated when it is created."""
    comps = [{"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": color,
              "bold": bold, "raycastTarget": False}]
    if key:
        comps.append({"type": "LocalTxt", "ToUpper": upper})
    return obj(name, r, comps)


def call(target, method, arg=None, find=False):
    c = {("find" if find else "target"): target, "call": method}
    if arg is not None:
        c["arg"] = arg
    return c


def colors(normal, highlighted, pressed, selected):
    return {"normalColor": normal, "highlightedColor": highlighted, "pressedColor": pressed,
            "selectedColor": selected, "disabledColor": "#FFFFFF40"}


# The selected colour is the keyboard and pad focus: an amber tint that cannot pass for the hover.
BTN_COLORS = colors("#222A33", "#2E3843", "#F2C230", "#6A5518")
ACCENT_COLORS = colors("#F2C230", "#FFD75A", "#C99A1A", "#FFF0B8")
TILE_COLORS = colors(TILE, "#27313B", "#F2C230", "#3B3420")


def border(thickness=2, color=BORDER):
    """A 1 px light frame (2 units at 1080) drawn by four bars along the edges."""
    t = thickness
    return [obj("Edge_T", rect((0, 0), (0, t), "top-stretch"), [image(color, raycast=False)]),
            obj("Edge_B", rect((0, 0), (0, t), "bottom-stretch"), [image(color, raycast=False)]),
            obj("Edge_L", rect((0, 0), (t, 0), "left-stretch"), [image(color, raycast=False)]),
            obj("Edge_R", rect((0, 0), (t, 0), "right-stretch"), [image(color, raycast=False)])]


def panel(name, r, children=(), components=(), color=GLASS, active=True, framed=True):
    return obj(name, r, [image(color)] + list(components), (border() if framed else []) + list(children), active)


def button(name, r, label, calls, size=F_BODY, accent=False, key=True, extra=(), children=(), align="MiddleCenter",
           active=True):
    w, h = r["size"]
    label_color = "#15181C" if accent else TEXT
    kids = [text("Label", rect((0, 0), (w - 24, h)), label, size, align, label_color, bold=True, key=key,
                 upper=True)] + list(children)
    comps = [image("#FFFFFF"), {"type": "Button", "onClick": calls, "colors": ACCENT_COLORS if accent else BTN_COLORS}]
    return obj(name, r, comps + list(extra), kids, active)


def heading(name, pos, value, anchor="top-left", width=900):
    return text(name, rect(pos, (width, 70), anchor, (0, 0.5)), value, F_TITLE, "MiddleLeft", TEXT, bold=True,
                upper=True)


def credits(n):
    return "%d CR." % n


# --- pictures ------------------------------------------------------------------------------------

def rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def flag(name, painter, w=96, h=64):
    def pixel(x, y):
        r, g, b = painter(x / w, y / h)
        return bytes((r, g, b, 255))
    write_png(os.path.join(RES, "Garage", "Pics", "Flag_%s.png" % name), w, h, pixel)


def flags():
    red, white, blue = rgb("#C8102E"), rgb("#FFFFFF"), rgb("#012169")

    def britain(u, v):
        # Simplified union flag: blue field, white saltire, red cross on a white cross.
        x, y = u - 0.5, v - 0.5
        if abs(x) < 0.06 or abs(y) < 0.09:
            return red
        if abs(x) < 0.1 or abs(y) < 0.15:
            return white
        if abs(x * 0.667 - y) < 0.06 or abs(x * 0.667 + y) < 0.06:
            return white
        return blue

    def germany(u, v):
        return rgb("#000000") if v < 1 / 3 else rgb("#DD0000") if v < 2 / 3 else rgb("#FFCE00")

    def italy(u, v):
        return rgb("#009246") if u < 1 / 3 else white if u < 2 / 3 else rgb("#CE2B37")

    def japan(u, v):
        return rgb("#BC002D") if (u - 0.5) ** 2 * 2.25 + (v - 0.5) ** 2 < 0.09 else white

    def usa(u, v):
        if u < 0.42 and v < 0.54:
            star = (int(u * 24) % 2 == 0) and (int(v * 18) % 2 == 1)
            return white if star else rgb("#3C3B6E")
        return rgb("#B22234") if int(v * 13) % 2 == 0 else white

    for name, p in (("GB", britain), ("GER", germany), ("ITA", italy), ("JAP", japan), ("USA", usa)):
        flag(name, p)

    def lock(x, y):
        # A padlock badge: shackle arc above a body, in the accent colour on transparent.
        u, v = x / 64, y / 64
        a = rgb(ACCENT)
        body = 0.18 < u < 0.82 and 0.45 < v < 0.9
        d = math.hypot(u - 0.5, v - 0.45)
        shackle = v < 0.48 and 0.2 < d < 0.3
        keyhole = math.hypot(u - 0.5, v - 0.62) < 0.06 or (abs(u - 0.5) < 0.025 and 0.62 < v < 0.78)
        if (body and not keyhole) or shackle:
            return bytes(a + (255,))
        return bytes((0, 0, 0, 0))
    write_png(os.path.join(RES, "Garage", "Pics", "Lock.png"), 64, 64, lock)


def write(path, data):
    # Compact: the section templates are large trees of small objects.
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, separators=(",", ":"), ensure_ascii=False)
        f.write("\n")


def rewrite_refs(node, prefix, root):
    """Paths into the template become template-relative; calls leaving it find their target."""
    if isinstance(node, list):
        for v in node:
            rewrite_refs(v, prefix, root)
        return
    if not isinstance(node, dict):
        return
    for k, v in list(node.items()):
        if k in ("ref", "target") and isinstance(v, str):
            if v == prefix or v.startswith(prefix + "/"):
                node[k] = root + v[len(prefix):]
            elif k == "target":
                del node[k]
                node["find"] = v
            else:
                raise SystemExit("reference %s leaves the template %s" % (v, prefix))
        else:
            rewrite_refs(v, prefix, root)


def extract(parent, parent_path, name, templates):
    """Moves child `name` of `parent` into its own template "Garage/<name>"."""
    for i, ch in enumerate(parent["children"]):
        if ch.get("name") == name:
            rewrite_refs(ch, parent_path + "/" + name, name)
            templates[name] = ch
            parent["children"][i] = {"template": "Garage/" + name}
            return ch
    raise SystemExit("no %s under %s" % (name, parent_path))


# --- pop-up templates ------------------------------------------------------------------------------------

def dim():
    return image("#05070ACC")


def dialog_yes_no():
    box = panel("Box", rect((0, 0), (760, 340)), [
        text("Txt", rect((0, 50), (680, 150)), "", F_BODY + 6, "MiddleCenter", TEXT, bold=True, key=False),
        # Both plain: the focus tint alone marks the choice (a bright Yes would read as chosen).
        button("Yes", rect((-180, 60), (300, 76), "bottom", (0.5, 0.5)), "Garage.Yes",
               [call("DialogYN", "UI_Dialog_YesNo.Yes")], F_BODY + 2),
        button("No", rect((180, 60), (300, 76), "bottom", (0.5, 0.5)), "Garage.No",
               [call("DialogYN", "UI_Dialog_YesNo.No")], F_BODY + 2),
    ], color=GLASS_DARK)
    return obj("DialogYN", {}, [{"type": "Canvas", "sortingOrder": 60}, dim(),
                                {"type": "UI_Dialog_YesNo", "Txt": {"ref": "DialogYN/Box/Txt"},
                                 # Focus on the safe answer: a stray Enter or pad confirm must not quit.
                                 "FirstSelected": {"ref": "DialogYN/Box/No"}}], [box])


def panel_info():
    box = panel("Box", rect((0, 0), (760, 340)), [
        text("Txt", rect((0, 50), (680, 170)), "", F_BODY + 4, "MiddleCenter", TEXT, key=False),
        button("Ok", rect((0, 60), (300, 76), "bottom", (0.5, 0.5)), "Garage.Ok",
               [call("PanelInfo", "InfoPanel.Close")], F_BODY + 2, accent=True),
    ], color=GLASS_DARK)
    return obj("PanelInfo", {}, [{"type": "Canvas", "sortingOrder": 60}, dim(),
                                 {"type": "InfoPanel", "Txt": {"ref": "PanelInfo/Box/Txt"}}], [box])


def new_item(name, title_key):
    box = panel("Box", rect((0, 0), (880, 560)), [
        text("Title", rect((0, -30), (800, 60), "top", (0.5, 1)), title_key, F_TITLE - 6, "MiddleCenter", ACCENT,
             bold=True, upper=True),
        obj("Pic", rect((0, 10), (620, 320)), [image("#FFFFFF", raycast=False, preserveAspect=True)]),
        text("Hint", rect((0, 40), (800, 40), "bottom", (0.5, 0.5)), "Garage.TapToContinue", F_LABEL, "MiddleCenter",
             MUTED, upper=True),
    ], color=GLASS_DARK)
    return obj(name, {}, [{"type": "Canvas", "sortingOrder": 55}, dim(),
                          {"type": "NewItemShow", "Pic": {"ref": name + "/Box/Pic"}}], [box])


def red_dot():
    return obj("New_car", rect((-10, -10), (22, 22), "top-right", (0.5, 0.5)), [image(DANGER, raycast=False)])


def green_mark():
    return obj("filter_car", rect((10, -10), (30, 30), "top-left", (0.5, 0.5)), [image(OK_GREEN, raycast=False)],
               [obj("Tick", rect((0, 0), (30, 30)), [{"type": "Text", "text": "✓", "fontSize": 22, "bold": True,
                                                      "alignment": "MiddleCenter", "color": "#FFFFFF",
                                                      "raycastTarget": False}])])
