#!/usr/bin/python3
# The crystal cell build on real CIFs: hidden periodic images without a bond, what is shown and
# bonded against an earlier build, and the shown cell against gemmi's P1 cell.
#
# Corpus: Open Babel's hashizume.cif (python3-openbabel), the CIFs cctbx ships with its tests
# (python3-cctbx: two files and the CIF texts of its CIF tests), and CIFs of structures of every
# crystal system written here by pymatgen's CifWriter (symmetrized, and as P1) and by gemmi.
# Needs the packages of scripts/install-deps --references.
#
#   /usr/bin/python3 tools/cell_images.py --dump build/tools/cell_dump [--before OLD_cell_dump]
#
# Each file is also built again with every packing method and with tiles (SETTINGS).
# Prints per corpus and in total: builds, cells, atoms, hidden periodic images without a bond (goal 0),
# shown atoms and shown bonds that differ from the --before build (goal 0; an image that a
# build with other settings makes again may differ from the kept one by rounding), all bonds
# that differ, the saved document's size, and cells whose shown atoms, folded into the unit cell, are
# gemmi's get_all_unit_cell_sites() (same element within 0.1 A, nothing left over either side).
import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile
import warnings

import gemmi
import numpy as np

OPENBABEL_CIF = "/usr/share/doc/python3-openbabel/examples/hashizume.cif"
CCTBX = "/usr/lib/python3/dist-packages"
CCTBX_FILES = ["iotbx/regression/data/cu3182sup1.cif", "smtbx/regression/test_data/thpp.cif"]
CCTBX_TEXTS = ["iotbx/cif/tests/tst_lex_parse_build.py", "iotbx/cif/tests/tst_model_builder.py"]

# Structures of every crystal system: gemmi's name of the setting, cell, and the asymmetric unit
# (element, fractional position), many of them on special positions.
STRUCTURES = [
    ("triclinic_p-1", "P -1", (5.1, 6.2, 7.3, 80, 85, 95),
     [("Na", (0, 0, 0)), ("Cl", (0.5, 0.5, 0.5)), ("O", (0.21, 0.32, 0.13)), ("H", (0.30, 0.40, 0.15))]),
    ("monoclinic_c2m", "C 1 2/m 1", (9.8, 7.1, 5.3, 90, 104.5, 90),
     [("Mg", (0, 0, 0)), ("Si", (0.2, 0, 0.3)), ("O", (0.12, 0.2, 0.25)), ("O", (0.5, 0.5, 0.5))]),
    ("monoclinic_p21c", "P 1 21/c 1", (7.5, 6.1, 9.2, 90, 98.0, 90),
     [("C", (0.10, 0.15, 0.20)), ("C", (0.22, 0.10, 0.27)), ("O", (0.30, 0.20, 0.30)), ("N", (0, 0, 0.5))]),
    ("orthorhombic_pnma", "P n m a", (5.4, 7.6, 5.3, 90, 90, 90),
     [("Gd", (0.06, 0.25, 0.99)), ("Fe", (0, 0, 0.5)), ("O", (0.47, 0.25, 0.09)), ("O", (0.30, 0.05, 0.70))]),
    ("orthorhombic_fddd", "F d d d:1", (8.2, 9.3, 10.4, 90, 90, 90),
     [("S", (0, 0, 0)), ("S", (0.125, 0.125, 0.2))]),
    ("tetragonal_rutile", "P 42/m n m", (4.594, 4.594, 2.959, 90, 90, 90),
     [("Ti", (0, 0, 0)), ("O", (0.305, 0.305, 0))]),
    ("tetragonal_i41amd", "I 41/a m d:2", (3.785, 3.785, 9.514, 90, 90, 90),
     [("Ti", (0, 0.75, 0.125)), ("O", (0, 0.25, 0.0833))]),
    ("trigonal_corundum", "R -3 c:H", (4.759, 4.759, 12.99, 90, 90, 120),
     [("Al", (0, 0, 0.35216)), ("O", (0.30624, 0, 0.25))]),
    ("trigonal_p3m1", "P -3 m 1", (3.2, 3.2, 5.1, 90, 90, 120),
     [("Cd", (0, 0, 0)), ("I", (1 / 3, 2 / 3, 0.25))]),
    ("hexagonal_wurtzite", "P 63 m c", (3.25, 3.25, 5.207, 90, 90, 120),
     [("Zn", (1 / 3, 2 / 3, 0)), ("O", (1 / 3, 2 / 3, 0.382))]),
    ("hexagonal_graphite", "P 63/m m c", (2.464, 2.464, 6.711, 90, 90, 120),
     [("C", (0, 0, 0.25)), ("C", (1 / 3, 2 / 3, 0.25))]),
    ("cubic_cscl", "P m -3 m", (4.209, 4.209, 4.209, 90, 90, 90), [("Cs", (0, 0, 0)), ("Cl", (0.5, 0.5, 0.5))]),
    ("cubic_perovskite", "P m -3 m", (3.905, 3.905, 3.905, 90, 90, 90),
     [("Sr", (0, 0, 0)), ("Ti", (0.5, 0.5, 0.5)), ("O", (0.5, 0.5, 0))]),
    ("cubic_nacl", "F m -3 m", (5.64, 5.64, 5.64, 90, 90, 90), [("Na", (0, 0, 0)), ("Cl", (0.5, 0.5, 0.5))]),
    ("cubic_fluorite", "F m -3 m", (5.463, 5.463, 5.463, 90, 90, 90), [("Ca", (0, 0, 0)), ("F", (0.25, 0.25, 0.25))]),
    ("cubic_diamond", "F d -3 m:2", (5.431, 5.431, 5.431, 90, 90, 90), [("Si", (0.125, 0.125, 0.125))]),
    ("cubic_ia3d_garnet", "I a -3 d", (11.46, 11.46, 11.46, 90, 90, 90),
     [("Ca", (0.125, 0, 0.25)), ("Al", (0, 0, 0)), ("Si", (0.375, 0, 0.25)), ("O", (0.04, 0.05, 0.65))]),
]


