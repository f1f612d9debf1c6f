"""The visible parts of a car for make_cars.py: the lofted shell (car_bodies.py) split into
paint, glass and trim, and what sits on it: lights set into the nose and tail, grille, bumpers
by era, mirrors, exhausts, spoilers, scoops and the tuner's body kits. Meshes only: colliders,
wheel mounts and physics come from the car's data in make_cars.py and never from here.
"""

import math

import car_bodies as cb

# Tinted and glossy: the sky shows in it, the cabin does not need to.
GLASS = {"name": "Glass", "color": [0.106, 0.141, 0.188, 1.0], "floats": {"_Glossiness": 0.95, "_Metallic": 0.1}}
TRIM = {"name": "Trim", "color": [0.06, 0.062, 0.068, 1.0], "floats": {"_Glossiness": 0.3}}
WELL = {"name": "Wheel_Well", "color": [0.035, 0.035, 0.04, 1.0], "floats": {"_Glossiness": 0.0}}
GRILLE = {"name": "Grille", "color": [0.03, 0.032, 0.036, 1.0], "floats": {"_Glossiness": 0.45}}
CHROME_TRIM = {"name": "Chrome_Trim", "color": [0.85, 0.87, 0.9, 1.0], "floats": {"_Glossiness": 0.95, "_Metallic": 1.0}}
HEADLIGHT = {"name": "Headlight", "color": [1.0, 0.98, 0.92, 1.0], "colors": {"_EmissionColor": [0.95, 0.93, 0.82, 1.0]},
             "floats": {"_Glossiness": 0.9}}
TAILLIGHT = {"name": "Taillight", "color": [0.55, 0.04, 0.04, 1.0], "colors": {"_EmissionColor": [0.42, 0.02, 0.02, 1.0]},
             "floats": {"_Glossiness": 0.9}}
BRAKELIGHT = {"name": "Brakelight", "color": [1.0, 0.12, 0.08, 1.0], "colors": {"_EmissionColor": [1.0, 0.05, 0.02, 1.0]},
              "unlit": True}
INDICATOR = {"name": "Indicator", "color": [0.8, 0.42, 0.08, 1.0], "colors": {"_EmissionColor": [0.12, 0.05, 0.0, 1.0]},
             "floats": {"_Glossiness": 0.9}}
EXHAUST = {"name": "Exhaust", "color": [0.3, 0.3, 0.32, 1.0], "floats": {"_Glossiness": 0.6, "_Metallic": 0.8}}
CALIPER = {"name": "Caliper", "color": [0.75, 0.1, 0.1, 1.0], "floats": {"_Glossiness": 0.6}}
LAMP_HOUSING = {"name": "Lamp_Housing", "color": [0.1, 0.105, 0.115, 1.0], "floats": {"_Glossiness": 0.9, "_Metallic": 0.6}}

TYRE_HALF_WIDTH = 0.11  # m, of the wheel models (0.22 wide)


def r3(v):
    return [round(x, 4) for x in v]


def mesh_part(name, mesh, material, transform=None):
    o = {"name": name, "components": [{"type": "MeshFilter", "mesh": mesh},
                                      {"type": "MeshRenderer", "materials": [material]}]}
    if transform:
        o["transform"] = transform
    return o


def prim(name, primitive, size, position, material, rotation=None, segments=None, scale=None):
    o = {"name": name, "transform": {"position": r3(position)},
         "components": [{"type": "MeshFilter", "primitive": primitive, "size": r3(size)},
                        {"type": "MeshRenderer", "materials": [material]}]}
    if segments:
        o["components"][0]["segments"] = segments
    if rotation is not None:
        o["transform"]["rotation"] = r3(rotation)
    if scale is not None:
        o["transform"]["scale"] = r3(scale)
    return o


