#!/usr/bin/python3
# Needs the packages of scripts/install-deps --references.
# Writes testdata/fit_reference.txt: 1000 random sets of 3 to 50 points (coordinates rounded to
# float32, as points store them) whose three singular values lie at least 1% apart, with
# numpy.linalg.svd's principal axes of the centred set and the extreme projections on the first
# two (the line's extent and the plane's rectangle). Run once; the file is kept.
import os
import numpy as np

rng = np.random.default_rng(20261217)
out = os.path.join(os.path.dirname(__file__), "..", "..", "..", "testdata", "fit_reference.txt")


def axes_of(p):
    c = p.mean(axis=0)
    _, s, vt = np.linalg.svd(p - c)
    return c, s, vt


with open(out, "w") as f:
    f.write("# n | x y z per point | axis1 xyz | axis3 xyz | plus1 minus1 plus2 minus2\n")
    written = 0
    while written < 1000:
        n = int(rng.integers(3, 51))
        scale = rng.uniform(0.5, 8.0, size=3)
        rotation, _ = np.linalg.qr(rng.normal(size=(3, 3)))
        p = (rng.normal(size=(n, 3)) * scale) @ rotation.T + rng.uniform(-20, 20, size=3)
        p = p.astype(np.float32).astype(np.float64)
        c, s, vt = axes_of(p)
        if len(s) < 3 or s[2] <= 0 or s[0] < 1.01 * s[1] or s[1] < 1.01 * s[2]:
            continue
        along1 = (p - c) @ vt[0]
        along2 = (p - c) @ vt[1]
        extents = [max(along1.max(), 0), max(-along1.min(), 0), max(along2.max(), 0), max(-along2.min(), 0)]
        fields = [str(n)] + [f"{x:.9g}" for x in p.ravel()]
        fields += [f"{x:.12g}" for x in vt[0]] + [f"{x:.12g}" for x in vt[2]]
        fields += [f"{x:.12g}" for x in extents]
        f.write(" ".join(fields) + "\n")
        written += 1
