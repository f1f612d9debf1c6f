"""Car bodies for make_cars.py: one lofted shell per car, split by material.

The shell is a grid: cross-sections along the length (denser round the wheel arches and the
rounded nose and tail), each the same ring of points from the bottom centre up the side
(sill, a side that bulges and tucks in to the shoulder, tumblehome above it) over the glasshouse
to the roof centre and down the other side. Where a section has no cabin the glasshouse points
lie flat on the deck, so bonnet, screens, roof and boot are one surface with no seams; quads of
the grid are then sorted into paint, glass and dark trim (the arch wells, pillars, cockpit).
Arches are cut by lifting the side below the arch's circle up to it; the body's own vertex
normals give the offsets for lights and kit panels that sit on the paint.

Units: metres; +z is the nose, +y up, +x the car's right.
"""

import math

# Points of half a section, bottom centre to roof centre (see half_ring).
B0, W0, W1, S0, S1, S2, SD0, SD1, SD2, SH, G0, GM, G1, R0, R1, C1, C0 = range(17)
HALF = 17
RING = 2 * HALF - 1  # both halves, the bottom centre twice so u runs 0..1 without a wrap


def smoothstep(a, b, x):
    t = max(0.0, min(1.0, (x - a) / (b - a)))
    return t * t * (3 - 2 * t)


def lerp(a, b, t):
    return a + (b - a) * t


