#!/usr/bin/python3
"""Point groups of noisy cages: the host's analysis against pymatgen's PointGroupAnalyzer.

Builds icosahedral, octahedral and tetrahedral cages (B12H12 2-, C60, SF6, CH4, adamantane),
turns each to a random orientation and adds Gaussian noise of several sizes to every
coordinate, then names each copy with tools' point_group_names (the host's analysis and the
list its window shows) and with pymatgen (Debian python3-pymatgen, at its default tolerance).
Per molecule, preset and noise it prints how many copies the host names with the exact
molecule's group (pymatgen's name for the exact molecule), how many a proper subgroup of it,
how many something else, and how many get a name whose group holds an element that its own
list does not show (the inversion, the planes, or axes of the orders every analysis searches:
2 to 5 and the principal one); then how many copies pymatgen names with the true group, and
how many the host names as pymatgen does.

Usage: /usr/bin/python3 tools/point_group_noise.py BUILD/tools/point_group_names [SEEDS]
"""
import math
import os
import random
import subprocess
import sys
import tempfile

from pymatgen.core import Molecule
from pymatgen.symmetry.analyzer import PointGroupAnalyzer

PHI = (1 + math.sqrt(5)) / 2


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v]


def scale(s, v):
    return [s * c for c in v]


def add(a, b):
    return [x + y for x, y in zip(a, b)]


def sub(a, b):
    return [x - y for x, y in zip(a, b)]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def icosahedron(radius):
    points = []
    for s1 in (1, -1):
        for s2 in (1, -1):
            for p in ([0, s1, s2 * PHI], [s1, s2 * PHI, 0], [s2 * PHI, 0, s1]):
                points.append(scale(radius, unit(p)))
    return points


def closo_dodecaborate():
    # B-B 1.78, B-H 1.20: circumradius of the B12 icosahedron is 0.9511 of its edge.
    boron = 1.78 * math.sin(2 * math.pi / 5)
    atoms = [("B", p) for p in icosahedron(boron)]
    atoms += [("H", scale(boron + 1.20, unit(p))) for p in icosahedron(1.0)]
    return atoms


def fullerene():
    # Each atom a fraction t along an edge of an icosahedron: 5:6 bonds t a = 1.45, 6:6 bonds
    # (1 - 2t) a = 1.40.
    t = 1.45 / 4.30
    edge = 1.45 / t
    vertices = icosahedron(edge * math.sin(2 * math.pi / 5))
    atoms = []
    for i, v in enumerate(vertices):
        for j, w in enumerate(vertices):
            if i != j and abs(math.dist(v, w) - edge) < 1e-6:
                atoms.append(("C", add(v, scale(t, sub(w, v)))))
    assert len(atoms) == 60
    return atoms


def sulfur_hexafluoride():
    atoms = [("S", [0.0, 0.0, 0.0])]
    for axis in range(3):
        for sign in (1, -1):
            p = [0.0, 0.0, 0.0]
            p[axis] = sign * 1.561
            atoms.append(("F", p))
    return atoms


def methane():
    atoms = [("C", [0.0, 0.0, 0.0])]
    for p in ([1, 1, 1], [1, -1, -1], [-1, 1, -1], [-1, -1, 1]):
        atoms.append(("H", scale(1.087, unit(p))))
    return atoms


def adamantane():
    # Bridgehead carbons at t(+-1, +-1, +-1) (even signs), methylene carbons at 2t on the axes,
    # C-C 1.54, C-H 1.09, tetrahedral angles throughout.
    t = 1.54 / math.sqrt(3)
    heads = [scale(t, p) for p in ([1, 1, 1], [1, -1, -1], [-1, 1, -1], [-1, -1, 1])]
    bridges = []
    for axis in range(3):
        for sign in (1, -1):
            p = [0.0, 0.0, 0.0]
            p[axis] = sign * 2 * t
            bridges.append(p)
    atoms = [("C", p) for p in heads + bridges]
    for h in heads:
        atoms.append(("H", add(h, scale(1.09, unit(h)))))
    half = math.acos(-1 / 3) / 2
    for b in bridges:
        bonded = [sub(h, b) for h in heads if abs(math.dist(h, b) - 1.54) < 1e-6]
        outward = scale(-1, unit(add(unit(bonded[0]), unit(bonded[1]))))
        across = unit(cross(bonded[0], bonded[1]))
        for sign in (1, -1):
            d = add(scale(math.cos(half), outward), scale(sign * math.sin(half), across))
            atoms.append(("H", add(b, scale(1.09, d))))
    return atoms


MOLECULES = [("B12H12 2-", closo_dodecaborate), ("C60", fullerene), ("SF6", sulfur_hexafluoride),
             ("CH4", methane), ("adamantane", adamantane)]

# (preset, noise sigma): up to half the preset, and one beyond it at each preset.
LEVELS = [(0.01, 0.0005), (0.01, 0.001), (0.01, 0.002), (0.01, 0.005), (0.01, 0.01),
          (0.1, 0.005), (0.1, 0.02), (0.1, 0.05), (0.1, 0.1)]