class PartWriter:
    """Writes each mesh under Torvane_Cars/Meshes/ and hands back the part that shows it."""

    def __init__(self, write_mesh, cid):
        self.write_mesh, self.cid = write_mesh, cid
        self.triangles = 0

    def part(self, name, mesh, material, transform=None):
        rel = "Torvane_Cars/Meshes/Car_%d_%s" % (self.cid, name)
        self.write_mesh(rel + ".mesh", *mesh)
        self.triangles += len(mesh[1]) // 3
        return mesh_part(name, rel, material, transform)


def face_strip(ring, j0, j1, inward, side):
    """Points of a light on a bumper face: the ring's outline from half-ring point j0 to j1 on
    one side (1 right, -1 left) and the same run moved `inward` towards the centre line."""
    outer = [(side * abs(ring[j][0]), ring[j][1]) for j in range(j0, j1 + 1)]
    inner = [(x - side * inward, y) for (x, y) in reversed(outer)]
    return outer + inner


def face_mesh(outline_sets, z, facing):
    return cb.merge(*[cb.flat_shape(o if facing * o_side(o) > 0 else list(reversed(o)), z, facing)
                      for o in outline_sets])


def o_side(outline):
    """+1 when the outline runs counter-clockwise seen from +z."""
    area = 0.0
    for k in range(len(outline)):
        x0, y0 = outline[k]
        x1, y1 = outline[(k + 1) % len(outline)]
        area += x0 * y1 - x1 * y0
    return 1 if area > 0 else -1


def disc(cx, cy, radius, steps=14):
    return [(cx + radius * math.cos(2 * math.pi * k / steps), cy + radius * math.sin(2 * math.pi * k / steps))
            for k in range(steps)]


def lights(body, pw, car, body_mat):
    """Front_Lights, the tail lights and Stop_Lights (shown while braking), set into the ends."""
    b = car["body"]
    era, kind = car["era"], body.kind
    nose, tail = body.end_ring(True), body.end_ring(False)
    zf, zr = body.zf, body.zr
    front, rear, housings = [], [], []
    round_lamps = era <= 1 and not b.get("popup") and kind != "mid"
    if round_lamps:
        a = abs(nose[cb.SD1][0])
        y = (nose[cb.SD0][1] + nose[cb.SH][1]) / 2
        shapes = [disc(s * (a - 0.16), y, 0.085) for s in (1, -1)]
        front.append(pw.part("Headlights", face_mesh(shapes, zf + 0.004, 1), HEADLIGHT))
    else:
        lo, hi = cb.SD1, cb.SH
        # A dark housing with the lamp inside it, so the lights read on any paint.
        inward = 0.2 if b.get("popup") else 0.26
        housing = cb.merge(body.patch(zf - body.nose_round * 0.62, zf, lo - 1, hi, 0.003),
                           face_mesh([face_strip(nose, lo - 1, hi, inward, s) for s in (1, -1)], zf + 0.003, 1))
        housings.append(housing)
        lamp = cb.merge(body.patch(zf - body.nose_round * 0.45, zf, lo, hi - 1, 0.006),
                        face_mesh([face_strip(nose, lo, hi - 1, inward * 0.8, s) for s in (1, -1)], zf + 0.006, 1))
        front.append(pw.part("Headlights", lamp, HEADLIGHT))
        if b.get("popup"):
            # The lids of the lamps folded into the bonnet: a panel line in the paint.
            z0 = zf - body.nose_round * 1.1
            front.append(pw.part("Popup_Lids", body.patch(z0, z0 + 0.32, cb.G0, cb.R0, 0.005), body_mat))
    # Indicators below the lamps, at the corners.
    ai = abs(nose[cb.S2][0])
    iy = lerp(nose[cb.S2][1], nose[cb.SD0][1], 0.55)
    ind = face_mesh([cb.rounded_rect(s * (ai - 0.09), iy, 0.055, 0.022, 0.01) for s in (1, -1)], zf + 0.004, 1)
    front.append(pw.part("Indicators", ind, INDICATOR))
    # Tail lamps: a band round each rear corner and onto the tail; muscle and saloons a full bar.
    lo, hi = cb.SD1, cb.SH
    inward = 0.3 if kind in ("muscle", "saloon") else 0.22
    # A dark surround a band wider than the lamp, as at the front.
    housing = cb.merge(body.patch(zr, zr + body.tail_round * 0.54, lo - 1, hi, 0.003),
                       face_mesh([face_strip(tail, lo - 1, hi, inward + 0.03, s) for s in (1, -1)], zr - 0.003, -1))
    housings.append(housing)
    # One mesh for every housing: they are no lamps, so they stay out of Front_Lights.
    rear.append(pw.part("Lamp_Housings", cb.merge(*housings), LAMP_HOUSING))
    shapes = [face_strip(tail, lo, hi, inward, s) for s in (1, -1)]
    tpatch = body.patch(zr, zr + body.tail_round * 0.5, lo, hi, 0.005)
    tail_mesh = cb.merge(tpatch, face_mesh(shapes, zr - 0.005, -1))
    rear.append(pw.part("Taillights", tail_mesh, TAILLIGHT))
    stop_patch = body.patch(zr, zr + body.tail_round * 0.5, lo, hi, 0.008)
    stop_mesh = cb.merge(stop_patch, face_mesh(shapes, zr - 0.008, -1))
    stop = pw.part("Stoplights", stop_mesh, BRAKELIGHT)
    stop["name"] = "Stop"
    return front, rear, stop


