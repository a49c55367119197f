#!/usr/bin/python3
# Needs the packages of scripts/install-deps --references.
"""The CIF import's cells against gemmi's expansion, for every setting of gemmi's table.

For each of gemmi's 559 settings (gemmi.spacegroup_table()) a cell that fits the setting's lattice
and ten sites on general positions (no two images within 2 A) are written as CIFs in four forms:
the setting's name with its operator loop, the loop only, the Hall symbol only, and the table
number only. Each is read through our CIF import (build/tools/cif_cell_dump) and the atoms of the
built cell, folded into the cell and taken as a set, are compared with gemmi's expansion of the
sites: by the setting's operators, or for the number alone by the first setting of the number.
Prints how many agree per form and names the settings that do not.

    /usr/bin/python3 tools/cif_symmetry_corpus.py [build directory] [scratch directory]
"""
import math
import os
import random
import subprocess
import sys

import gemmi
import numpy as np

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
SCRATCH = sys.argv[2] if len(sys.argv) > 2 else "/tmp/cif_symmetry_corpus"
SITES = 10
MIN_DISTANCE = 2.0   # A between any two images
SAME = 0.01          # A: the same position


def cell_of(sg):
    n = len(list(sg.operations()))
    length = max(9.0, (60.0 * n * SITES) ** (1.0 / 3.0))
    system = sg.crystal_system_str()
    if system == "cubic":
        return (length, length, length, 90, 90, 90)
    if system in ("trigonal", "hexagonal"):
        if sg.ext == "R":
            return (length, length, length, 80, 80, 80)
        return (length, length, 1.2 * length, 90, 90, 120)
    if system == "tetragonal":
        return (length, length, 1.2 * length, 90, 90, 90)
    return (length, 1.1 * length, 1.2 * length, 90, 90, 90)


def orthogonalization(cell):
    return np.array(gemmi.UnitCell(*cell).orth.mat.tolist())


def folded(points):
    f = np.asarray(points, dtype=float) % 1.0
    f[f > 1.0 - 1e-9] = 0.0
    return f


def periodic_distances(orth, a, b):
    """Distances between each point of a and each of b, across cell faces (nearest image)."""
    d = a[:, None, :] - b[None, :, :]
    d -= np.round(d)
    return np.linalg.norm(d @ orth.T, axis=2)


def expand(ops, sites):
    images = []
    for s in sites:
        for op in ops:
            images.append(op.apply_to_xyz(list(s)))
    return folded(images)


def distinct(orth, points):
    kept = []
    for p in points:
        if kept and periodic_distances(orth, np.array([p]), np.array(kept)).min() < SAME:
            continue
        kept.append(p)
    return np.array(kept)


def choose_sites(sg, cell, rng):
    ops = list(sg.operations())
    orth = orthogonalization(cell)
    sites, images = [], np.zeros((0, 3))
    while len(sites) < SITES:
        s = [rng.random() for _ in range(3)]
        mine = expand(ops, [s])
        d = periodic_distances(orth, mine, mine)
        np.fill_diagonal(d, 1e9)
        if d.min() < MIN_DISTANCE:
            continue
        if len(images) and periodic_distances(orth, mine, images).min() < MIN_DISTANCE:
            continue
        sites.append(s)
        images = np.vstack([images, mine])
    return sites


def cif_text(block, cell, sites, name=None, loop=None, hall=None, number=None):
    lines = ["data_" + block]
    if name is not None:
        lines.append("_symmetry_space_group_name_H-M '%s'" % name)
    if hall is not None:
        lines.append("_space_group_name_Hall '%s'" % hall)
    if number is not None:
        lines.append("_space_group_IT_number %d" % number)
    for item, v in zip(("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"), cell):
        lines.append("_cell_%s %.4f" % (item, v))
    if loop is not None:
        lines += ["loop_", "_space_group_symop_id", "_space_group_symop_operation_xyz"]
        lines += ["%d '%s'" % (k, t) for k, t in enumerate(loop, 1)]
    lines += ["loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
              "_atom_site_fract_y", "_atom_site_fract_z"]
    lines += ["C%d C %.6f %.6f %.6f" % (k, x, y, z) for k, (x, y, z) in enumerate(sites, 1)]
    return "\n".join(lines) + "\n"


def read_dump(text):
    files, current = {}, None
    for line in text.splitlines():
        tag, _, rest = line.partition(" ")
        if tag == "F":
            current = files.setdefault(rest, {"message": "", "atoms": [], "cells": 0})
        elif tag == "M":
            current["message"] = rest
        elif tag == "C":
            current["cells"] += 1
        elif tag == "A":
            current["atoms"].append([float(v) for v in rest.split()])
    return files


def same_set(orth, got, expected):
    if len(got) == 0:
        return False
    got = distinct(orth, folded(got))
    if len(got) != len(expected):
        return False
    d = periodic_distances(orth, expected, got)
    return bool((d.min(axis=1) < SAME).all() and (d.min(axis=0) < SAME).all())


def main():
    dump = os.path.join(BUILD, "tools", "cif_cell_dump")
    if not os.path.exists(dump):
        sys.exit("build %s first (cmake --build build --target cif_cell_dump)" % dump)
    os.makedirs(SCRATCH, exist_ok=True)
    rng = random.Random(84)
    forms = ("name and loop", "loop only", "Hall only", "number only")
    cases = []  # (form, setting text, path, orth, expected)
    for k, sg in enumerate(gemmi.spacegroup_table()):
        cell = cell_of(sg)
        sites = choose_sites(sg, cell, rng)
        orth = orthogonalization(cell)
        ops = list(sg.operations())
        loop = [op.triplet() for op in ops]
        own = distinct(orth, expand(ops, sites))
        standard = gemmi.find_spacegroup_by_number(sg.number)
        by_number = distinct(orth, expand(list(standard.operations()), sites))
        texts = {
            "name and loop": (cif_text("s", cell, sites, name=sg.xhm(), loop=loop), own),
            "loop only": (cif_text("s", cell, sites, loop=loop), own),
            "Hall only": (cif_text("s", cell, sites, hall=sg.hall), own),
            "number only": (cif_text("s", cell, sites, number=sg.number), by_number),
        }
        for f, (text, expected) in texts.items():
            path = os.path.join(SCRATCH, "%03d_%d.cif" % (k, forms.index(f)))
            with open(path, "w") as out:
                out.write(text)
            cases.append((f, "%d %s (%s)" % (sg.number, sg.xhm(), sg.hall), path, orth, expected))

    result = subprocess.run([dump] + [c[2] for c in cases], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("cif_cell_dump failed: %s" % result.stderr[-2000:])
    read = read_dump(result.stdout)
    for f in forms:
        mine = [c for c in cases if c[0] == f]
        wrong = [c for c in mine if not same_set(c[3], read.get(c[2], {"atoms": []})["atoms"], c[4])]
        warned = [c for c in mine if read.get(c[2], {"message": ""})["message"]]
        print("%-14s %d of %d settings agree with gemmi's cell; %d with a message" %
              (f + ":", len(mine) - len(wrong), len(mine), len(warned)))
        for c in wrong[:20]:
            r = read.get(c[2], {"atoms": [], "message": "(not read)"})
            print("    differs: %s, %d atoms for %d; %s" % (c[1], len(distinct(c[3], folded(r["atoms"])))
                                                           if r["atoms"] else 0, len(c[4]), r["message"]))
        for c in warned[:5]:
            print("    message: %s: %s" % (c[1], read[c[2]]["message"]))


if __name__ == "__main__":
    main()
