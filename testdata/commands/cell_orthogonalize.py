#!/usr/bin/python3
# Needs the packages of scripts/install-deps --references.
# Expected Cartesian positions for the cell command tests: fractional points orthogonalized by
# gemmi (Debian python3-gemmi) in the cells the tests give. Prints the C++ table rows.
import gemmi

cells = [(6.0, 7.0, 8.0, 80.0, 95.0, 105.0), (5.1, 6.2, 7.3, 90.0, 101.5, 90.0), (12.0, 12.0, 12.0, 90.0, 90.0, 120.0)]
points = [(0.1, 0.2, 0.3), (0.25, 0.2, 0.3), (0.9, 0.05, 0.6)]
for cell in cells:
    uc = gemmi.UnitCell(*cell)
    for f in points:
        p = uc.orthogonalize(gemmi.Fractional(*f))
        print("    {{%s}, {%s}, {%.6f, %.6f, %.6f}}," % (", ".join("%g" % v for v in cell), ", ".join("%g" % v for v in f), p.x, p.y, p.z))