def nose_and_tail(body, pw, car):
    """Grille, intakes, bumpers by era, the plate mount."""
    b = car["body"]
    era, kind = car["era"], body.kind
    nose, tail = body.end_ring(True), body.end_ring(False)
    zf, zr = body.zf, body.zr
    an = abs(nose[cb.SD1][0])
    yb, yt = nose[cb.S1][1], nose[cb.SH][1]
    parts = []
    shapes = []
    if kind != "mid":
        gy = lerp(yb, yt, 0.6)
        gw = an - (0.27 if not b.get("popup") else 0.2)
        if era <= 1 and not b.get("popup") and kind != "mid":
            gw = an - 0.28
        shapes.append(cb.rounded_rect(0, gy, gw, (yt - yb) * 0.2, 0.03))
    # The lower intake: wide on modern cars, a slot on old ones.
    iy = lerp(yb, yt, 0.22)
    iw = an * (0.78 if era >= 3 or kind == "mid" else 0.5)
    shapes.append(cb.rounded_rect(0, iy, iw, (yt - yb) * (0.11 if era >= 3 else 0.06), 0.025))
    # Low on the tail, on the bumper: the panel above it stays paint from behind. The plate's
    # mount shares the grille's mesh (one draw for both).
    plate_y = tail[cb.S1][1] + 0.065
    mount = face_mesh([cb.rounded_rect(0, plate_y, 0.27, 0.065, 0.01)], zr - 0.003, -1)
    parts.append(pw.part("Grille", cb.merge(face_mesh(shapes, zf + 0.003, 1), mount), GRILLE))
    bumpers = []
    chrome = era <= 1 or kind == "muscle"
    black = era == 2 and kind in ("coupe", "saloon")
    for front in (True, False):
        ring = nose if front else tail
        z = zf if front else zr
        a = abs(ring[cb.S2][0])
        y0, y1 = ring[cb.S1][1], ring[cb.SH][1]
        if chrome or black:
            face = face_mesh([cb.rounded_rect(0, lerp(y0, y1, 0.3 if front else 0.25), a - 0.005, 0.035, 0.02)],
                             z + (0.006 if front else -0.006), 1 if front else -1)
            zone = body.nose_round if front else body.tail_round
            zs = (z - zone * 0.8, z) if front else (z, z + zone * 0.8)
            wrap = body.patch(zs[0], zs[1], cb.S2, cb.SD0, 0.008)
            bumpers += [face, wrap]
    if bumpers:
        parts.append(pw.part("Bumpers", cb.merge(*bumpers), CHROME_TRIM if chrome else TRIM))
    return parts, plate_y


def lerp(a, b, t):
    return a + (b - a) * t


