#!/usr/bin/env python3
# Needs the packages of scripts/install-deps --references.
"""Writes the independent references that the host engine's tests read, from gemmi (Debian
package python3-gemmi). Run once from the repository root and commit the output:

    /usr/bin/python3 host/engine/tests/make_host_reference.py

testdata/host_cell_reference.txt: random valid cells with gemmi's orthogonalisation and
fractionalisation matrices. testdata/host_cif_columns.cif: a small-molecule CIF whose atom-site
columns are in an unusual order, with testdata/host_cif_columns_reference.txt: the sites that
gemmi reads from it.
"""
import random

import gemmi

CIF = """data_reordered
_cell_length_a 7.1234(3)
_cell_length_b 8.5
_cell_length_c 9.75(12)
_cell_angle_alpha 90
_cell_angle_beta 101.5(2)
_cell_angle_gamma 90
_symmetry_space_group_name_H-M 'P 21/c'
loop_
_symmetry_equiv_pos_as_xyz
'x, y, z'
'-x, y+1/2, -z+1/2'
'-x, -y, -z'
'x, -y+1/2, z+1/2'
loop_
_atom_site_fract_z
_atom_site_occupancy
_atom_site_label
_atom_site_fract_y
_atom_site_type_symbol
_atom_site_fract_x
0.1234(5) 1.0 Cu1 0.25 Cu 0.5
0.75 1 O1 0.3333 O 0.125(2)
0.0 1 'N 2' -0.125 N
0.9
0.5 1.0 C3 0.6667 C 0.0625
"""


def write_cells(path):
    rng = random.Random(20261217)
    with open(path, "w") as out:
        out.write("# a b c alpha beta gamma, then gemmi's orth matrix (9, row by row), then frac (9)\n")
        count = 0
        while count < 60:
            a, b, c = (rng.uniform(2.0, 40.0) for _ in range(3))
            al, be, ga = (rng.uniform(50.0, 130.0) for _ in range(3))
            cell = gemmi.UnitCell(a, b, c, al, be, ga)
            if not (cell.volume > 0.05 * a * b * c):
                continue
            orth = [v for row in cell.orth.mat.tolist() for v in row]
            frac = [v for row in cell.frac.mat.tolist() for v in row]
            out.write(" ".join(repr(v) for v in [a, b, c, al, be, ga] + orth + frac) + "\n")
            count += 1


def write_cif(cif_path, reference_path):
    with open(cif_path, "w") as out:
        out.write(CIF)
    small = gemmi.read_small_structure(cif_path)
    with open(reference_path, "w") as out:
        out.write("# type symbol, fractional x y z of each site as gemmi reads %s\n" % cif_path.split("/")[-1])
        for site in small.sites:
            out.write("%s %r %r %r\n" % (site.type_symbol, site.fract.x, site.fract.y, site.fract.z))


def main():
    write_cells("testdata/host_cell_reference.txt")
    write_cif("testdata/host_cif_columns.cif", "testdata/host_cif_columns_reference.txt")


if __name__ == "__main__":
    main()
