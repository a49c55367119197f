#!/usr/bin/env python3
# Needs the packages of scripts/install-deps --references.
"""Writes host/engine/SpaceGroupTableData.cpp, the host's table of the 230 space groups in their
one or two settings, from cctbx and spglib (Debian packages python3-cctbx, python3-spglib).
Run once from the repository root and commit the output:

    /usr/bin/python3 tools/make_host_spacegroup_table.py > host/engine/SpaceGroupTableData.cpp

Per group and setting:
- the setting's operations come from cctbx for the setting's Hall symbol (spglib's Hall table
  names the setting: unique axis b or c cell choice 1, origin choice 1 or 2, rhombohedral or
  hexagonal axes); one representative per rotation, translations reduced into [0, 1);
- the general position is ordered as International Tables print it: the point operations are
  generated from the group's generators in the tables' order, each new generator g adding
  g*op for every operation so far (g, g^2 for three-fold generators); rhombohedral axes take the
  order of the hexagonal setting;
- the full operation list is the general position once per centring vector, in printed order;
- Wyckoff letters, multiplicities and representatives come from cctbx, the oriented site
  symmetry from spglib's dataset of an atom on each representative; each position's triplets are
  the images of its representative under the ordered general position, each point (modulo the
  centred lattice) once.
"""
from fractions import Fraction
import sys

import numpy as np
import spglib
from cctbx import sgtbx

ORIGIN_CHOICE_GROUPS = {48, 50, 59, 68, 70, 85, 86, 88, 125, 126, 129, 130, 133, 134, 137, 138, 141, 142,
                        201, 203, 222, 224, 227, 228}
RHOMBOHEDRAL_GROUPS = {146, 148, 155, 160, 161, 166, 167}
OLDER_SYMBOLS = {39: "Abm2", 41: "Aba2", 64: "Cmca", 67: "Cmma", 68: "Ccca"}


def M(rows):
    return np.array(rows, dtype=int)


I3 = M([[1, 0, 0], [0, 1, 0], [0, 0, 1]])
INV = -I3
R2Z = M([[-1, 0, 0], [0, -1, 0], [0, 0, 1]])
R2Y = M([[-1, 0, 0], [0, 1, 0], [0, 0, -1]])
MZ = -R2Z
MY = -R2Y
R4Z = M([[0, -1, 0], [1, 0, 0], [0, 0, 1]])
S4Z = -R4Z
R3Z = M([[0, -1, 0], [1, -1, 0], [0, 0, 1]])
R2XX = M([[0, 1, 0], [1, 0, 0], [0, 0, -1]])
R2XMX = M([[0, -1, 0], [-1, 0, 0], [0, 0, -1]])
MXMX = -R2XX  # plane x,-x,z
MXX = -R2XMX  # plane x,x,z
R3XXX = M([[0, 0, 1], [1, 0, 0], [0, 1, 0]])

# Generator sequences in the tables' order; the first whose group is the point group wins.
GENERATORS = [
    [], [INV],
    [R2Y], [MY], [R2Y, INV], [R2Z], [MZ], [R2Z, INV],
    [R2Z, R2Y], [R2Z, MY], [R2Z, R2Y, INV],
    [R2Z, R4Z], [R2Z, S4Z], [R2Z, R4Z, INV], [R2Z, R4Z, R2Y], [R2Z, R4Z, MY], [R2Z, S4Z, R2Y], [R2Z, S4Z, MY],
    [R2Z, R4Z, R2Y, INV],
    [R3Z], [R3Z, INV], [R3Z, R2XX], [R3Z, R2XMX], [R3Z, MXMX], [R3Z, MXX], [R3Z, R2XX, INV], [R3Z, R2XMX, INV],
    [R3Z, R2Z], [R3Z, MZ], [R3Z, R2Z, INV], [R3Z, R2Z, R2XX], [R3Z, R2Z, MXMX], [R3Z, MZ, MXMX], [R3Z, MZ, R2XX],
    [R3Z, R2Z, R2XX, INV],
    [R2Z, R2Y, R3XXX], [R2Z, R2Y, R3XXX, INV], [R2Z, R2Y, R3XXX, R2XX], [R2Z, R2Y, R3XXX, MXX],
    [R2Z, R2Y, R3XXX, R2XX, INV],
]


def key(r):
    return tuple(int(v) for v in r.flatten())


def generate(generators):
    ops = [I3]
    for g in generators:
        if any(key(g) == key(o) for o in ops):
            continue
        new = []
        power = g
        while key(power) != key(I3) and not any(key(power) == key(o) for o in ops):
            new += [power @ o for o in ops]
            power = power @ g
        ops = ops + new
    return ops


