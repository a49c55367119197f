#!/usr/bin/python3
# Needs the packages of scripts/install-deps --references.
# Writes the CIF fixtures of the formats tests into testdata/cif/ and, from gemmi's reading of
# them, testdata/cif_reference.txt: per data block the cell, the space group's table number,
# each site (label, element, fractional position) and the unit-cell contents
# (get_all_unit_cell_sites); for the protein file gemmi writes from a generated chain, its
# residues and atoms. Run with the Debian python3-gemmi: /usr/bin/python3 tools/make_cif_references.py
import math
import os

import gemmi

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "testdata")
CIF_DIR = os.path.join(ROOT, "cif")


def symop_loop(hm, item, with_id):
    ops = [op.triplet() for op in gemmi.SpaceGroup(hm).operations()]
    lines = ["loop_"]
    if with_id:
        lines.append(item.replace("operation_xyz", "id").replace("pos_as_xyz", "pos_site_id"))
    lines.append(item)
    for k, op in enumerate(ops, 1):
        lines.append(("%d " % k if with_id else "") + "'" + op + "'")
    return "\n".join(lines) + "\n"


def cell_lines(a, b, c, al, be, ga, esd=False):
    def v(x):
        return ("%.4f(3)" % x) if esd else ("%.4f" % x)
    return ("_cell_length_a %s\n_cell_length_b %s\n_cell_length_c %s\n"
            "_cell_angle_alpha %s\n_cell_angle_beta %s\n_cell_angle_gamma %s\n") % tuple(
                v(x) for x in (a, b, c, al, be, ga))


def atom_loop(sites, esd=False, with_type=True):
    lines = ["loop_", "_atom_site_label"]
    if with_type:
        lines.append("_atom_site_type_symbol")
    lines += ["_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
              "_atom_site_U_iso_or_equiv", "_atom_site_occupancy"]
    for label, el, x, y, z in sites:
        def v(q):
            return ("%.5f(4)" % q) if esd else ("%.5f" % q)
        row = [label] + ([el] if with_type else []) + [v(x), v(y), v(z), "0.0250", "1"]
        lines.append(" ".join(row))
    return "\n".join(lines) + "\n"


AROMATIC = [("C1", "C", 0.1215, 0.0432, 0.2871), ("C2", "C", 0.2573, 0.1194, 0.3150),
            ("N1", "N", 0.3021, 0.2460, 0.2478), ("O1", "O", 0.4188, 0.3127, 0.2891),
            ("Cl1", "Cl", 0.0655, 0.4014, 0.0872), ("H1", "H", 0.0580, 0.0011, 0.3389)]

FILES = {}

FILES["p21c.cif"] = (
    "# P21/c with uncertainties, a symmetry-operator loop and an aniso loop\n"
    "data_p21c\n"
    "_symmetry_space_group_name_H-M 'P 1 21/c 1'\n"
    "_symmetry_Int_Tables_number 14\n"
    + cell_lines(7.1234, 9.8765, 11.2233, 90, 103.456, 90, esd=True)
    + symop_loop("P 1 21/c 1", "_space_group_symop_operation_xyz", True)
    + atom_loop(AROMATIC, esd=True) + "\n"
    + "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n"
    "C1 0.021(2) 0.030(2)\nC2 0.022(2) 0.031(2)\n")

FILES["pm1.cif"] = (
    "data_pm1\n"
    "_symmetry_space_group_name_H-M 'P -1'\n"
    + cell_lines(5.4321, 6.5432, 7.6543, 81.23, 77.65, 69.12)
    + atom_loop([("Fe1", "Fe", 0.5, 0.5, 0.5), ("O1", "O", 0.3111, 0.6222, 0.4333),
                 ("C1", "C", 0.1111, 0.8222, 0.2333)]))

FILES["c2c.cif"] = (
    "data_c2c\n"
    "_symmetry_space_group_name_H-M 'C 2/c'\n"
    + cell_lines(12.345, 6.789, 10.111, 90, 110.5, 90)
    + symop_loop("C 1 2/c 1", "_symmetry_equiv_pos_as_xyz", True)
    + atom_loop([("S1", "S", 0.0, 0.1234, 0.25), ("C1", "C", 0.0823, 0.2345, 0.1678),
                 ("O1", "O", 0.1502, 0.4001, 0.0987)]))

FILES["pbca.cif"] = (
    "# the cell follows the atoms\n"
    "data_pbca\n"
    + atom_loop([("C1", "C", 0.0712, 0.1523, 0.2134), ("N1", "N", 0.1634, 0.0841, 0.3012),
                 ("O1", "O", 0.2456, 0.2012, 0.0456)], with_type=False) + "\n"
    "_symmetry_space_group_name_H-M 'P b c a'\n"
    "_symmetry_Int_Tables_number 61\n"
    + cell_lines(8.123, 9.234, 17.345, 90, 90, 90))