def mirrors(body, body_mat):
    z = body.zws - (body.zws - body.roof_front) * 0.3
    s = body.section(z)
    y = s["ys"] + 0.1
    # On the door just ahead of the side glass, whose foot leans in as it rises.
    ab = s["a"] - body.tumble
    x = ab - 0.05 - (ab - 0.05 - body.cw - 0.035) * 0.1 / max(body.ch, 0.1) + 0.06
    out = []
    for side, tag in ((-1, "L"), (1, "R")):
        out.append(prim("Mirror_%s" % tag, "Sphere", [1, 1, 1], [side * x, y, z], body_mat, segments=10,
                        scale=[0.15, 0.085, 0.11]))
        out.append(prim("Mirror_Glass_%s" % tag, "Box", [0.11, 0.055, 0.004], [side * x, y, z - 0.05], GLASS))
    return out


def spoiler(body, pw, car, body_mat):
    b = car["body"]
    s = b["spoiler"]
    W = body.W
    parts = []
    rear_z = body.zr + 0.28
    deck = body.deck(rear_z)
    if s == "whale":
        secs = []
        for k in range(6):
            t = k / 5
            z = rear_z + 0.35 - 0.5 * t
            rise = 0.02 + 0.09 * math.sin(math.pi * 0.5 * t)
            secs.append((z, W * 0.4 * (1 - 0.05 * t), body.deck(z) - 0.03, body.deck(z) + rise))
        parts.append(pw.part("Spoiler", cb.loft_along_z(secs, 16, 5.0), body_mat))
    elif s == "roof":
        top = body.section(body.roof_back)["ys"] + body.ch + 0.02
        secs = [(body.roof_back + 0.08, body.cw * 0.96, top - 0.02, top + 0.005),
                (body.roof_back - 0.08, body.cw * 0.98, top - 0.03, top + 0.02),
                (body.roof_back - 0.22, body.cw * 0.95, top - 0.01, top + 0.01)]
        parts.append(pw.part("Spoiler", cb.loft_along_z(secs, 12, 6.0), body_mat))
    elif s in ("wing", "bigwing"):
        h = 0.2 if s == "wing" else 0.32
        wide = W * (0.86 if s == "wing" else 0.97)
        chord = 0.28 if s == "wing" else 0.36
        y = deck + h
        secs = []
        for k in range(6):
            t = k / 5
            z = rear_z + chord * 0.4 - chord * t
            th = 0.05 * math.sqrt(max(0.02, math.sin(math.pi * (0.08 + 0.92 * t)))) * (1 - 0.6 * t) + 0.006
            camber = 0.035 * t * t if s == "bigwing" else 0.015 * t
            secs.append((z, wide / 2, y - th / 2 + camber, y + th / 2 + camber))
        parts.append(pw.part("Spoiler", cb.loft_along_z(secs, 12, 8.0), body_mat if s == "wing" else TRIM))
        for side, tag in ((-1, "L"), (1, "R")):
            post = [(rear_z + 0.06, 0.015, deck - 0.03, deck + h), (rear_z - 0.08, 0.015, deck - 0.03, deck + h - 0.01)]
            parts.append(pw.part("Wing_Post_%s" % tag, cb.loft_along_z(post, 8, 4.0), TRIM,
                                 {"position": [side * W * 0.3, 0, 0]}))
            if s == "bigwing":
                parts.append(prim("Wing_Plate_%s" % tag, "Box", [0.015, 0.16, chord + 0.08],
                                  [side * wide / 2, y + 0.02, rear_z - chord * 0.1], TRIM))
    return parts