def ordered_rotations(rotations):
    wanted = {key(r) for r in rotations}
    for generators in GENERATORS:
        ops = generate(generators)
        if {key(o) for o in ops} == wanted and len(ops) == len(wanted):
            return [key(o) for o in ops]
    raise SystemExit("no generator sequence for %s" % sorted(wanted))


def frac(v):
    return Fraction(v).limit_denominator(24) % 1


def cctbx_ops(hall):
    group = sgtbx.space_group(hall)
    ops = []
    for op in group:
        r = M(np.array(op.r().num()).reshape(3, 3)) // op.r().den()
        t = tuple(Fraction(int(n), op.t().den()) % 1 for n in op.t().num())
        ops.append((r, t))
    return group, ops


def centring_vectors(ops, rhombohedral_hex):
    vectors = sorted({t for r, t in ops if key(r) == key(I3)}, reverse=rhombohedral_hex)
    vectors.remove((0, 0, 0))
    return [(Fraction(0), Fraction(0), Fraction(0))] + vectors


RHOMB_TO_HEX = M([[1, 0, 1], [-1, 1, 1], [0, -1, 1]])  # columns: a_h, b_h, c_h in rhombohedral axes


def general_position(ops, rhombohedral_axes):
    by_rotation = {}
    for r, t in ops:
        by_rotation.setdefault(key(r), (r, t))
    rotations = [r for r, _ in by_rotation.values()]
    if rhombohedral_axes:
        inv = np.linalg.inv(RHOMB_TO_HEX)
        to_hex = {key(r): key(np.rint(inv @ r @ RHOMB_TO_HEX).astype(int)) for r in rotations}
        order = ordered_rotations([M(np.array(k).reshape(3, 3)) for k in to_hex.values()])
        back = {v: k for k, v in to_hex.items()}
        order = [back[k] for k in order]
    else:
        order = ordered_rotations(rotations)
    return [by_rotation[k] for k in order]


def term_text(coefficients, constant):
    text = ""
    for c, name in zip(coefficients, "xyz"):
        if c == 0:
            continue
        magnitude = "" if abs(c) == 1 else str(abs(c))
        sign = "-" if c < 0 else ("+" if text else "")
        text += sign + magnitude + name
    if constant != 0:
        text += ("+" if text else "") + str(constant)
    return text or "0"


def triplet_text(c, s):
    return "(" + ",".join(term_text(c[i], s[i]) for i in range(3)) + ")"


def operation_text(r, t):
    return ",".join(term_text(r[i], t[i]) for i in range(3))


LATTICES = {
    "triclinic": [[5.0, 0, 0], [1.1, 6.2, 0], [0.7, 1.3, 7.4]],
    "monoclinic_b": [[5.0, 0, 0], [0, 6.0, 0], [-1.2, 0, 7.0]],
    "monoclinic_c": [[5.0, 0, 0], [-1.2, 6.0, 0], [0, 0, 7.0]],
    "orthorhombic": [[5.0, 0, 0], [0, 6.0, 0], [0, 0, 7.0]],
    "tetragonal": [[5.0, 0, 0], [0, 5.0, 0], [0, 0, 7.0]],
    "hexagonal": [[5.0, 0, 0], [-2.5, 5.0 * 3 ** 0.5 / 2, 0], [0, 0, 7.0]],
    "cubic": [[6.0, 0, 0], [0, 6.0, 0], [0, 0, 6.0]],
}


def rhombohedral_lattice():
    import math
    a, alpha = 6.0, math.radians(75.0)
    c = math.cos(alpha)
    v1 = [a, 0, 0]
    v2 = [a * c, a * math.sin(alpha), 0]
    x = c
    y = (c - c * c) / math.sin(alpha)
    z = math.sqrt(1 - x * x - y * y)
    return [v1, v2, [a * x, a * y, a * z]]


def lattice_for(number, setting_name):
    if number <= 2:
        return LATTICES["triclinic"]
    if number <= 15:
        return LATTICES["monoclinic_c" if setting_name == "unique axis c" else "monoclinic_b"]
    if number <= 74:
        return LATTICES["orthorhombic"]
    if number <= 142:
        return LATTICES["tetragonal"]
    if number <= 194:
        return rhombohedral_lattice() if setting_name == "rhombohedral axes" else LATTICES["hexagonal"]
    return LATTICES["cubic"]