FILES["r3h.cif"] = (
    "# R-3 in hexagonal axes, told by its operator loop alone\n"
    "data_r3h\n"
    "_symmetry_space_group_name_H-M 'R -3'\n"
    + cell_lines(4.9896, 4.9896, 17.0610, 90, 90, 120)
    + symop_loop("R -3:H", "_symmetry_equiv_pos_as_xyz", False)
    + atom_loop([("Ca1", "Ca", 0.0, 0.0, 0.0), ("C1", "C", 0.0, 0.0, 0.25),
                 ("O1", "O", 0.2578, 0.0, 0.25), ("Mg1", "Mg", 0.1234, 0.3456, 0.0789)]))

FILES["p63mmc.cif"] = (
    "# only the names of current refinement programs\n"
    "data_p63mmc\n"
    "_space_group_name_H-M_alt 'P 63/m m c'\n"
    "_space_group_IT_number 194\n"
    + cell_lines(3.2094, 3.2094, 5.2108, 90, 90, 120)
    + atom_loop([("Mg1", "Mg", 1.0 / 3, 2.0 / 3, 0.25), ("Zn1", "Zn", 0.1234, 0.2468, 0.0567)]))

FILES["two_blocks.cif"] = (
    "data_first\n"
    "_symmetry_space_group_name_H-M 'P -1'\n"
    + cell_lines(6.1, 7.2, 8.3, 88.0, 92.0, 95.0)
    + atom_loop([("C1", "C", 0.11, 0.22, 0.33), ("O1", "O", 0.31, 0.12, 0.43)]) + "\n"
    "data_second\n"
    + atom_loop([("N1", "N", 0.21, 0.17, 0.09), ("C2", "C", 0.34, 0.29, 0.41)]) + "\n"
    "_symmetry_space_group_name_H-M 'P 21/c'\n"
    + cell_lines(5.5, 6.6, 7.7, 90, 98.7, 90))


FILES["comments.cif"] = (
    "# comments wherever CIF allows them, as refinement programs and editors leave them\n"
    "data_comments   # the block\n"
    "_symmetry_space_group_name_H-M 'P 1 21/c 1'   # monoclinic, it's unique axis b\n"
    "_symmetry_Int_Tables_number 14 # from the absences\n"
    "_cell_length_a 7.1234(3)   # 2345 reflections\n"
    "_cell_length_b 9.8765(3)\t# tab before the comment\n"
    "_cell_length_c 11.2233(4)\n"
    "_cell_angle_alpha 90\n"
    "_cell_angle_beta 103.456(2) # beta\n"
    "_cell_angle_gamma 90\n"
    "loop_\n"
    "_atom_site_label\n"
    "_atom_site_type_symbol   # as refined\n"
    "# the coordinates follow\n"
    "_atom_site_fract_x\n"
    "_atom_site_fract_y\n"
    "_atom_site_fract_z\n"
    "_atom_site_U_iso_or_equiv\n"
    "_atom_site_occupancy\n"
    "C1 C 0.12150(4) 0.04320(4) 0.28710(4) 0.0250 1 # ring carbon\n"
    "C2 C 0.25730 0.11940 0.31500 0.0250 1 #\n"
    "# the nitrogen was found in a difference map\n"
    "N1 N 0.30210 0.24600 0.24780 0.0250 1   # N, not C\n"
    "O1 O 0.41880 0.31270   # a row over two lines\n"
    "  0.28910 0.0250 1\n"
    "'Cl 1' Cl 0.06550 0.40140 0.08720 0.0250 1 # '#' in a quoted label stays\n"
    "H1 H 0.05800 0.00110 0.33890 0.0250 1\n"
    "# end of the sites\n")

FILES["unknown_values.cif"] = (
    "# sites with an unknown or inapplicable coordinate, occupancy or displacement\n"
    "data_unknown\n"
    "_symmetry_space_group_name_H-M 'P -1'\n"
    + cell_lines(5.4321, 6.5432, 7.6543, 81.23, 77.65, 69.12)
    + "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
    "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n"
    "Fe1 Fe 0.5 0.5 0.5 0.0200 0.5\n"
    "O1 O 0.3111 ? 0.4333 0.0200 1\n"
    "C1 C 0.1111 0.8222 . 0.0200 1\n"
    "N1 N 0.2222 0.3333 0.4444 ? ?\n"
    "C2 C 0.6111 0.1222 0.7333 . .\n")

