#!/usr/bin/python3
# Needs the packages of scripts/install-deps --references.
"""Writes the singular-value reference that MatrixTest reads: random 3x3 matrices at scales
from 1e-300 to 1e300 with their singular values from numpy (Debian python3-numpy). Run once
and commit:

    /usr/bin/python3 core/tests/make_svd_reference.py > testdata/svd_reference.txt

Each line: the scale exponent, the nine entries row by row, then the three singular values in
descending order, all as shortest round-trip decimal texts.
"""
import numpy

SCALES = [0, 150, -150, 76, -80, 120, -120, 200, -200, 300, -300]
PER_SCALE = 60


def main():
    rng = numpy.random.default_rng(20261217)
    print("# random 3x3 matrices with numpy %s singular values" % numpy.__version__)
    for exponent in SCALES:
        for _ in range(PER_SCALE):
            m = rng.uniform(-1.0, 1.0, (3, 3)) * (10.0 ** exponent)
            s = numpy.linalg.svd(m, compute_uv=False)
            print(" ".join([str(exponent)] + [repr(float(x)) for x in m.flatten()] + [repr(float(x)) for x in s]))


if __name__ == "__main__":
    main()