class Body:
    """The shell of one car from its catalogue entry (body dict, kind, era)."""

    def __init__(self, car, wheel_radius_model, tyre_half_width):
        b = car["body"]
        self.car = car
        self.kind = b["kind"]
        self.L, self.W, self.gc, self.r, self.wb = b["L"], b["W"], b["gc"], b["r"], b["wb"]
        cl, ch, cz, cws, slope = b["cabin"]
        self.ch = ch * 0.92 if self.kind == "roadster" else ch
        L, W, r = self.L, self.W, self.r
        self.zf, self.zr = L / 2, -L / 2
        self.belt = max(self.gc + b["hb"], 2 * r + 0.16)  # the fenders clear the tyres
        scale = r / wheel_radius_model
        # The well's inner wall stands just inside the tyre's inner face.
        self.well_x = (W - 0.22) / 2 - tyre_half_width * scale - 0.035
        self.arch_R = r + 0.055
        # Kind sets the silhouette; the data sets the sizes.
        k = self.kind
        self.nose_drop = {"mid": 0.24, "coupe": 0.11, "gt": 0.09, "muscle": 0.05, "saloon": 0.07,
                          "hatch": 0.12, "rr": 0.2, "roadster": 0.1}[k]
        self.tail_drop = {"mid": 0.02, "hatch": 0.0, "rr": 0.1, "muscle": 0.0, "saloon": 0.02}.get(k, 0.05)
        self.nose_round = {"mid": 0.45, "rr": 0.5, "muscle": 0.22, "saloon": 0.28}.get(k, 0.36)
        self.tail_round = {"muscle": 0.16, "saloon": 0.22, "hatch": 0.2}.get(k, 0.28)
        self.tumble = {"muscle": 0.015, "saloon": 0.02}.get(k, 0.03)
        self.flare = b.get("flare", {"muscle": 0.025, "gt": 0.03, "mid": 0.03, "rr": 0.035}.get(k, 0.018))
        self.kick = {"ducktail": 0.06, "lip": 0.025}.get(b["spoiler"], 0.0)
        self.taper = 0.05 if k in ("muscle", "saloon") else 0.1
        # The glasshouse along the length: roof flat between roof_back and roof_front, the screens
        # raked down to the deck at zws (front) and zrs (back).
        roof_len = cl * (1.0 - slope * 0.5)
        rc = cz - cl * slope * 0.12
        ws_run = (cl - roof_len) * 0.65 + 0.5 + slope * 0.3
        if k not in ("saloon", "muscle", "hatch"):
            rc -= 0.05
            roof_len *= 0.9
        self.roof_front, self.roof_back = rc + roof_len / 2, rc - roof_len / 2
        if k == "hatch":  # a short roof over a raked screen, the hatch glass steep behind it
            self.roof_front -= 0.22
            ws_run += 0.12
        # The roof falls a little towards its back edge (m over its length).
        self.roof_drop = {"hatch": 0.06, "coupe": 0.05, "gt": 0.05, "mid": 0.04, "rr": 0.05}.get(k, 0.02)
        rs_run = (cl - roof_len) * 0.35 + (0.15 if k in ("saloon", "muscle") else 0.35 + slope * 0.2)
        if k == "hatch":
            rs_run = self.roof_back - (self.zr + 0.16)
        elif k == "rr":
            rs_run = self.roof_back - (self.zr + 0.45)
        self.zws = min(self.roof_front + ws_run, self.zf - 0.5)
        self.zrs = max(self.roof_back - rs_run, self.zr + 0.14)
        self.cw = W / 2 * cws * 0.74  # roof half width: the glass leans in (tumblehome)
        self.zs = self.section_zs()
        self.sections = [self.section(z) for z in self.zs]
        self.grid = [self.ring(s) for s in self.sections]

    # --- the outline -----------------------------------------------------------------------

    def deck(self, z):
        """Height of the upper body at the shoulder: bonnet, waist and boot."""
        belt = self.belt + (0.04 * (self.zf - z) / self.L if self.kind == "mid" else 0.0)
        if z > self.zws:
            t = (z - self.zws) / (self.zf - self.zws)
            p = 1.15 if self.kind in ("mid", "rr") else 1.8
            return belt + 0.015 - (0.015 + self.nose_drop) * t ** p
        if z < self.zrs:
            t = (self.zrs - z) / (self.zrs - self.zr)
            return belt - self.tail_drop * t * t + self.kick * smoothstep(0.6, 1.0, t)
        return belt

    def cabin(self, z):
        """Share 0..1 of the cabin's height standing on the deck at z."""
        if self.kind == "roadster":
            return 0.0  # the screen is its own part; the deck stays open
        if self.roof_back <= z <= self.roof_front:
            return 1.0
        if self.roof_front < z < self.zws:
            u = (z - self.roof_front) / (self.zws - self.roof_front)
            return 1.0 - u ** 1.2
        if self.zrs < z < self.roof_back:
            u = (self.roof_back - z) / (self.roof_back - self.zrs)
            return 1.0 - u ** (1.6 if self.kind in ("rr", "mid") else 1.2)
        return 0.0

    def section_zs(self):
        """Sections along the length: a base spacing, the arches' circles and the key lines."""
        keys = [self.zf, self.zr, self.zws, self.zrs]
        if self.kind != "roadster":
            keys += [self.roof_front, self.roof_back]
            if self.kind in ("saloon", "hatch", "gt", "muscle"):
                bz = self.b_pillar()
                keys += [bz - 0.04, bz + 0.04]
        for u in (0.45, 0.8, 0.97):  # the rounded ends
            keys += [self.zf - self.nose_round * (1 - u), self.zr + self.tail_round * (1 - u)]
        for axle in (self.wb / 2, -self.wb / 2):
            R = self.arch_R
            keys += [axle + R + 0.02, axle - R - 0.02]
            keys += [axle + R * math.cos(math.pi * i / 4) for i in range(5)]
        keys = sorted(set(round(z, 4) for z in keys if self.zr <= z <= self.zf))
        out = list(keys)
        n = int(self.L / 0.36)
        for i in range(1, n):
            z = self.zf - self.L * i / n
            if all(abs(z - k) > 0.09 for k in keys):
                out.append(round(z, 4))
        # Merge near-duplicates (two key lines a few millimetres apart make slivers).
        out = sorted(out, reverse=True)
        merged = [out[0]]
        for z in out[1:]:
            if merged[-1] - z > 0.012:
                merged.append(z)
        return merged

    def b_pillar(self):
        return self.roof_front - (self.roof_front - self.roof_back) * 0.45

    def door_gaps(self):
        """Where the doors' shut lines cross the side: behind the front arch, and at the back of
        each door (two doors a side for saloons), ahead of the rear arch."""
        front = self.wb / 2 - self.arch_R - 0.1
        rear_limit = -self.wb / 2 + self.arch_R + 0.08
        if self.kind == "saloon":
            return [front, self.b_pillar(), rear_limit]
        if self.kind == "roadster":
            return [front, max(self.zws - 1.0, rear_limit)]
        return [front, max(self.roof_back + 0.08, rear_limit)]

    def section(self, z):
        W, L = self.W, self.L
        t = abs(z) / (L / 2)
        a = W / 2 * (1 - self.taper * t ** 4)
        if self.kind in ("mid", "muscle", "rr"):  # hips over the rear wheels
            a += 0.025 * math.exp(-((z + self.wb / 2) / 0.6) ** 2)
        ys = self.deck(z)
        yb = self.gc + 0.02
        # The overhangs sweep up to the bumpers; the ends round off in plan and in profile.
        front_arch = self.wb / 2 + self.arch_R
        yb += 0.06 * smoothstep(front_arch, self.zf, z) + 0.08 * smoothstep(-front_arch, self.zr, z)
        if z > self.zf - self.nose_round:
            u = (z - (self.zf - self.nose_round)) / self.nose_round
            circ = 1 - math.sqrt(max(0.0, 1 - u * u))
            a *= 1 - 0.3 * circ
            ys -= 0.06 * circ
            yb += 0.05 * circ
        if z < self.zr + self.tail_round:
            u = ((self.zr + self.tail_round) - z) / self.tail_round
            circ = 1 - math.sqrt(max(0.0, 1 - u * u))
            a *= 1 - 0.22 * circ
            ys -= 0.06 * circ
            yb += 0.04 * circ
        h = self.cabin(z)
        behind = max(0.0, min(1.0, (self.roof_front - z) / max(self.roof_front - self.roof_back, 0.1)))
        gh = (self.ch - self.roof_drop * behind) * h
        if h > 0 and self.roof_back <= z <= self.roof_front:  # the roof bows a little
            rc = (self.roof_front + self.roof_back) / 2
            gh += 0.02 * (1 - ((z - rc) / max((self.roof_front - self.roof_back) / 2, 0.1)) ** 2)
        arch_y = None
        for axle in (self.wb / 2, -self.wb / 2):
            dz = z - axle
            if abs(dz) <= self.arch_R + 1e-6:
                arch_y = self.r + math.sqrt(max(0.0, self.arch_R ** 2 - dz * dz))
        return dict(z=z, a=a, ys=ys, yb=yb, h=h, gh=gh, arch_y=arch_y)

    def half_ring(self, s):
        a, ys, yb, h, gh = s["a"], s["ys"], s["yb"], s["h"], s["gh"]
        ab = a - self.tumble
        side_lo, side_hi = yb + 0.08, ys - 0.07
        pts = [(0.0, yb), (self.well_x, yb), (self.well_x + 0.012, yb), (a - 0.08, yb + 0.002),
               (a - 0.03, yb + 0.025), (a - 0.012, side_lo)]
        for t in (0.35, 0.68, 1.0):  # the side bulges below the shoulder and tucks in above it
            y = lerp(side_lo, side_hi, t)
            x = a - 0.004 - self.tumble * t * t - 0.01 * (1 - math.sin(math.pi * (0.2 + 0.6 * t)))
            pts.append((x, y))
        pts.append((ab - 0.018, ys - 0.018))  # the shoulder's round
        # Glasshouse: its points on the deck (h = 0) blend to their cabin places.
        cw = self.cw
        deck_x = [ab - 0.05, ab - 0.1, ab - 0.15, ab - 0.2, ab - 0.26]
        cab_x = [ab - 0.05, lerp(ab - 0.05, cw + 0.035, 0.5) + 0.008, cw + 0.035, cw + 0.004, cw - 0.045]
        xs = [lerp(d, c, h) for d, c in zip(deck_x, cab_x)]
        q = max(0.0, gh - 0.07 * h)
        ys_g = [ys + 0.01, ys + 0.01 + 0.5 * q, ys + 0.01 + q, ys + max(0.01, gh - 0.016 * h), ys + max(0.01, gh)]
        crown = lerp(0.035, 0.04, h)
        for x, y in zip(xs, ys_g):
            pts.append((x, y + (1 - h) * crown * (1 - (x / ab) ** 2)))
        top = ys + max(0.01, gh)
        pts.append((xs[-1] * 0.5, top + crown * 0.78))
        pts.append((0.0, top + crown))
        # Arches: the side below the arch's circle lifts to it; a flared lip rings it.
        ay = s["arch_y"]
        out = []
        for j, (x, y) in enumerate(pts):
            if S2 <= j <= SH and self.flare > 0:
                for axle in (self.wb / 2, -self.wb / 2):
                    d = math.hypot(s["z"] - axle, y - self.r)
                    x += self.flare * math.exp(-((d - self.arch_R - 0.03) / 0.06) ** 2)
            if ay is not None and W1 <= j <= SH and y < ay:
                y = ay
            out.append((x, y))
        return out

    def ring(self, s):
        half = self.half_ring(s)
        full = half + [(-x, y) for (x, y) in reversed(half[:-1])]
        return [(x, y, s["z"]) for (x, y) in full]

    # --- sorting quads ----------------------------------------------------------------------

    def quad_kind(self, i, j):
        """'paint', 'glass' or 'trim' for the quad from section i to i+1, ring point j to j+1."""
        s0, s1 = self.sections[i], self.sections[i + 1]
        band = j if j < HALF - 1 else RING - 2 - j  # the mirror band on the left side
        zm = (s0["z"] + s1["z"]) / 2
        hm = min(s0["h"], s1["h"])
        raised = s0["arch_y"] is not None or s1["arch_y"] is not None
        if raised and W0 <= band <= S1:
            return "trim"  # the wheel well
        if band == SH and hm > 0.3:
            return "trim"  # the seal under the side glass
        if self.kind == "roadster":
            if band >= GM and self.zrs + 0.2 < zm < self.zws - 0.05 and zm > self.roof_back - 0.3:
                return "trim"  # the open cockpit
            return "paint"
        if band in (G0, GM) and hm > 0.3:
            if self.kind in ("saloon", "hatch", "gt", "muscle") and abs(zm - self.b_pillar()) < 0.04:
                return "trim"
            c_pillar = {"saloon": 0.06, "hatch": -0.12, "rr": 0.05}.get(self.kind, 0.12)
            if zm > self.roof_back + c_pillar or (self.kind == "hatch" and zm > self.zrs + 0.25):
                return "glass"
        if band >= R1 and hm > 0.1 and (zm > self.roof_front + 0.01 or zm < self.roof_back - 0.01):
            return "glass"
        return "paint"

    # --- output -----------------------------------------------------------------------------

    def uv(self, i, j):
        """u round the section by arc length from the roof centre (0.5 there, so decals follow
        the centre line), v along the length."""
        return self._uvs[i][j]

    def build_uvs(self):
        perim = 2 * (self.W + self.belt)
        self._uvs = []
        for i, ring in enumerate(self.grid):
            c = HALF - 1
            acc = [0.0] * RING
            for j in range(c - 1, -1, -1):
                acc[j] = acc[j + 1] + math.dist(ring[j][:2], ring[j + 1][:2])
            for j in range(c + 1, RING):
                acc[j] = acc[j - 1] + math.dist(ring[j][:2], ring[j - 1][:2])
            v = (self.zs[i] - self.zr) / self.L
            self._uvs.append([(0.5 + (-1 if j < c else 1) * acc[j] / perim, v) for j in range(RING)])

    def normals(self):
        """Vertex normals of the whole shell, outward (the ends' caps left out)."""
        ns = [[[0.0, 0.0, 0.0] for _ in range(RING)] for _ in self.grid]
        for i in range(len(self.grid) - 1):
            for j in range(RING - 1):
                p = [self.grid[i][j], self.grid[i + 1][j], self.grid[i][j + 1], self.grid[i + 1][j + 1]]
                for (a, b, c) in ((0, 1, 2), (2, 1, 3)):
                    n = cross(sub(p[b], p[a]), sub(p[c], p[a]))
                    for k in (a, b, c):
                        ii, jj = (i, j) if k == 0 else (i + 1, j) if k == 1 else (i, j + 1) if k == 2 else (i + 1, j + 1)
                        for d in range(3):
                            ns[ii][jj][d] += n[d]
        out = []
        for i, row in enumerate(ns):
            r = []
            for j, n in enumerate(row):
                ln = math.sqrt(sum(c * c for c in n)) or 1.0
                n = [c / ln for c in n]
                # Outward: away from the section's centre line.
                x, y, _ = self.grid[i][j]
                yc = (self.sections[i]["yb"] + self.sections[i]["ys"]) / 2
                if n[0] * x + n[1] * (y - yc) < 0:
                    n = [-c for c in n]
                r.append(n)
            out.append(r)
        return out

    def shell_meshes(self):
        """{'paint': mesh, 'glass': mesh, 'trim': mesh}; each (positions, indices, uvs)."""
        self.build_uvs()
        groups = {"paint": MeshBuilder(), "glass": MeshBuilder(), "trim": MeshBuilder()}
        for i in range(len(self.grid) - 1):
            for j in range(RING - 1):
                g = groups[self.quad_kind(i, j)]
                a = g.vertex(("g", i, j), self.grid[i][j], self.uv(i, j))
                b = g.vertex(("g", i + 1, j), self.grid[i + 1][j], self.uv(i + 1, j))
                c = g.vertex(("g", i, j + 1), self.grid[i][j + 1], self.uv(i, j + 1))
                d = g.vertex(("g", i + 1, j + 1), self.grid[i + 1][j + 1], self.uv(i + 1, j + 1))
                g.tri(a, b, c)
                g.tri(c, b, d)
        # The ends: a flat cap each, the bumper faces.
        for end in (0, len(self.grid) - 1):
            ring = self.grid[end]
            g = groups["paint"]
            cx = 0.0
            cy = sum(p[1] for p in ring) / len(ring)
            centre = g.vertex(("cap", end), (cx, cy, ring[0][2]), (0.5, 0.0 if end else 1.0))
            idx = [g.vertex(("cap", end, j), ring[j], (self.uv(end, j)[0], 0.0 if end else 1.0)) for j in range(RING)]
            for j in range(RING - 1):
                if end == 0:
                    g.tri(centre, idx[j + 1], idx[j])
                else:
                    g.tri(centre, idx[j], idx[j + 1])
        return {k: g.mesh() for k, g in groups.items()}

    def patch(self, z0, z1, j0, j1, offset, both_sides=True, grow=0.0):
        """Part of the shell between z0 and z1 (sections inside) and half-ring points j0..j1,
        lifted `offset` along the normals: lights and kit panels that follow the paint."""
        ns = self.normals()
        rows = [i for i, z in enumerate(self.zs) if min(z0, z1) - 1e-6 <= z <= max(z0, z1) + 1e-6]
        g = MeshBuilder()
        sides = [(j0, j1)]
        if both_sides:
            sides.append((RING - 1 - j1, RING - 1 - j0))
        for (a0, a1) in sides:
            for i in rows[:-1]:
                for j in range(a0, a1):
                    vs = []
                    for (ii, jj) in ((i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1)):
                        p, n = self.grid[ii][jj], ns[ii][jj]
                        q = tuple(p[k] + n[k] * offset for k in range(3))
                        vs.append(g.vertex((ii, jj), q, self.uv(ii, jj)))
                    g.tri(vs[0], vs[1], vs[2])
                    g.tri(vs[2], vs[1], vs[3])
        return g.mesh()

    def shut_lines(self, half_width=0.006, offset=0.002):
        """The doors' shut lines: thin dark strips on the side along the sections nearest to
        door_gaps, from the sill to the shoulder; no extra sections in the shell for them."""
        ns = self.normals()
        g = MeshBuilder()
        for gap in self.door_gaps():
            i = min(range(len(self.zs)), key=lambda k: abs(self.zs[k] - gap))
            for (j0, j1, step) in ((S1, SH, 1), (RING - 1 - SH, RING - 1 - S1, 1)):
                for j in range(j0, j1, step):
                    vs = []
                    for jj in (j, j + 1):
                        p, n = self.grid[i][jj], ns[i][jj]
                        base = [p[k] + n[k] * offset for k in range(3)]
                        for dz in (-half_width, half_width):
                            vs.append(g.add((base[0], base[1], base[2] + dz), (0.5, 0.5)))
                    g.tri(vs[0], vs[1], vs[2])
                    g.tri(vs[2], vs[1], vs[3])
        self.lid_lines(g, ns, half_width, offset)
        return g.mesh()

    def lid_lines(self, g, ns, half_width, offset):
        """The bonnet's and the boot lid's outlines: across the deck by the screens and along
        both sides of the lid towards the lamps."""
        lids = [(self.zws + 0.05, self.zf - self.nose_round * 0.6)]
        if self.kind not in ("hatch", "roadster"):
            lids.append((self.zrs - 0.05, self.zr + self.tail_round * 0.6))
        for (z_edge, z_end) in lids:
            i = min(range(len(self.zs)), key=lambda k: abs(self.zs[k] - z_edge))
            for j in range(G0, RING - 1 - G0):  # across, from one side's edge to the other's
                vs = []
                for jj in (j, j + 1):
                    p, n = self.grid[i][jj], ns[i][jj]
                    for dz in (-half_width, half_width):
                        vs.append(g.add((p[0] + n[0] * offset, p[1] + n[1] * offset, p[2] + dz), (0.5, 0.5)))
                g.tri(vs[0], vs[1], vs[2])
                g.tri(vs[2], vs[1], vs[3])
            rows = [k for k in range(len(self.zs)) if min(z_edge, z_end) - 0.02 <= self.zs[k] <= max(z_edge, z_end)]
            for j in (G0, RING - 1 - G0):  # along the lid's sides
                for k in range(len(rows) - 1):
                    vs = []
                    for ii in (rows[k], rows[k + 1]):
                        p, n = self.grid[ii][j], ns[ii][j]
                        for dx in (-half_width, half_width):
                            vs.append(g.add((p[0] + n[0] * offset + dx, p[1] + n[1] * offset, p[2]), (0.5, 0.5)))
                    g.tri(vs[0], vs[1], vs[2])
                    g.tri(vs[2], vs[1], vs[3])

    def end_ring(self, front):
        """The section ring at the nose (front) or tail, for parts on the bumper faces."""
        return self.grid[0 if front else -1]


