#!/usr/bin/env python3
# Needs the packages of scripts/install-deps --references.
"""Writes testdata/host_spacegroup_spglib.txt, spglib's view of the host's space-group table
(Debian package python3-spglib). Run once from the repository root after the table is generated
and commit the output:

    /usr/bin/python3 host/engine/tests/make_spacegroup_spglib_reference.py

For each group and setting: spglib's operations for the setting's Hall number ("O" lines: nine
rotation values and the translation in 24ths), and for each Wyckoff position of the table the
letter that spglib gives an atom on its first triplet with generic free parameters ("W" lines).
The structure holds every position's orbit and one more general orbit, each of its own type, with
exact fractions turned into floats once: where the normalizer allows several origins (P3, P312,
P3m1, P3c1) spglib's choice, and so its letters, follows these coordinates.
"""
import math
import re
from fractions import Fraction

import spglib

ORIGIN = {48, 50, 59, 68, 70, 85, 86, 88, 125, 126, 129, 130, 133, 134, 137, 138, 141, 142, 201, 203, 222, 224,
          227, 228}
RHOMB = {146, 148, 155, 160, 161, 166, 167}

def choices(number, setting):
    if 3 <= number <= 15:
        return ("b", "b1") if setting == 1 else ("c", "c1")
    if number in ORIGIN:
        return ("1",) if setting == 1 else ("2",)
    if number in RHOMB:
        return ("R",) if setting == 1 else ("H",)
    return None


def lattice(number, setting):
    if number <= 2:
        return [[5.0, 0, 0], [1.1, 6.2, 0], [0.7, 1.3, 7.4]]
    if number <= 15:
        return [[5.0, 0, 0], [0, 6.0, 0], [-1.2, 0, 7.0]] if setting == 1 else [[5.0, 0, 0], [-1.2, 6.0, 0], [0, 0, 7.0]]
    if number <= 74:
        return [[5.0, 0, 0], [0, 6.0, 0], [0, 0, 7.0]]
    if number <= 142:
        return [[5.0, 0, 0], [0, 5.0, 0], [0, 0, 7.0]]
    if number <= 194:
        if number in RHOMB and setting == 1:
            a, al = 6.0, math.radians(75.0)
            c = math.cos(al)
            y = (c - c * c) / math.sin(al)
            return [[a, 0, 0], [a * c, a * math.sin(al), 0], [a * c, a * y, a * math.sqrt(1 - c * c - y * y)]]
        return [[5.0, 0, 0], [-2.5, 5.0 * 3 ** 0.5 / 2, 0], [0, 0, 7.0]]
    return [[6.0, 0, 0], [0, 6.0, 0], [0, 0, 6.0]]


def evaluate(triplet, values):
    point = []
    for part in triplet.strip("()").split(","):
        total = Fraction(0)
        for sign, number, variable in re.findall(r"([+-]?)(\d+(?:/\d+)?)?([xyz]?)", part):
            if not number and not variable:
                continue
            v = Fraction(number) if number else Fraction(1)
            v = -v if sign == "-" else v
            total += v * values["xyz".index(variable)] if variable else v
        point.append(total % 1)
    return tuple(point)


def read_table(path):
    text = open(path).read()
    triplets = {m.group(1): re.findall(r'"([^"]*)"', m.group(2))
                for m in re.finditer(r"kTriplets(\d+_\d+_\d+)\[\] = \{(.*?)\};", text)}
    positions = {}
    for m in re.finditer(r"kPositions(\d+)_(\d+)\[\] = \{(.*?)\n\};", text, re.S):
        rows = re.findall(r"\{(\d+), '(.)', \"([^\"]*)\", kTriplets(\d+_\d+_\d+), \d+\}", m.group(3))
        positions[(int(m.group(1)), int(m.group(2)))] = [(int(r[0]), r[1], triplets[r[3]]) for r in rows]
    return positions


def main():
    halls = {}
    for h in range(1, 531):
        t = spglib.get_spacegroup_type(h)
        halls.setdefault(t["number"], []).append((h, t))
    table = read_table("host/engine/SpaceGroupTableData.cpp")
    generic = (Fraction(1234, 10000), Fraction(2713, 10000), Fraction(3571, 10000))
    other = (Fraction(4417, 10000), Fraction(1129, 10000), Fraction(6983, 10000))
    with open("testdata/host_spacegroup_spglib.txt", "w") as out:
        out.write("# spglib %s: G number setting hall; O rotation(9) translation(3, 24ths); "
                  "W letter-of-table letter-from-spglib\n" % spglib.__version__)
        for number in range(1, 231):
            for setting in (1, 2):
                wanted = choices(number, setting)
                if setting == 2 and wanted is None:
                    continue
                hall = halls[number][0][0] if wanted is None else next(
                    h for h, t in halls[number] if t["choice"] in wanted)
                out.write("G %d %d %d\n" % (number, setting, hall))
                ops = spglib.get_symmetry_from_database(hall)
                for r, t in zip(ops["rotations"], ops["translations"]):
                    tr = [int(round(v * 24)) % 24 for v in t]
                    out.write("O " + " ".join(str(int(v)) for v in r.flatten()) + " " + " ".join(map(str, tr)) + "\n")
                full = [(r, t) for r, t in zip(ops["rotations"], ops["translations"])]
                points, types = [], []
                positions = table[(number, setting)]
                for index, (_, _, triplets) in enumerate(positions + [(0, "", ["(x,y,z)"])]):
                    p0 = evaluate(triplets[0], generic if index < len(positions) else other)
                    orbit = {tuple((sum(int(r[i][j]) * p0[j] for j in range(3)) + Fraction(t[i]).limit_denominator(24)) % 1
                                   for i in range(3)) for r, t in full}
                    for q in sorted(orbit):
                        points.append([float(v) for v in q])
                        types.append(index + 1)
                dataset = spglib.get_symmetry_dataset((lattice(number, setting), points, types), symprec=1e-4,
                                                      hall_number=hall)
                for index, (_, letter, _) in enumerate(positions):
                    out.write("W %s %s\n" % (letter, dataset["wyckoffs"][types.index(index + 1)]))


if __name__ == "__main__":
    main()
