#!/usr/bin/python3
# Needs the packages of scripts/install-deps --references.
# Writes testdata/monitor_reference.txt: random four-point geometries (coordinates rounded to
# float32, as points store them) with numpy's distances, angles, signed dihedrals and mean and
# mass-weighted centroids, and a wanted distance and angle for each. Run once; the file is kept.
import os
import numpy as np

MASSES = {"H": np.float32(1.008), "C": np.float32(12.011), "N": np.float32(14.007), "O": np.float32(16.0)}
rng = np.random.default_rng(20261217)
out = os.path.join(os.path.dirname(__file__), "..", "..", "..", "testdata", "monitor_reference.txt")
with open(out, "w") as f:
    f.write("# x0 y0 z0 .. x3 y3 z3 | e0..e3 | distance01 angle012 mean(xyz) mass(xyz) | wantDistance wantAngle | dihedral0123\n")
    for _ in range(1000):
        p = rng.uniform(-10, 10, size=(4, 3)).astype(np.float32).astype(np.float64)
        elements = rng.choice(list(MASSES), size=4)
        m = np.array([MASSES[e] for e in elements], dtype=np.float64)
        d = np.linalg.norm(p[0] - p[1])
        u, v = p[0] - p[1], p[2] - p[1]
        c = np.clip(u @ v / (np.linalg.norm(u) * np.linalg.norm(v)), -1.0, 1.0)
        angle = np.degrees(np.arccos(c))
        mean = p.mean(axis=0)
        mass = (p * m[:, None]).sum(axis=0) / m.sum()
        b0, b1, b2 = p[0] - p[1], p[2] - p[1], p[3] - p[2]
        n1 = b1 / np.linalg.norm(b1)
        v = b0 - (b0 @ n1) * n1
        w = b2 - (b2 @ n1) * n1
        dihedral = np.degrees(np.arctan2(np.cross(n1, v) @ w, v @ w))
        want_d = rng.uniform(0.5, 20)
        want_a = rng.uniform(5, 175)
        fields = [f"{x:.9g}" for x in p.ravel()] + list(elements)
        fields += [f"{x:.12g}" for x in [d, angle, *mean, *mass, want_d, want_a, dihedral]]
        f.write(" ".join(fields) + "\n")