FILES["text_fields.cif"] = (
    "# text fields whose lines look like keywords, loops and blocks\n"
    "data_text\n"
    "_publ_section_title\n"
    ";\n"
    "A monoclinic salt\n"
    "_cell_length_a 99.9 was the first guess\n"
    "loop_\n"
    "_atom_site_label\n"
    "data_not_a_block\n"
    "# not a comment\n"
    " ; an indented semicolon does not end the field\n"
    ";\n"
    "_symmetry_space_group_name_H-M 'P 21/c'\n"
    + cell_lines(5.5, 6.6, 7.7, 90, 98.7, 90)
    + "_refine_special_details\n"
    ";The cell was refined from\n"
    "_cell_length_b 1.0\n"
    ";\n"
    "loop_\n_publ_author_name\n_publ_author_address\n"
    "'A. Author'\n"
    ";Department of Chemistry\n"
    "_cell_angle_beta 120\n"
    ";\n"
    "'B. Author' 'Elsewhere'\n"
    "\n"
    + atom_loop([("N1", "N", 0.21, 0.17, 0.09), ("C2", "C", 0.34, 0.29, 0.41), ("O3", "O", 0.12, 0.45, 0.33)]))


def write_protein(path):
    """A two-chain protein from a helix-like trace, written by gemmi."""
    st = gemmi.Structure()
    st.cell = gemmi.UnitCell(61.3, 72.4, 83.5, 90, 90, 90)
    st.spacegroup_hm = "P 21 21 21"
    model = gemmi.Model("1")
    names = ["ALA", "GLY", "SER", "LEU", "LYS", "GLU", "VAL", "ASP"]
    serial = 0
    for chain_name, count in (("A", 14), ("B", 9)):
        chain = gemmi.Chain(chain_name)
        for i in range(count):
            res = gemmi.Residue()
            res.name = names[i % len(names)]
            res.seqid = gemmi.SeqId(i + 1, " ")
            res.entity_type = gemmi.EntityType.Polymer
            t = i * 100.0 * math.pi / 180
            base = gemmi.Position(2.3 * math.cos(t) + (20 if chain_name == "B" else 0),
                                  2.3 * math.sin(t), 1.5 * i)
            atoms = [("N", "N", (0, 0, 0)), ("CA", "C", (1.2, 0.6, 0.3)), ("C", "C", (2.3, -0.2, 0.9)),
                     ("O", "O", (2.4, -1.4, 0.8))]
            if res.name != "GLY":
                atoms.append(("CB", "C", (1.4, 2.0, -0.4)))
            for name, el, (dx, dy, dz) in atoms:
                a = gemmi.Atom()
                a.name = name
                a.element = gemmi.Element(el)
                a.pos = gemmi.Position(base.x + dx, base.y + dy, base.z + dz)
                a.occ = 1.0
                a.b_iso = 20.0 + i
                serial += 1
                a.serial = serial
                res.add_atom(a)
            chain.add_residue(res)
        model.add_chain(chain)
    st.add_model(model)
    st.setup_entities()
    doc = st.make_mmcif_document()
    doc.write_file(path)


def main():
    os.makedirs(CIF_DIR, exist_ok=True)
    out = ["# gemmi %s: per block B <file> <block>, CELL a b c alpha beta gamma, SG <number>,"
           " S <label> <element> <fx> <fy> <fz> (blanks of a label as _), X <label> (a coordinate"
           " not a number), U <element> <fx> <fy> <fz> (unit cell, folded into [0,1));"
           " protein: P <file> <atoms> <residues>, A <chain> <residue> <seq> <name> <x> <y> <z>" % gemmi.__version__]
    for name in sorted(FILES):
        path = os.path.join(CIF_DIR, name)
        with open(path, "w") as f:
            f.write(FILES[name])
        doc = gemmi.cif.read(path)
        for index, block in enumerate(doc):
            ss = gemmi.make_small_structure_from_block(block)
            sg = ss.find_spacegroup()
            c = ss.cell
            out.append("B %s %d" % (name, index))
            out.append("CELL %.6f %.6f %.6f %.6f %.6f %.6f" % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
            out.append("SG %d" % sg.number)
            for site in ss.sites:
                f = site.fract
                if all(math.isfinite(v) for v in (f.x, f.y, f.z)):
                    out.append("S %s %s %.6f %.6f %.6f" % (site.label.replace(" ", "_"), site.element.name,
                                                           f.x, f.y, f.z))
                else:
                    out.append("X %s" % site.label)  # a coordinate gemmi reads as NaN
            for site in ss.get_all_unit_cell_sites():
                f = site.fract
                if not all(math.isfinite(v) for v in (f.x, f.y, f.z)):
                    continue
                out.append("U %s %.6f %.6f %.6f" % (site.element.name, f.x % 1.0, f.y % 1.0, f.z % 1.0))
    protein = os.path.join(CIF_DIR, "protein.cif")
    write_protein(protein)
    st = gemmi.read_structure(protein)
    atoms = [(ch.name, res.name, res.seqid.num, a.name, a.pos) for ch in st[0] for res in ch for a in res]
    residues = sum(len(ch) for ch in st[0])
    out.append("P protein.cif %d %d" % (len(atoms), residues))
    for chain, resname, seq, aname, p in atoms:
        out.append("A %s %s %d %s %.4f %.4f %.4f" % (chain, resname, seq, aname, p.x, p.y, p.z))
    with open(os.path.join(ROOT, "cif_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
