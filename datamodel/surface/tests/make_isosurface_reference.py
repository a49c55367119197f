#!/usr/bin/python3
# Needs the packages of scripts/install-deps --references.
# Writes testdata/isosurface_<name>.bin: fields of Gaussian blobs (one smooth, one with noise)
# on cubic grids with skimage's marching cubes (method "lorensen") at one level. Layout, little
# endian: int32 n, float32 level, n^3 float32 values (i, j, k order, k fastest), int32 vertex
# count, float32 vertices (index coordinates), int32 triangle count, float64 mesh area.
# Run once; the files are kept.
import os
import struct
import numpy as np
from skimage import measure

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "..", "..", "testdata")
rng = np.random.default_rng(20261217)


def field(n, noise):
    i, j, k = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    v = np.zeros((n, n, n))
    for _ in range(4):
        c = rng.uniform(n * 0.3, n * 0.7, size=3)
        w = rng.uniform(n * 0.08, n * 0.15)
        v += np.exp(-((i - c[0]) ** 2 + (j - c[1]) ** 2 + (k - c[2]) ** 2) / (2 * w * w))
    if noise:
        v += rng.uniform(-0.15, 0.15, size=v.shape)
    v[0, :, :] = v[-1, :, :] = v[:, 0, :] = v[:, -1, :] = v[:, :, 0] = v[:, :, -1] = 0
    return v.astype(np.float32)


for name, n, noise in (("smooth", 32, False), ("noisy", 24, True)):
    v = field(n, noise)
    level = np.float32(0.45)
    verts, faces, _, _ = measure.marching_cubes(v, level=level, method="lorensen")
    area = measure.mesh_surface_area(verts, faces)
    with open(os.path.join(out, "isosurface_%s.bin" % name), "wb") as f:
        f.write(struct.pack("<if", n, level))
        f.write(v.astype("<f4").tobytes())
        f.write(struct.pack("<i", len(verts)))
        f.write(verts.astype("<f4").tobytes())
        f.write(struct.pack("<id", len(faces), area))
    print(name, len(verts), len(faces), area)
