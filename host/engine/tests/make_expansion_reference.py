#!/usr/bin/env python3
# Needs the packages of scripts/install-deps --references.
"""Writes the CIFs and the reference cell contents that the expansion tests read, from gemmi
(Debian package python3-gemmi): each CIF is made from gemmi's own space-group table (its name,
and for some its operation loop), and the reference is gemmi's expansion of the asymmetric unit
by that group's operations, images within 0.05 A of each other (periodically) taken once, in
Cartesian coordinates. Run once from the repository root and commit the output:

    /usr/bin/python3 host/engine/tests/make_expansion_reference.py
"""
import gemmi

STRUCTURES = [
    # file stem, gemmi group, name written in the CIF, with operation loop, cell, sites
    ("nacl", "F m -3 m", None, False, (5.6402, 5.6402, 5.6402, 90, 90, 90),
     [("Na1", "Na", 0, 0, 0), ("Cl1", "Cl", 0.5, 0.5, 0.5)]),
    ("calcite_hex", "R -3 c:H", None, False, (4.9896, 4.9896, 17.0610, 90, 90, 120),
     [("Ca1", "Ca", 0, 0, 0), ("C1", "C", 0, 0, 0.25), ("O1", "O", 0.25706, 0, 0.25)]),
    ("calcite_hex_plain", "R -3 c:H", "R -3 c", False, (4.9896, 4.9896, 17.0610, 90, 90, 120),
     [("Ca1", "Ca", 0, 0, 0), ("C1", "C", 0, 0, 0.25), ("O1", "O", 0.25706, 0, 0.25)]),
    ("anatase_origin2", "I 41/a m d:2", None, False, (3.7845, 3.7845, 9.5143, 90, 90, 90),
     [("Ti1", "Ti", 0, 0.75, 0.125), ("O1", "O", 0, 0.25, 0.0417)]),
    ("silicon_origin2", "F d -3 m:2", None, False, (5.4307, 5.4307, 5.4307, 90, 90, 90),
     [("Si1", "Si", 0.125, 0.125, 0.125)]),
    ("monoclinic_c", "P 1 1 21/a", None, True, (7.1, 9.3, 6.2, 90, 90, 104.5),
     [("Cu1", "Cu", 0, 0, 0), ("O1", "O", 0.1712, 0.3261, 0.2214), ("N1", "N", 0.4123, 0.1178, 0.6632)]),
    ("cmce_loop", "C m c e", "C m c e", True, (7.37, 9.12, 6.84, 90, 90, 90),
     [("S1", "S", 0, 0.1492, 0.3287), ("K1", "K", 0.25, 0.3311, 0.25), ("O1", "O", 0.1713, 0.0823, 0.4127)]),
    ("cmcm", "C m c m", None, False, (2.854, 5.869, 4.955, 90, 90, 90),
     [("U1", "U", 0, 0.1025, 0.25), ("H1", "H", 0.2113, 0.3217, 0.0831)]),
]


def cif_text(stem, group, name, loop, cell, sites):
    sg = gemmi.find_spacegroup_by_name(group)
    lines = ["data_%s" % stem]
    for key, value in zip(("length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"), cell):
        lines.append("_cell_%s %s" % (key, value))
    lines.append("_symmetry_space_group_name_H-M '%s'" % (name or sg.xhm()))
    if loop:
        lines += ["loop_", "_symmetry_equiv_pos_as_xyz"] + ["'%s'" % op.triplet() for op in sg.operations()]
    lines += ["loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
              "_atom_site_fract_z"]
    lines += ["%s %s %s %s %s" % site for site in sites]
    return "\n".join(lines) + "\n"


def expand(group, cell, sites):
    sg = gemmi.find_spacegroup_by_name(group)
    uc = gemmi.UnitCell(*cell)
    atoms = []
    for _, element, x, y, z in sites:
        for op in sg.operations():
            f = gemmi.Fractional(*op.apply_to_xyz([x, y, z]))
            f = gemmi.Fractional(f.x % 1.0, f.y % 1.0, f.z % 1.0)
            f = gemmi.Fractional(*(0.0 if v >= 1.0 else v for v in (f.x, f.y, f.z)))
            position = uc.orthogonalize(f)
            if any(e == element and uc.find_nearest_image(position, p, gemmi.Asu.Any).dist() <= 0.05
                   for e, p in atoms):
                continue
            atoms.append((element, position))
    return atoms


def main():
    with open("testdata/host_expansion_reference.txt", "w") as out:
        out.write("# gemmi %s: C <cif file> <atoms>, then one line per atom: element x y z (Angstrom)\n"
                  % gemmi.__version__)
        for stem, group, name, loop, cell, sites in STRUCTURES:
            path = "testdata/host_expansion_%s.cif" % stem
            with open(path, "w") as cif:
                cif.write(cif_text(stem, group, name, loop, cell, sites))
            atoms = expand(group, cell, sites)
            out.write("C %s %d\n" % (path.split("/")[-1], len(atoms)))
            for element, p in atoms:
                out.write("%s %.6f %.6f %.6f\n" % (element, p.x, p.y, p.z))


if __name__ == "__main__":
    main()