# Proper subgroups of the cages' groups, by Schoenflies name.
SUBGROUPS = {
    "Ih": {"I", "Th", "T", "D5d", "D5", "C5v", "S10", "C5", "D3d", "D3", "C3v", "S6", "C3", "D2h", "D2",
           "C2v", "C2h", "C2", "Cs", "Ci", "C1"},
    "Oh": {"O", "Td", "Th", "T", "D4h", "D4", "C4v", "C4h", "S4", "C4", "D2d", "D3d", "D3", "C3v", "S6", "C3",
           "D2h", "D2", "C2v", "C2h", "C2", "Cs", "Ci", "C1"},
    "Td": {"T", "D2d", "S4", "C3v", "C3", "D2", "C2v", "C2", "Cs", "C1"},
}

CUBIC_ELEMENTS = {  # inversion, planes, and axes by order
    "T": (0, 0, {2: 3, 3: 4}), "Td": (0, 6, {2: 3, 3: 4}), "Th": (1, 3, {2: 3, 3: 4}),
    "O": (0, 0, {2: 9, 3: 4, 4: 3}), "Oh": (1, 9, {2: 9, 3: 4, 4: 3}),
    "I": (0, 0, {2: 15, 3: 10, 5: 6}), "Ih": (1, 15, {2: 15, 3: 10, 5: 6}),
    "C1": (0, 0, {}), "Ci": (1, 0, {}), "Cs": (0, 1, {}),
}


def group_elements(name):
    """The inversion, plane count and axis counts by order of a named group, for the orders
    every analysis searches (2 to 5) and the principal order; None for names without a list."""
    if name in CUBIC_ELEMENTS:
        return CUBIC_ELEMENTS[name]
    letter = name[0]
    digits = "".join(ch for ch in name[1:] if ch.isdigit())
    if not digits:
        return None
    n = int(digits)
    suffix = name[1 + len(digits):]
    if letter == "S":
        n //= 2
    axes = {d: 1 for d in range(2, n + 1) if n % d == 0 and (d <= 5 or d == n)}
    if letter == "D":
        axes[2] = axes.get(2, 0) + n
    planes = {"v": n, "h": 1}.get(suffix, 0) if letter == "C" else ({"h": n + 1, "d": n}.get(suffix, 0) if letter == "D" else 0)
    even = n % 2 == 0
    inversion = int((suffix == "h" and even) or (letter == "D" and suffix == "d" and not even) or
                    (letter == "S" and not even))
    return inversion, planes, axes


def holds_element_not_listed(name, entries):
    want = group_elements(name)
    if want is None:
        return False
    inversion, planes, axes = want
    shown = entries.split(",") if entries else []
    if inversion and "i" not in shown:
        return True
    if sum(1 for e in shown if e.startswith("Plane")) < planes:
        return True
    for order, count in axes.items():
        if sum(1 for e in shown if e == "C%d" % order) < count:
            return True
    return False


def random_rotation(rng):
    q = unit([rng.gauss(0, 1) for _ in range(4)])
    w, x, y, z = q
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]


def write_xyz(path, atoms):
    with open(path, "w") as out:
        out.write("%d\ncage\n" % len(atoms))
        for label, p in atoms:
            out.write("%s %.10f %.10f %.10f\n" % (label, p[0], p[1], p[2]))


def pymatgen_name(path):
    return PointGroupAnalyzer(Molecule.from_file(path)).sch_symbol


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    names_program = sys.argv[1]
    seeds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    folder = tempfile.mkdtemp(prefix="point-group-noise-")
    totals = [0, 0, 0, 0, 0]
    print("%-11s %6s %7s %5s | %5s %8s %6s %10s | %13s %12s" % (
        "molecule", "preset", "sigma", "runs", "true", "subgroup", "other", "not listed", "pymatgen true",
        "as pymatgen"))
    for label, build in MOLECULES:
        exact = build()
        write_xyz(os.path.join(folder, "exact.xyz"), exact)
        truth = pymatgen_name(os.path.join(folder, "exact.xyz"))
        for preset, sigma in LEVELS:
            paths = []
            for seed in range(seeds):
                rng = random.Random("%s/%g/%g/%d" % (label, preset, sigma, seed))
                rotation = random_rotation(rng)
                atoms = []
                for element, p in exact:
                    q = [sum(rotation[r][c] * p[c] for c in range(3)) + rng.gauss(0, sigma) for r in range(3)]
                    atoms.append((element, q))
                path = os.path.join(folder, "%d.xyz" % seed)
                write_xyz(path, atoms)
                paths.append(path)
            output = subprocess.run([names_program, str(preset), "12"] + paths, check=True, capture_output=True,
                                    text=True).stdout.splitlines()
            true = same = subgroup = unlisted = theirs_true = 0
            for path, line in zip(paths, output):
                name, _, entries = line.partition(" ")
                theirs = pymatgen_name(path)
                true += name == truth
                same += name == theirs
                theirs_true += theirs == truth
                subgroup += name in SUBGROUPS.get(truth, set())
                unlisted += holds_element_not_listed(name, entries)
            other = seeds - true - subgroup
            print("%-11s %6g %7g %5d | %5d %8d %6d %10d | %13d %12d" % (
                label, preset, sigma, seeds, true, subgroup, other, unlisted, theirs_true, same))
            if sigma <= preset / 2:
                for k, v in enumerate((seeds, true, same, subgroup, unlisted)):
                    totals[k] += v
    print("noise up to half the preset: %d runs, %d the true group, %d as pymatgen, %d a proper subgroup, "
          "%d other, %d holding an element not listed" % (totals[0], totals[1], totals[2], totals[3],
                                                         totals[0] - totals[1] - totals[3], totals[4]))


if __name__ == "__main__":
    main()
