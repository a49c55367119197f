#!/usr/bin/env python3
# Needs the packages of scripts/install-deps --references.
"""Writes the independent space-group reference that SpaceGroupReferenceTest reads.

Operators of every setting come from gemmi, Schoenflies symbols from spglib (Debian packages
python3-gemmi and python3-spglib). Run once and commit the output:

    python3 datamodel/structure/crystal/tests/make_spacegroup_reference.py > testdata/spacegroup_reference.txt
"""
import gemmi
import spglib

DEN = gemmi.Op.DEN  # 24: rotations and translations are stored as multiples of 1/24


def main():
    print("# Space-group reference: gemmi %s settings, spglib %s Schoenflies symbols."
          % (gemmi.__version__, spglib.__version__))
    print("# S <number> <Schoenflies, upper case, '-' before the serial number>")
    print("# G <number> <extension or -> <H-M symbol without blanks, upper case> <axes or ->")
    print("# C <centring vector, in 24ths>")
    print("# O <rotation rows (9 integers)> <translation, in 24ths>")
    seen = set()
    for hall in range(1, 531):
        t = spglib.get_spacegroup_type(hall)
        if t["number"] not in seen:
            seen.add(t["number"])
            print("S %d %s" % (t["number"], t["schoenflies"].upper().replace("^", "-")))
    for sg in gemmi.spacegroup_table():
        ext = sg.ext if sg.ext not in ("\0", "") else "-"
        print("G %d %s %s %s" % (sg.number, ext, sg.hm.replace(" ", "").upper(), sg.qualifier or "-"))
        ops = sg.operations()
        for c in ops.cen_ops:
            print("C %d %d %d" % tuple(c))
        for op in ops.sym_ops:
            rot = [v // DEN for row in op.rot for v in row]
            print("O " + " ".join(str(v) for v in rot + list(op.tran)))


if __name__ == "__main__":
    main()