class MeshBuilder:
    def __init__(self):
        self.pos, self.uvs, self.idx, self.keys = [], [], [], {}

    def vertex(self, key, p, uv):
        if key not in self.keys:
            self.keys[key] = len(self.pos)
            self.pos.append(tuple(p))
            self.uvs.append(tuple(uv))
        return self.keys[key]

    def add(self, p, uv=(0.0, 0.0)):
        self.pos.append(tuple(p))
        self.uvs.append(tuple(uv))
        return len(self.pos) - 1

    def tri(self, a, b, c):
        self.idx += [a, b, c]

    def mesh(self):
        return self.pos, self.idx, self.uvs


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


# --- small solids for the parts that stand off the shell ---------------------------------------


def flat_shape(points, z, facing):
    """A flat polygon (convex, points in order) at z facing +z (1) or -z (-1)."""
    g = MeshBuilder()
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    c = g.add((cx, cy, z), (0.5, 0.5))
    vs = [g.add((x, y, z), (0.5, 0.5)) for (x, y) in points]
    for k in range(len(vs)):
        a, b = vs[k], vs[(k + 1) % len(vs)]
        if facing > 0:
            g.tri(c, a, b)
        else:
            g.tri(c, b, a)
    return g.mesh()


def rounded_rect(cx, cy, hw, hh, radius, steps=3):
    """Outline of a rounded rectangle, counter-clockwise seen from +z."""
    radius = min(radius, hw, hh)
    pts = []
    for (qx, qy, a0) in ((1, 1, 0), (-1, 1, 90), (-1, -1, 180), (1, -1, 270)):
        ox, oy = cx + qx * (hw - radius), cy + qy * (hh - radius)
        for k in range(steps + 1):
            a = math.radians(a0 + 90 * k / steps)
            pts.append((ox + radius * math.cos(a), oy + radius * math.sin(a)))
    return pts