def scoop(body, pw, body_mat):
    z0, z1 = body.zws - 0.05, body.zws - (body.zws - body.zf) * 0.0 + (body.zf - body.zws) * 0.55
    secs = []
    for k in range(6):
        t = k / 5
        z = lerp(z0, z1, t)
        d = body.deck(z) + 0.03
        rise = 0.075 * math.sin(math.pi * 0.5 * min(1.0, (1 - t) * 1.6))
        secs.append((z, body.W * (0.13 - 0.02 * t), d - 0.04, d + max(0.004, rise)))
    parts = [pw.part("Scoop", cb.loft_along_z(secs, 12, 4.0), body_mat)]
    zm = lerp(z0, z1, 0.62)
    dm = body.deck(zm) + 0.03
    mouth = cb.rounded_rect(0, dm + 0.03, body.W * 0.1, 0.025, 0.015)
    parts.append(pw.part("Scoop_Mouth", face_mesh([mouth], zm + 0.002, 1), GRILLE))
    return parts


def roadster_cabin(body, pw, body_mat):
    """An open car: a framed screen, two seats and a hoop behind them."""
    parts = []
    zb = body.zws - 0.08
    ys = body.deck(zb)
    h = body.ch * 0.95
    rake = 0.3
    g = cb.MeshBuilder()
    aw = body.cw * 1.05
    for k in range(9):  # a curved pane, wrapping round at its ends
        x = -aw + 2 * aw * k / 8
        bend = 0.08 * (abs(x) / aw) ** 2
        g.add((x, ys + 0.01, zb - bend), (k / 8, 0))
        g.add((x * 0.94, ys + h, zb - rake - bend), (k / 8, 1))
    for k in range(8):
        a0 = 2 * k
        g.tri(a0, a0 + 2, a0 + 1)
        g.tri(a0 + 1, a0 + 2, a0 + 3)
    parts.append(pw.part("Windscreen", g.mesh(), GLASS))
    frame = [(zb - rake + 0.015, aw * 0.94, ys + h - 0.015, ys + h + 0.015), (zb - rake - 0.015, aw * 0.94, ys + h - 0.015, ys + h + 0.015)]
    parts.append(pw.part("Screen_Frame", cb.loft_along_z(frame, 8, 4.0), CHROME_TRIM))
    for side, tag in ((-1, "L"), (1, "R")):
        seat = [(zb - 0.55, 0.2, ys - 0.2, ys + 0.02), (zb - 0.95, 0.22, ys - 0.2, ys + 0.08),
                (zb - 1.05, 0.2, ys - 0.2, ys + 0.3), (zb - 1.15, 0.18, ys - 0.2, ys + 0.28)]
        parts.append(pw.part("Seat_%s" % tag, cb.loft_along_z(seat, 12, 4.0), TRIM, {"position": [side * 0.3, 0, 0]}))
    hoop = [(zb - 1.25, body.cw * 0.8, ys + 0.22, ys + 0.26), (zb - 1.29, body.cw * 0.8, ys + 0.22, ys + 0.26)]
    parts.append(pw.part("Rollbar", cb.loft_along_z(hoop, 8, 4.0), CHROME_TRIM))
    return parts


def body_kits(body, pw, body_mat):
    """The tuner's kits: side skirts, then wide arches with a splitter, diffuser and canards."""
    front_arch, rear_arch = body.wb / 2 - body.arch_R - 0.03, -body.wb / 2 + body.arch_R + 0.03
    skirts = pw.part("Skirts", body.patch(rear_arch, front_arch, cb.S0, cb.S2, 0.02), body_mat)
    nose = body.end_ring(True)
    yb = nose[cb.S1][1]
    splitter = prim("Splitter", "Box", [body.W * 0.86, 0.02, 0.14], [0, yb - 0.01, body.zf - 0.02], TRIM)
    flares = []
    for axle, tag in ((body.wb / 2, "Front"), (-body.wb / 2, "Rear")):
        R = body.arch_R + 0.16
        flares.append(pw.part("Flares_%s" % tag, body.patch(axle - R, axle + R, cb.S2, cb.SD1, 0.03), body_mat))
    tail = body.end_ring(False)
    ty = tail[cb.S1][1]
    extra = [prim("Diffuser", "Box", [body.W * 0.7, 0.03, 0.3], [0, ty - 0.01, body.zr + 0.12], TRIM, [-8, 0, 0]),
             prim("Canard_L", "Box", [0.16, 0.015, 0.1], [-body.W * 0.4, yb + 0.06, body.zf - 0.06], TRIM, [0, 0, -8]),
             prim("Canard_R", "Box", [0.16, 0.015, 0.1], [body.W * 0.4, yb + 0.06, body.zf - 0.06], TRIM, [0, 0, 8])]
    return {"name": "Body_Kits", "children": [
        {"name": "Kit_Stock", "tag": "Bodykit", "components": [{"type": "Bodykit_Manager"}]},
        {"name": "Kit_Street", "tag": "Bodykit", "active": False, "components": [{"type": "Bodykit_Manager"}],
         "children": [skirts, splitter]},
        {"name": "Kit_Wide", "tag": "Bodykit", "active": False, "components": [{"type": "Bodykit_Manager"}],
         "children": [skirts] + flares + extra}]}


