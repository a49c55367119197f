#!/usr/bin/python3
# Needs the packages of scripts/install-deps --references.
# Writes the PDB fixtures of the format tests and what gemmi (python3-gemmi) reads from them.
#   protein_models.pdb      two models: chains A and B with a TER each, an insertion code,
#                           a ligand in a chain of its own, waters with hydrogens, column-13
#                           hydrogen names with element columns, hybrid-36 serials, CRYST1
#                           P 21 21 21
#   *.ref                   gemmi's reading: models, chains, residues, atoms
#   cryst1_groups.ref       CRYST1 space-group fields and gemmi's table numbers
# When protein_models.written.pdb (our writer's output of the fixture, refreshed by the test
# with HALCYNE_UPDATE_PDB_FIXTURES=1) exists, gemmi's reading of it goes to
# protein_models.written.ref.
import math
import os

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))

# Residue templates: (atom name field of columns 13-16, element), heavy atoms then hydrogens.
BACKBONE = [(" N  ", "N"), (" CA ", "C"), (" C  ", "C"), (" O  ", "O")]
SIDE = {
    "ALA": [(" CB ", "C"), (" H  ", "H"), (" HA ", "H"), ("1HB ", "H"), ("2HB ", "H"), ("3HB ", "H")],
    "GLY": [(" H  ", "H"), ("1HA ", "H"), ("2HA ", "H")],
    "SER": [(" CB ", "C"), (" OG ", "O"), (" H  ", "H"), ("1HB ", "H"), ("2HB ", "H"), (" HG ", "H")],
    "THR": [(" CB ", "C"), (" OG1", "O"), (" CG2", "C"), ("HG21", "H"), ("HG22", "H"), ("HG23", "H"),
            (" HG1", "H")],
    "GLN": [(" CB ", "C"), (" CG ", "C"), (" CD ", "C"), (" OE1", "O"), (" NE2", "N"), ("HE21", "H"),
            ("HE22", "H")],
    "LEU": [(" CB ", "C"), (" CG ", "C"), (" CD1", "C"), (" CD2", "C"), ("HD11", "H"), ("HD12", "H")],
    "CYS": [(" CB ", "C"), (" SG ", "S")],
    "MET": [(" CB ", "C"), (" CG ", "C"), (" SD ", "S"), (" CE ", "C")],
}
LIGAND = [("FE  ", "Fe"), (" NA ", "N"), (" NB ", "N"), (" C1A", "C"), ("CA  ", "Ca")]


def atom_line(record, serial, field, res, chain, seq, icode, xyz, occ, b, element):
    return "%-6s%5s %-4s %-3s %s%4d%s   %8.3f%8.3f%8.3f%6.2f%6.2f          %2s\n" % (
        record, serial, field, res, chain, seq, icode, xyz[0], xyz[1], xyz[2], occ, b, element.upper())


def hybrid36(value):
    if value < 100000:
        return "%5d" % value
    digits = value - 100000 + 10 * 36 ** 4
    text = ""
    for _ in range(5):
        d = digits % 36
        digits //= 36
        text = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[d] + text
    return text


def protein_models():
    out = ["HEADER    TEST PROTEIN                            17-DEC-26   1TST              \n",
           "CRYST1   52.000   58.600   63.400  90.00  90.00  90.00 P 21 21 21    4          \n"]
    chains = {"A": ["MET", "ALA", "GLY", "SER", "THR", "GLN", "LEU", "CYS", "ALA"],
              "B": ["GLY", "SER", "ALA", "LEU"]}
    for model in (1, 2):
        serial = 99990
        out.append("MODEL        %d\n" % model)
        t = 0
        for chain, residues in chains.items():
            for k, res in enumerate(residues):
                seq = 25 + k
                icode = "A" if (chain == "A" and k == 3) else " "
                if icode == "A":
                    seq = 27
                if chain == "A" and k > 3:
                    seq = 24 + k
                for n, (field, element) in enumerate(BACKBONE + SIDE[res]):
                    t += 1
                    angle = t * 0.31
                    xyz = (8.0 * math.cos(angle) + (0 if chain == "A" else 25),
                           8.0 * math.sin(angle), 0.25 * t + 0.01 * model)
                    occ = 1.0 if n % 5 else 0.5
                    b = 10.0 + (t % 37) * 1.25
                    out.append(atom_line("ATOM", hybrid36(serial), field, res, chain, seq, icode, xyz, occ, b,
                                         element))
                    serial += 1
            out.append("TER\n")
        for n, (field, element) in enumerate(LIGAND):
            xyz = (40.0 + 1.4 * n, 5.0, 5.0 + 0.1 * model)
            out.append(atom_line("HETATM", hybrid36(serial), field, "HEM", "C", 301, " ", xyz, 1.0, 20.0, element))
            serial += 1
        for w in range(3):
            for field, element, dx in ((" O  ", "O", 0.0), (" H1 ", "H", 0.96), (" H2 ", "H", -0.24)):
                xyz = (-20.0 + 4.0 * w + dx, 3.0, 1.0 + 0.1 * model)
                out.append(atom_line("HETATM", hybrid36(serial), field, "HOH", "W", 401 + w, " ", xyz, 1.0, 30.0,
                                     element))
                serial += 1
        out.append("ENDMDL\n")
    out.append("END\n")
    return "".join(out)


def reference(path):
    st = gemmi.read_structure(path)
    lines = ["MODELS %d\n" % len(st)]
    for model in st:
        lines.append("MODEL %s CHAINS %d\n" % (model.name, len(model)))
        for chain in model:
            water = all(r.name == "HOH" for r in chain)
            lines.append("CHAIN %s %d %s\n" % (chain.name, len(chain), "water" if water else "polymer"))
            for res in chain:
                lines.append("RES %s %d %s %d\n" % (res.name, res.seqid.num, res.seqid.icode if res.seqid.icode != " " else "-", len(res)))
                for a in res:
                    lines.append("ATOM %s %s %.3f %.3f %.3f %.2f %.2f\n" % (
                        a.name, a.element.name, a.pos.x, a.pos.y, a.pos.z, a.occ, a.b_iso))
    cell = st.cell
    lines.append("CELL %.3f %.3f %.3f %.2f %.2f %.2f %s %d\n" % (
        cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma,
        st.spacegroup_hm.replace(" ", "_"), gemmi.find_spacegroup_by_name(st.spacegroup_hm).number))
    return "".join(lines)


GROUPS = ["P 1", "P 21 21 21", "P 1 21 1", "C 1 2 1", "P 43 21 2", "I 41/a", "F m -3 m", "P 61 2 2",
          "R 3", "H 3", "H 3 2", "P 21/c", "P 21/n", "P 2 2 2", "I 2 3", "P 4/m m m"]


def main():
    text = protein_models()
    with open(os.path.join(HERE, "protein_models.pdb"), "w") as f:
        f.write(text)
    with open(os.path.join(HERE, "protein_models.ref"), "w") as f:
        f.write(reference(os.path.join(HERE, "protein_models.pdb")))
    written = os.path.join(HERE, "protein_models.written.pdb")
    if os.path.exists(written):
        with open(os.path.join(HERE, "protein_models.written.ref"), "w") as f:
            f.write(reference(written))
    with open(os.path.join(HERE, "cryst1_groups.ref"), "w") as f:
        for name in GROUPS:
            f.write("%s|%d\n" % (name, gemmi.find_spacegroup_by_name(name).number))


if __name__ == "__main__":
    main()
