#!/usr/bin/python3
# Writes an all-atom helix (ten residues with every hydrogen, a few waters and a calcium ion)
# built from bond lengths, angles and torsions, in two forms:
#   helix_amber.pdb     as AMBER-style programs write it: every atom name from column 13
#                       (HG11, HD21, CA, C), water as WAT, no element columns
#   helix_standard.pdb  the same atoms in the PDB's own form: names centred, element columns
# The reader must give both files the same elements and the same bonds.
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def add(a, b):
    return [a[i] + b[i] for i in range(3)]


def scale(a, s):
    return [x * s for x in a]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def unit(a):
    n = math.sqrt(sum(x * x for x in a))
    return [x / n for x in a]


def place(a, b, c, length, angle, torsion):
    """The point d with |cd| = length, angle bcd and dihedral abcd in degrees."""
    r = math.pi / 180
    bc = unit(sub(c, b))
    n = unit(cross(sub(b, a), bc))
    m = cross(n, bc)
    x = -length * math.cos(angle * r)
    y = length * math.sin(angle * r) * math.cos(torsion * r)
    z = length * math.sin(angle * r) * math.sin(torsion * r)
    return add(c, add(scale(bc, x), add(scale(m, y), scale(n, z))))


CH, NH, OH = 1.09, 1.01, 0.96
TET = 109.5

# Side chains: (name, element, a, b, c, length, angle, torsion), placed in order; a, b, c are
# names of the residue's atoms already placed.
SIDE = {
    "ALA": [("CB", "C", "C", "N", "CA", 1.53, 110.5, -122.6),
            ("HB1", "H", "N", "CA", "CB", CH, TET, 60), ("HB2", "H", "N", "CA", "CB", CH, TET, 180),
            ("HB3", "H", "N", "CA", "CB", CH, TET, -60)],
    "LEU": [("CB", "C", "C", "N", "CA", 1.53, 110.5, -122.6), ("CG", "C", "N", "CA", "CB", 1.53, 116.0, -60),
            ("CD1", "C", "CA", "CB", "CG", 1.53, 110.5, 180), ("CD2", "C", "CA", "CB", "CG", 1.53, 110.5, -60),
            ("HB2", "H", "CG", "CA", "CB", CH, TET, 120), ("HB3", "H", "CG", "CA", "CB", CH, TET, -120),
            ("HG", "H", "CA", "CB", "CG", CH, TET, 60),
            ("HD11", "H", "CB", "CG", "CD1", CH, TET, 60), ("HD12", "H", "CB", "CG", "CD1", CH, TET, 180),
            ("HD13", "H", "CB", "CG", "CD1", CH, TET, -60),
            ("HD21", "H", "CB", "CG", "CD2", CH, TET, 60), ("HD22", "H", "CB", "CG", "CD2", CH, TET, 180),
            ("HD23", "H", "CB", "CG", "CD2", CH, TET, -60)],
    "GLU": [("CB", "C", "C", "N", "CA", 1.53, 110.5, -122.6), ("CG", "C", "N", "CA", "CB", 1.52, 114.0, -60),
            ("CD", "C", "CA", "CB", "CG", 1.52, 113.0, 180), ("OE1", "O", "CB", "CG", "CD", 1.25, 118.0, 0),
            ("OE2", "O", "CB", "CG", "CD", 1.25, 118.0, 180),
            ("HB2", "H", "CG", "CA", "CB", CH, TET, 120), ("HB3", "H", "CG", "CA", "CB", CH, TET, -120),
            ("HG2", "H", "CD", "CB", "CG", CH, TET, 120), ("HG3", "H", "CD", "CB", "CG", CH, TET, -120)],
    "LYS": [("CB", "C", "C", "N", "CA", 1.53, 110.5, -122.6), ("CG", "C", "N", "CA", "CB", 1.52, 114.0, -60),
            ("CD", "C", "CA", "CB", "CG", 1.52, 111.5, 180), ("CE", "C", "CB", "CG", "CD", 1.52, 111.5, 180),
            ("NZ", "N", "CG", "CD", "CE", 1.49, 111.5, 180),
            ("HB2", "H", "CG", "CA", "CB", CH, TET, 120), ("HB3", "H", "CG", "CA", "CB", CH, TET, -120),
            ("HG2", "H", "CD", "CB", "CG", CH, TET, 120), ("HG3", "H", "CD", "CB", "CG", CH, TET, -120),
            ("HD2", "H", "CE", "CG", "CD", CH, TET, 120), ("HD3", "H", "CE", "CG", "CD", CH, TET, -120),
            ("HE2", "H", "NZ", "CD", "CE", CH, TET, 120), ("HE3", "H", "NZ", "CD", "CE", CH, TET, -120),
            ("HZ1", "H", "CD", "CE", "NZ", NH, TET, 60), ("HZ2", "H", "CD", "CE", "NZ", NH, TET, 180),
            ("HZ3", "H", "CD", "CE", "NZ", NH, TET, -60)],
    "SER": [("CB", "C", "C", "N", "CA", 1.53, 110.5, -122.6), ("OG", "O", "N", "CA", "CB", 1.42, 111.0, 60),
            ("HB2", "H", "OG", "CA", "CB", CH, TET, 120), ("HB3", "H", "OG", "CA", "CB", CH, TET, -120),
            ("HG", "H", "CA", "CB", "OG", OH, TET, 180)],
    "GLY": [],
}
SEQUENCE = ["SER", "LEU", "GLU", "LYS", "ALA", "LEU", "GLY", "GLU", "LEU", "LYS"]
PHI, PSI = -57.0, -47.0


