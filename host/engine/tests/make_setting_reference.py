#!/usr/bin/env python3
"""Writes testdata/host_settings_reference.txt from gemmi (Debian package python3-gemmi): every
space-group setting that gemmi knows, with its names and operations, and the number of distinct
images of a general position, for the tests of the expansion by a CIF's own operation loop and of
the names the host accepts without one. Run once from the repository root and commit the output:

    /usr/bin/python3 host/engine/tests/make_setting_reference.py

One line per setting: number|hm|xhm|short name|operations joined by ';'|images of
(0.1234, 0.2345, 0.3456) taken once modulo the lattice.
"""
import gemmi

POINT = (0.1234, 0.2345, 0.3456)


def images(sg):
    seen = []
    for op in sg.operations():
        f = [v % 1.0 for v in op.apply_to_xyz(list(POINT))]
        f = [0.0 if v > 1.0 - 1e-9 else v for v in f]
        if not any(max(min(abs(a - b), 1 - abs(a - b)) for a, b in zip(f, g)) < 1e-6 for g in seen):
            seen.append(f)
    return len(seen)


def main():
    with open("testdata/host_settings_reference.txt", "w") as out:
        out.write("# gemmi %s: number|hm|xhm|short|operations|images of a general position\n" % gemmi.__version__)
        for sg in gemmi.spacegroup_table_itb():
            ops = ";".join(op.triplet() for op in sg.operations())
            out.write("%d|%s|%s|%s|%s|%d\n" % (sg.number, sg.hm, sg.xhm(), sg.short_name(), ops, images(sg)))


if __name__ == "__main__":
    main()