def write_generated(folder):
    from pymatgen.core import Lattice, Structure
    from pymatgen.io.cif import CifWriter
    files = []
    for name, hm, cell, sites in STRUCTURES:
        sg = gemmi.SpaceGroup(hm)
        # gemmi
        small = gemmi.SmallStructure()
        small.name = name
        small.cell = gemmi.UnitCell(*cell)
        small.spacegroup_hm = sg.xhm()
        counts = {}
        for el, f in sites:
            counts[el] = counts.get(el, 0) + 1
            site = gemmi.SmallStructure.Site()
            site.label = "%s%d" % (el, counts[el])
            site.type_symbol = el
            site.element = gemmi.Element(el)
            site.fract = gemmi.Fractional(*f)
            site.occ = 1.0
            small.add_site(site)
        doc = gemmi.cif.Document()
        block = small.make_cif_block()
        # gemmi names the setting (with its origin choice or axes); the operators as well.
        loop = block.init_loop("_space_group_symop_", ["operation_xyz"])
        for op in sg.operations():
            loop.add_row([gemmi.cif.quote(op.triplet())])
        doc.add_copied_block(block)
        path = os.path.join(folder, "gemmi_%s.cif" % name)
        doc.write_file(path)
        files.append(path)
        # pymatgen, symmetrized and as P1
        lattice = Lattice.from_parameters(*cell)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            structure = Structure.from_spacegroup(sg.hm, lattice, [el for el, _ in sites], [f for _, f in sites])
            for tag, symprec in (("sym", 0.01), ("p1", None)):
                path = os.path.join(folder, "pymatgen_%s_%s.cif" % (tag, name))
                CifWriter(structure, symprec=symprec).write_file(path)
                files.append(path)
    return files


def cctbx_texts(folder):
    files = []
    for rel in CCTBX_TEXTS:
        src = open(os.path.join(CCTBX, rel)).read()
        for n, text in enumerate(re.findall(r'"""\\?\n?(.*?)"""', src, re.S)):
            if "data_" in text and "_atom_site_fract_x" in text:
                path = os.path.join(folder, "cctbx_%s_%d.cif" % (os.path.basename(rel)[:-3], n))
                open(path, "w").write(text)
                files.append(path)
    return files