def build_body(car, body_mat, write_mesh, wheel_radius_model):
    """The children of a car's Body object, and its triangle count."""
    cid, b = car["id"], car["body"]
    body = cb.Body(car, wheel_radius_model, TYRE_HALF_WIDTH)
    pw = PartWriter(write_mesh, cid)
    shell = body.shell_meshes()
    parts = [pw.part("Body", shell["paint"], body_mat)]
    parts[0]["name"] = "Lower"  # the paint shell: the painter and the overlays find it by this name
    if shell["glass"][1]:
        parts.append(pw.part("Glass", shell["glass"], GLASS))
        parts[-1]["name"] = "Glasshouse"
    # The wells, pillars and seals of the shell and the shut lines: one dark mesh, one draw.
    parts.append(pw.part("Trim", cb.merge(shell["trim"], body.shut_lines()), WELL))
    # A dark floor seen through the arches between the wheels.
    gc, top = body.gc, body.belt
    parts.append(prim("Underbody", "Box", [body.W - 0.5, 0.12, body.L * 0.8], [0, gc + 0.1, 0], WELL))
    if body.kind == "roadster":
        parts += roadster_cabin(body, pw, body_mat)
    else:
        parts += mirrors(body, body_mat)
    if b.get("scoop"):
        parts += scoop(body, pw, body_mat)
    bits, plate_y = nose_and_tail(body, pw, car)
    parts += bits
    front, rear, stop = lights(body, pw, car, body_mat)
    parts.append({"name": "Front_Lights", "children": front})
    parts += rear
    parts.append({"name": "Stop_Lights", "active": False, "children": [stop]})
    pipes = 2 if car["engine"] in ("V8", "V12") or car["asp"] == "Twin_Turbo" else 1
    tail = body.end_ring(False)
    ey = tail[cb.S1][1] + 0.01
    for k in range(pipes):
        x = (body.W * 0.3) * (1 if k else -1) if pipes == 2 else body.W * 0.3
        parts.append(prim("Exhaust_%d" % k, "Cylinder", [0.085, 0.2, 0.085], [x, ey, body.zr + 0.04], EXHAUST,
                          [90, 0, 0], segments=12))
    parts += spoiler(body, pw, car, body_mat)
    # Overlays: the livery decal and the dirt film are the paint shell again, a little larger.
    for name, mat, k in (("Livery", "Torvane_Cars/Car_%d_Livery" % cid, 1.004),
                         ("Dirt", "Torvane_Cars/Car_%d_Dirt" % cid, 1.008)):
        parts.append(mesh_part(name, "Torvane_Cars/Meshes/Car_%d_Body" % cid, mat,
                               {"position": [0, (gc + top) / 2 * (1 - k), 0], "scale": [k, k, k]}))
        pw.triangles += len(shell["paint"][1]) // 3
    # Pilot name plate on the rear, facing backwards (a quad faces -Z).
    parts.append(prim("Name_Plate", "Quad", [0.5, 0.1, 1], [0, plate_y, body.zr - 0.006],
                      {"name": "Car_%d_NamePlate" % cid, "color": [1, 1, 1, 1], "unlit": True}))
    parts.append(body_kits(body, pw, body_mat))
    return parts, body