def merge(*meshes):
    pos, idx, uvs = [], [], []
    for (p, i, u) in meshes:
        base = len(pos)
        pos += list(p)
        uvs += list(u)
        idx += [k + base for k in i]
    return pos, idx, uvs


def loft_along_z(sections, around=12, exponent=3.0, caps=True):
    """A rounded solid from (z, half_width, bottom, top) sections: scoops, wings, seats."""
    g = MeshBuilder()
    e = 2.0 / exponent
    for si, (z, a, lo, hi) in enumerate(sections):
        yc, b = (lo + hi) / 2, (hi - lo) / 2
        for k in range(around):
            t = 2 * math.pi * k / around - math.pi / 2
            c, s_ = math.cos(t), math.sin(t)
            g.add((a * math.copysign(abs(c) ** e, c), yc + b * math.copysign(abs(s_) ** e, s_), z),
                  (k / around, si / max(len(sections) - 1, 1)))
    n = len(sections)
    for i in range(n - 1):
        for k in range(around):
            a0, a1 = i * around + k, i * around + (k + 1) % around
            g.tri(a0, a0 + around, a1)
            g.tri(a1, a0 + around, a1 + around)
    if caps:
        for ring in (0, n - 1):
            z, a, lo, hi = sections[ring]
            c = g.add((0.0, (lo + hi) / 2, z), (0.5, 0.5))
            first = len(g.pos)
            for k in range(around):
                g.add(g.pos[ring * around + k], g.uvs[ring * around + k])
            for k in range(around):
                g.tri(c, first + k, first + (k + 1) % around)
    return g.mesh()


def revolve_x(profile, around=20):
    """A solid of revolution about the x axis from (x, radius) points: tyres, rims, pipes."""
    g = MeshBuilder()
    for k in range(around + 1):
        a = 2 * math.pi * k / around
        c, s_ = math.cos(a), math.sin(a)
        for j, (x, rad) in enumerate(profile):
            g.add((x, rad * s_, rad * c), (k / around, j / max(len(profile) - 1, 1)))
    n = len(profile)
    for k in range(around):
        for j in range(n - 1):
            a0 = k * n + j
            b0 = a0 + n
            g.tri(a0, a0 + 1, b0)
            g.tri(b0, a0 + 1, b0 + 1)
    return g.mesh()