# Build settings after the import's own build (packing method, tile): every packing method, and
# tiles, each reached by a display-only rebuild of the imported cell.
SETTINGS = [None, (0, 1, 1, 1), (2, 1, 1, 1), (4, 1, 1, 1), (1, 2, 2, 1), (2, 1, 2, 2)]


def run_dump(binary, path, settings=None):
    extra = [str(x) for x in settings] if settings else []
    out = subprocess.run([binary, path] + extra, capture_output=True, text=True, timeout=600)
    cells, saved = [], 0
    for line in out.stdout.splitlines():
        w = line.split()
        if w[0] == "cell":
            cells.append({"params": [float(x) for x in w[1:7]], "atoms": {}, "bonds": set()})
        elif w[0] == "atom":
            cells[-1]["atoms"][w[1]] = {"kind": w[2], "shown": w[3] == "1", "element": w[4],
                                        "xyz": tuple(w[5:8]), "frac": [float(x) for x in w[8:11]],
                                        "bonds": int(w[11])}
        elif w[0] == "bond":
            cells[-1]["bonds"].add((w[1], w[2], w[3]))
        elif w[0] == "saved":
            saved = int(w[1])
    return cells, saved, out.returncode


def shown(cell):
    atoms = {k: (a["element"], a["xyz"]) for k, a in cell["atoms"].items() if a["shown"]}
    bonds = {b for b in cell["bonds"] if b[0] in atoms and b[1] in atoms}
    return atoms, bonds


def stray_images(cell):
    return sum(1 for a in cell["atoms"].values() if a["kind"] == "periodic" and not a["shown"] and a["bonds"] == 0)


def gemmi_cells(path):
    try:
        doc = gemmi.cif.read(path)
    except Exception:
        return None
    out = []
    for block in doc:
        if block.find_value("_cell_length_a") is None or not block.find_loop("_atom_site_fract_x"):
            continue
        try:
            small = gemmi.make_small_structure_from_block(block)
        except Exception:
            out.append(None)
            continue
        # A name that gemmi does not know (pymatgen writes "P2_1/c"): the group of the file's
        # operators.
        if small.find_spacegroup() is None:
            ops = list(block.find_values("_space_group_symop_operation_xyz")) or \
                list(block.find_values("_symmetry_equiv_pos_as_xyz"))
            try:
                sg = gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(gemmi.cif.as_string(t)) for t in ops]))
            except Exception:
                sg = None
            small.spacegroup_hm = sg.xhm() if sg is not None else ""
            small.setup_cell_images()
        out.append(small)
    return out