def parse_triplet(text):
    """Coefficients and constants of a triplet such as "x,-x+1/2,2*z" (integer coefficients)."""
    import re
    rows, constants = [], []
    for part in text.split(","):
        row, constant = [0, 0, 0], Fraction(0)
        for sign, number, variable in re.findall(r"([+-]?)(\d+(?:/\d+)?)?\*?([xyz]?)", part.replace(" ", "")):
            if not number and not variable:
                continue
            value = Fraction(number) if number else Fraction(1)
            value = -value if sign == "-" else value
            if variable:
                if value.denominator != 1:
                    raise SystemExit("fractional coefficient in " + text)
                row["xyz".index(variable)] += int(value)
            else:
                constant += value
        rows.append(row)
        constants.append(constant % 1)
    return M(rows), tuple(constants)


GENERIC = (Fraction(1234, 10000), Fraction(2713, 10000), Fraction(3571, 10000))


def point_of(c, s, values):
    return tuple((sum(c[i][j] * values[j] for j in range(3)) + s[i]) % 1 for i in range(3))


def wyckoff_positions(hall, hall_number, number, setting_name, general, centring):
    group = sgtbx.space_group(hall)
    table = sgtbx.space_group_info(group=group).wyckoff_table()
    positions = []
    for i in range(table.size()):
        p = table.position(i)
        c, s = parse_triplet(str(p.special_op_simplified()))
        positions.append(["A" if p.letter() == "@" else p.letter(), p.multiplicity(), c, s])
    # Orbit triplets under the ordered general position, each point modulo the centred lattice once.
    for position in positions:
        _, multiplicity, c, s = position
        seen = set()
        triplets = []
        for r, t in general:
            ci = (r @ c).tolist()
            si = tuple((sum(int(r[i][j]) * s[j] for j in range(3)) + t[i]) % 1 for i in range(3))
            point = point_of(ci, si, GENERIC)
            if any(tuple((point[k] + v[k]) % 1 for k in range(3)) in seen for v in centring):
                continue
            seen.add(point)
            triplets.append(triplet_text(ci, si))
        if len(triplets) * len(centring) != multiplicity:
            raise SystemExit("orbit of %d %s %s: %d triplets" % (number, setting_name, position[0], len(triplets)))
        position.append(triplets)
    # Oriented site symmetries from spglib, for an atom on each representative.
    lattice = lattice_for(number, setting_name)
    points, types = [], []
    full = [(r, tuple((t[k] + v[k]) % 1 for k in range(3))) for v in centring for r, t in general]
    for index, (_, _, c, s, _) in enumerate(positions):
        p0 = point_of(c.tolist(), s, GENERIC)
        orbit = set()
        for r, t in full:
            q = tuple((sum(int(r[i][j]) * p0[j] for j in range(3)) + t[i]) % 1 for i in range(3))
            orbit.add(q)
        for q in sorted(orbit):
            points.append([float(v) for v in q])
            types.append(index + 1)
    # A second general orbit of another type rules out symmetry that the representatives alone have.
    p1 = (Fraction(4417, 10000), Fraction(1129, 10000), Fraction(6983, 10000))
    for q in sorted({tuple((sum(int(r[i][j]) * p1[j] for j in range(3)) + t[i]) % 1 for i in range(3))
                     for r, t in full}):
        points.append([float(v) for v in q])
        types.append(len(positions) + 1)
    dataset = spglib.get_symmetry_dataset((lattice, points, types), symprec=1e-4, hall_number=hall_number)
    if dataset is None or dataset["number"] != number:
        raise SystemExit("spglib does not see group %d in %s" % (number, setting_name))
    for index, position in enumerate(positions):
        atom = types.index(index + 1)
        letter = dataset["wyckoffs"][atom]
        if letter != position[0]:
            # cctbx labels some orbits of origin-choice settings differently from the tables
            # (two orbits of one multiplicity swapped); spglib follows the tables.
            print("relabel %d %s: %s is %s" % (number, setting_name, position[0], letter), file=sys.stderr)
            position[0] = letter
        position.append(dataset["site_symmetry_symbols"][atom])
    rank = {letter: i for i, letter in enumerate("abcdefghijklmnopqrstuvwxyzA")}
    positions.sort(key=lambda p: -rank[p[0]])
    letters = [p[0] for p in positions]
    if letters != list(reversed("abcdefghijklmnopqrstuvwxyzA"[:len(letters)])):
        raise SystemExit("letters of %d %s: %s" % (number, setting_name, letters))
    if any(a[1] < b[1] for a, b in zip(positions, positions[1:])):
        raise SystemExit("multiplicities of %d %s grow" % (number, setting_name))
    return positions


