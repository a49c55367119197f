#!/usr/bin/python3
# Needs the packages of scripts/install-deps --references.
"""Writes the space-group name reference that SpaceGroupNameTest reads: every setting of
gemmi's table (Debian python3-gemmi) under its Hermann-Mauguin symbol as gemmi spells it,
with the origin or axes suffix where it has one ("P 4 b m", "P n n n:2", "R 3:H"), and its
operators. Run once and commit the output:

    /usr/bin/python3 datamodel/structure/crystal/tests/make_spacegroup_names.py > testdata/spacegroup_names.txt

    N <number> <symbol, blanks written as '_'>
    C <centring vector, in 24ths>
    O <rotation rows (9 integers)> <translation, in 24ths>
"""
import gemmi

DEN = gemmi.Op.DEN  # 24


def main():
    print("# Space-group names and operators of gemmi %s" % gemmi.__version__)
    for sg in gemmi.spacegroup_table():
        print("N %d %s" % (sg.number, sg.xhm().replace(" ", "_")))
        ops = sg.operations()
        for c in ops.cen_ops:
            print("C %d %d %d" % tuple(c))
        for op in ops.sym_ops:
            rot = [v // DEN for row in op.rot for v in row]
            print("O " + " ".join(str(v) for v in rot + list(op.tran)))


if __name__ == "__main__":
    main()