def build():
    """Residues as (name, [(atom name, element, xyz)])."""
    residues = []
    prev = None
    for i, name in enumerate(SEQUENCE):
        at = {}
        if prev is None:
            at["N"] = [0.0, 0.0, 0.0]
            at["CA"] = [1.458, 0.0, 0.0]
            at["C"] = place([0.0, 1.0, 0.0], at["N"], at["CA"], 1.525, 111.2, -60)
        else:
            at["N"] = place(prev["N"], prev["CA"], prev["C"], 1.329, 116.2, PSI)
            at["CA"] = place(prev["CA"], prev["C"], at["N"], 1.458, 121.7, 180)
            at["C"] = place(prev["C"], at["N"], at["CA"], 1.525, 111.2, PHI)
        at["O"] = place(at["N"], at["CA"], at["C"], 1.231, 120.5, PSI + 180)
        order = [("N", "N")]
        if prev is None:
            for k, t in enumerate((60, 180, -60), 1):
                at["H%d" % k] = place(at["C"], at["CA"], at["N"], NH, TET, t)
                order.append(("H%d" % k, "H"))
        else:
            at["H"] = place(prev["O"], prev["C"], at["N"], NH, 119.0, 180)
            order.append(("H", "H"))
        order.append(("CA", "C"))
        if name == "GLY":
            at["HA2"] = place(at["C"], at["N"], at["CA"], CH, TET, -121)
            at["HA3"] = place(at["C"], at["N"], at["CA"], CH, TET, 121)
            order += [("HA2", "H"), ("HA3", "H")]
        else:
            at["HA"] = place(at["C"], at["N"], at["CA"], CH, TET, 118)
            order.append(("HA", "H"))
        for aname, el, a, b, c, length, angle, torsion in SIDE[name]:
            at[aname] = place(at[a], at[b], at[c], length, angle, torsion)
            order.append((aname, el))
        order += [("C", "C"), ("O", "O")]
        if i == len(SEQUENCE) - 1:
            at["OXT"] = place(at["N"], at["CA"], at["C"], 1.25, 117.0, PSI)
            order.append(("OXT", "O"))
        residues.append((name, [(n, el, at[n]) for n, el in order]))
        prev = at
    # Three waters and a calcium ion away from the helix.
    for k in range(3):
        o = [12.0 + 3.1 * k, 4.0, 2.0]
        residues.append(("WAT", [("O", "O", o), ("H1", "H", add(o, [0.957, 0.0, 0.0])),
                                 ("H2", "H", add(o, [-0.240, 0.927, 0.0]))]))
    residues.append(("CA", [("CA", "Ca", [20.0, -6.0, 4.0])]))
    return residues


def standard_field(name, element):
    # The PDB's own placement: a one-letter element's name starts in column 14 unless it has
    # four characters; a two-letter element's in column 13.
    if len(element) == 2 or len(name) == 4:
        return "%-4s" % name
    return " %-3s" % name


def write(path, residues, amber):
    lines = []
    serial = 0
    for seq, (res, atoms) in enumerate(residues, 1):
        ion = res == "CA"
        record = "HETATM" if ion else "ATOM  "
        chain = " " if amber else ("B" if ion else ("W" if res == "WAT" else "A"))
        resname = res if amber or res != "WAT" else "HOH"
        for name, el, p in atoms:
            serial += 1
            field = "%-4s" % name if amber else standard_field(name, el)
            element = "" if amber else el.upper()
            lines.append("%s%5d %-4s %-3s %s%4d    %8.3f%8.3f%8.3f%6.2f%6.2f          %2s" % (
                record, serial, field, resname, chain, seq, p[0], p[1], p[2], 1.0, 0.0, element))
        if seq == len(SEQUENCE) or amber and res == "WAT":
            lines.append("TER")
    lines.append("END")
    with open(path, "w") as f:
        f.write("\n".join(line.rstrip() if amber else line for line in lines) + "\n")


def main():
    residues = build()
    write(os.path.join(HERE, "helix_amber.pdb"), residues, True)
    write(os.path.join(HERE, "helix_standard.pdb"), residues, False)


if __name__ == "__main__":
    main()