def halls_by_number():
    halls = {}
    for h in range(1, 531):
        t = spglib.get_spacegroup_type(h)
        halls.setdefault(t["number"], []).append((h, t))
    return halls


def setting_names(number):
    if 3 <= number <= 15:
        return "unique axis b", "unique axis c"
    if number in ORIGIN_CHOICE_GROUPS:
        return "origin choice 1", "origin choice 2"
    if number in RHOMBOHEDRAL_GROUPS:
        return "rhombohedral axes", "hexagonal axes"
    return "", None


CHOICES = {"unique axis b": ("b", "b1"), "unique axis c": ("c", "c1"), "origin choice 1": ("1",),
           "origin choice 2": ("2",), "rhombohedral axes": ("R",), "hexagonal axes": ("H",)}


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    halls = halls_by_number()
    out = sys.stdout
    out.write("// The host's space-group table: 230 groups in their one or two settings with Wyckoff positions\n"
              "// and the full operation lists. Generated by tools/make_host_spacegroup_table.py from cctbx and\n"
              "// spglib; do not edit.\n"
              "#include \"host/engine/SpaceGroupTableData.h\"\n\nnamespace Lodrix {\n\nnamespace {\n\n")
    groups = []
    for number in range(1, 231):
        name1, name2 = setting_names(number)
        settings = []
        for name in (name1, name2):
            if name is None:
                settings.append(None)
                continue
            if name == "":
                hall, htype = halls[number][0]
            else:
                hall, htype = next((h, t) for h, t in halls[number] if t["choice"] in CHOICES[name])
            _, ops = cctbx_ops(htype["hall_symbol"])
            general = general_position(ops, name == "rhombohedral axes")
            centring = centring_vectors(ops, name == "hexagonal axes")
            positions = wyckoff_positions(htype["hall_symbol"], hall, number, name, general, centring)
            full = [(r, tuple((t[k] + v[k]) % 1 for k in range(3))) for v in centring for r, t in general]
            if len(full) != len(ops) or len(full) != positions[0][1]:
                raise SystemExit("operation count of %d %s" % (number, name))
            centring_text = "" if len(centring) == 1 else " ".join(
                "(" + ",".join(str(x) for x in v) + ")+" for v in centring)
            if len(centring) == 2 and centring[1] == (Fraction(1, 2),) * 3:
                centring_text += " "
            settings.append((name, htype, full, positions, centring_text))
        symbol = OLDER_SYMBOLS.get(number, halls[number][0][1]["international_short"].replace("_", ""))
        groups.append((number, symbol, name1, settings))

    for number, symbol, name1, settings in groups:
        for s, setting in enumerate(settings, start=1):
            if setting is None:
                continue
            _, _, full, positions, _ = setting
            for p, position in enumerate(positions):
                out.write("constexpr const char* kTriplets%d_%d_%d[] = {%s};\n" % (
                    number, s, p, ", ".join(c_string(t) for t in position[4])))
            out.write("constexpr WyckoffPositionData kPositions%d_%d[] = {\n" % (number, s))
            for p, (letter, multiplicity, _, _, triplets, site) in enumerate(positions):
                out.write("    {%d, '%s', %s, kTriplets%d_%d_%d, %d},\n" % (
                    multiplicity, "A" if letter == "@" else letter, c_string(site), number, s, p, len(triplets)))
            out.write("};\n")
            out.write("constexpr SpaceGroupOperationData kOperations%d_%d[] = {\n" % (number, s))
            for r, t in full:
                out.write("    {{%s}, {%s}},\n" % (", ".join(str(int(v)) for v in r.flatten()),
                                                  ", ".join(str(int(x * 24)) for x in t)))
            out.write("};\n\n")
    out.write("}  // namespace\n\nconst SpaceGroupData kSpaceGroupData[230] = {\n")
    for number, symbol, name1, settings in groups:
        parts = []
        for s, setting in enumerate(settings, start=1):
            if setting is None:
                parts.append("{nullptr, 0, \"\", nullptr, 0}")
                continue
            _, _, full, positions, centring_text = setting
            parts.append("{kPositions%d_%d, %d, %s, kOperations%d_%d, %d}" % (
                number, s, len(positions), c_string(centring_text), number, s, len(full)))
        out.write("    {%d, %s, %s, {%s}},\n" % (number, c_string(symbol), c_string(name1), ", ".join(parts)))
    out.write("};\n\n}  // namespace Lodrix\n")


if __name__ == "__main__":
    main()