def agrees_with_gemmi(cell, small, tol=0.1):
    """(agrees, gemmi sites unmatched, our folded positions unmatched)."""
    if small is None:
        return False, -1, -1
    ref = small.get_all_unit_cell_sites()
    ref_f = np.array([[s.fract.x, s.fract.y, s.fract.z] for s in ref]).reshape(-1, 3)
    ref_e = [s.element.name.lower() for s in ref]
    ours = [a for a in cell["atoms"].values() if a["shown"]]
    our_f = np.array([a["frac"] for a in ours]).reshape(-1, 3)
    our_e = [a["element"].lower() for a in ours]
    orth = np.array(small.cell.orthogonalization_matrix.tolist())

    def close(f, fs):
        d = fs - f
        d -= np.round(d)
        return np.sqrt(((d @ orth.T) ** 2).sum(axis=1)) <= tol

    # Our shown atoms folded into the cell, one per spot.
    distinct, distinct_e = [], []
    for f, e in zip(our_f, our_e):
        if distinct and any(close(f, np.array(distinct)) & (np.array(distinct_e) == e)):
            continue
        distinct.append(f)
        distinct_e.append(e)
    distinct = np.array(distinct).reshape(-1, 3)
    distinct_e = np.array(distinct_e)
    ref_e = np.array(ref_e)
    ref_left = sum(1 for f, e in zip(ref_f, ref_e) if not len(distinct) or not any(close(f, distinct) & (distinct_e == e)))
    our_left = sum(1 for f, e in zip(distinct, distinct_e) if not len(ref_f) or not any(close(f, ref_f) & (ref_e == e)))
    return ref_left == 0 and our_left == 0, ref_left, our_left


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dump", required=True, help="our cell_dump program")
    ap.add_argument("--before", help="cell_dump of an earlier build, to compare with")
    ap.add_argument("--keep", help="write the corpus into this folder")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    folder = args.keep or tempfile.mkdtemp(prefix="cell_images_")
    os.makedirs(folder, exist_ok=True)

    corpora = [("openbabel hashizume.cif", [OPENBABEL_CIF]),
               ("cctbx test CIFs", [os.path.join(CCTBX, f) for f in CCTBX_FILES] + cctbx_texts(folder)),
               ("pymatgen and gemmi writes", write_generated(folder))]
    total = {}

    def add(k, v):
        total[k] = total.get(k, 0) + v

    for title, files in corpora:
        fig = {}
        for path, settings in ((p, s) for p in files for s in SETTINGS):
            cells, saved, rc = run_dump(args.dump, path, settings)
            f = {"files": int(settings is None), "builds": 1, "cells": len(cells), "atoms": sum(len(c["atoms"]) for c in cells),
                 "hidden periodic images without a bond": sum(stray_images(c) for c in cells),
                 "saved bytes": saved, "dump failures": int(rc != 0)}
            if args.before:
                old, old_saved, _ = run_dump(args.before, path, settings)
                f["saved bytes before"] = old_saved
                f["atoms before"] = sum(len(c["atoms"]) for c in old)
                f["hidden periodic images without a bond before"] = sum(stray_images(c) for c in old)
                atoms_changed = bonds_changed = all_bonds_changed = atoms_moved = 0
                if len(old) != len(cells):
                    atoms_changed += 1
                for c_new, c_old in zip(cells, old):
                    na, nb = shown(c_new)
                    oa, ob = shown(c_old)
                    for key in set(na) | set(oa):
                        if na.get(key) == oa.get(key):
                            continue
                        atoms_changed += 1
                        if args.verbose:
                            print("  shown atom changed: %s %s %s: %s -> %s" % (
                                os.path.basename(path), settings, key, oa.get(key), na.get(key)))
                        # Apart by more than rounding, or not shown in one of them.
                        if key not in na or key not in oa or na[key][0] != oa[key][0] or max(
                                abs(float(x) - float(y)) for x, y in zip(na[key][1], oa[key][1])) > 1e-5:
                            atoms_moved += 1
                    bonds_changed += len(nb ^ ob)
                    all_bonds_changed += len(c_new["bonds"] ^ c_old["bonds"])
                # The import's own build, and the builds again with other settings.
                tag = "import" if settings is None else "again"
                f["shown atoms changed, %s" % tag] = atoms_changed
                f["shown atoms changed by more than 1e-5 A, %s" % tag] = atoms_moved
                f["shown bonds changed"] = bonds_changed
                f["bonds changed"] = all_bonds_changed
            f["cells as gemmi's P1 cell"] = 0
            f["cells of the import"] = len(cells) if settings is None else 0
            if settings is not None:
                # Only the import's own build (default packing) shows the P1 cell.
                for k, v in f.items():
                    fig[k] = fig.get(k, 0) + v
                    add(k, v)
                continue
            refs = gemmi_cells(path)
            agree = 0
            for n, c in enumerate(cells):
                small = refs[n] if refs is not None and len(refs) == len(cells) else None
                ok, ref_left, our_left = agrees_with_gemmi(c, small)
                agree += ok
                if not ok and args.verbose:
                    print("  differs from gemmi: %s cell %d: %d of gemmi's sites missing, %d of ours extra"
                          % (os.path.basename(path), n, ref_left, our_left))
            f["cells as gemmi's P1 cell"] = agree
            if args.verbose and f["hidden periodic images without a bond"]:
                print("  strays: %s %d" % (os.path.basename(path), f["hidden periodic images without a bond"]))
            for k, v in f.items():
                fig[k] = fig.get(k, 0) + v
                add(k, v)
        print(title + ":")
        for k, v in fig.items():
            print("  %-45s %d" % (k, v))
    print("total:")
    for k, v in total.items():
        print("  %-45s %d" % (k, v))
    bad = total["hidden periodic images without a bond"] + total.get("shown atoms changed, import", 0) + \
        total.get("shown atoms changed by more than 1e-5 A, again", 0) + total.get("shown bonds changed", 0) + \
        total.get("bonds changed", 0) + total["dump failures"]
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
