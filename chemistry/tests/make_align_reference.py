#!/usr/bin/python3
# Needs the packages of scripts/install-deps --references.
"""Writes testdata/align_reference.txt: least-squares fits and whole alignments worked out with
numpy's SVD (the Kabsch form: proper rotations only), for the alignment tests.

    /usr/bin/python3 chemistry/tests/make_align_reference.py > testdata/align_reference.txt

Coordinates are rounded to float32 wherever the data model would store them. Format:
    FIT <name> <pairs> <points> <unique: 1 every point is pinned, 0 only the moved pairs>
    F x y z  T x y z                  one per pair: moving point, reference point
    P x y z  E x y z                  one per point: before and after the fit
    ALIGN <name> <molecules> <tethers>
    M <atoms>                         then one line per atom: A x y z  E x y z (before, after)
    T <items> <molecule atom>...      one per tether, items in order
"""
import numpy as np

rng = np.random.default_rng(20261217)


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def rotation(axis, degrees):
    axis = np.asarray(axis, dtype=np.float64)
    axis = axis / np.linalg.norm(axis)
    t = np.radians(degrees)
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    return np.eye(3) + np.sin(t) * k + (1 - np.cos(t)) * (k @ k)


def random_rotation():
    q = rng.normal(size=4)
    q /= np.linalg.norm(q)
    w, x, y, z = q
    return np.array([
        [1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
        [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
        [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


def kabsch_apply(frm, to, points):
    """Moves points by the proper rigid motion that best carries frm onto to."""
    n = min(len(frm), len(to))
    if n == 0:
        return points.copy()
    frm, to = frm[:n], to[:n]
    if n == 1:
        return points + (to[0] - frm[0])
    ca, cb = frm.mean(axis=0), to.mean(axis=0)
    h = (frm - ca).T @ (to - cb)
    u, _, vt = np.linalg.svd(h)
    d = np.sign(np.linalg.det(vt.T @ u.T)) or 1.0
    r = vt.T @ np.diag([1.0, 1.0, d]) @ u.T
    return (points - ca) @ r.T + cb


def line(tag_a, a, tag_b, b):
    return "%s %.7f %.7f %.7f  %s %.7f %.7f %.7f" % (tag_a, *a, tag_b, *b)


def fit_case(out, name, frm, to, extra=None, unique=True):
    frm, to = f32(frm), f32(to)
    points = frm if extra is None else np.vstack([frm, f32(extra)])
    moved = kabsch_apply(frm, to, points)
    out.append("FIT %s %d %d %d" % (name, len(frm), len(points), 1 if unique else 0))
    out.extend(line("F", a, "T", b) for a, b in zip(frm, to))
    out.extend(line("P", a, "E", b) for a, b in zip(points, moved))


def fit_cases(out):
    for i in range(12):
        n = int(rng.integers(3, 21))
        frm = rng.uniform(-8, 8, size=(n, 3))
        to = frm @ random_rotation().T + rng.uniform(-20, 20, size=3) + rng.normal(scale=0.1, size=(n, 3))
        fit_case(out, "random_%d" % i, frm, to, rng.uniform(-8, 8, size=(4, 3)))
    base = rng.uniform(-5, 5, size=(7, 3))
    for axis in ([0, 0, 1], [1, 0, 0], [0, 1, 0], [1, 1, 0]):
        fit_case(out, "half_turn_%d%d%d" % tuple(axis), base,
                 base @ rotation(axis, 180).T + [1, 2, 3], rng.uniform(-5, 5, size=(3, 3)))
    fit_case(out, "near_half_turn", base, base @ rotation([0.2, -0.3, 1], 179.9).T, rng.uniform(-5, 5, size=(3, 3)))
    fit_case(out, "identity", base, base, rng.uniform(-5, 5, size=(3, 3)))
    # Mirror images: the best proper motion, never the reflection.
    mirror = base * [1, 1, -1]
    fit_case(out, "mirror", base, mirror @ random_rotation().T + [4, 0, -2], rng.uniform(-5, 5, size=(3, 3)))
    fit_case(out, "mirror_plain", base, mirror, rng.uniform(-5, 5, size=(3, 3)))
    flat = rng.uniform(-5, 5, size=(6, 3)) * [1, 1, 0]
    fit_case(out, "planar", flat, flat @ random_rotation().T + [0, 3, 1], rng.uniform(-5, 5, size=(3, 3)))
    fit_case(out, "planar_mirror", flat, (flat * [-1, 1, 1]) @ rotation([0, 0, 1], 30).T, rng.uniform(-5, 5, size=(3, 3)))
    # Degenerate sets: the moved pairs are pinned, other points are not.
    t = np.linspace(-3, 3, 5)[:, None]
    collinear = t * [1, 2, -1] + [0.5, 0, 1]
    fit_case(out, "collinear", collinear, t * [-2, 0.5, 1] + [3, 3, 3], unique=False)
    fit_case(out, "collinear_reversed", collinear, collinear[::-1] + [1, 0, 0], unique=False)
    fit_case(out, "coincident_from", np.tile([1.0, 2.0, 3.0], (4, 1)), rng.uniform(-5, 5, size=(4, 3)), unique=False)
    fit_case(out, "coincident_both", np.tile([1.0, 2.0, 3.0], (4, 1)), np.tile([-1.0, 0.5, 2.0], (4, 1)), unique=False)
    fit_case(out, "two_points", [[0, 0, 0], [1.5, 0, 0]], [[2, 2, 2], [2, 3.5, 2]], unique=False)
    fit_case(out, "one_point", [[1, 2, 3]], [[-4, 0.5, 7]], rng.uniform(-5, 5, size=(3, 3)))


def align(mols, tethers):
    """The alignment: first placement against molecule 0, then four passes towards the consensus."""
    order = []
    for items in tethers:
        for m, _ in items:
            if m not in order:
                order.append(m)
    objects = len(order)
    index = {m: k for k, m in enumerate(order)}
    table = [[[] for _ in tethers] for _ in range(objects)]
    for p, items in enumerate(tethers):
        for m, a in items:
            table[index[m]][p].append(a)

    def centre(k, p):
        return mols[order[k]][table[k][p]].mean(axis=0)

    def fit(k, frm, to):
        if frm:
            mols[order[k]] = f32(kabsch_apply(np.array(frm), np.array(to), mols[order[k]]))

    if objects < 2:
        return
    for k in range(1, objects):
        pairs = [p for p in range(len(tethers)) if table[0][p] and table[k][p]]
        fit(k, [centre(k, p) for p in pairs], [centre(0, p) for p in pairs])
    for _ in range(4):
        consensus = []
        for p in range(len(tethers)):
            pts = [mols[order[k]][a] for k in range(objects) for a in table[k][p]]
            consensus.append(np.mean(pts, axis=0) if pts else None)
        for k in range(objects):
            pairs = [p for p in range(len(tethers)) if table[k][p]]
            fit(k, [centre(k, p) for p in pairs], [consensus[p] for p in pairs])


def align_case(out, name, mols, tethers):
    before = [m.copy() for m in mols]
    after = [m.copy() for m in mols]
    align(after, tethers)
    out.append("ALIGN %s %d %d" % (name, len(mols), len(tethers)))
    for b, a in zip(before, after):
        out.append("M %d" % len(b))
        out.extend(line("A", p, "E", q) for p, q in zip(b, a))
    for items in tethers:
        out.append("T %d %s" % (len(items), " ".join("%d %d" % it for it in items)))


def align_cases(out):
    for i in range(10):
        count = int(rng.integers(2, 5))
        size = int(rng.integers(5, 13))
        shape = rng.uniform(-4, 4, size=(size, 3))
        mols = [f32(shape @ random_rotation().T + rng.uniform(-15, 15, size=3) + rng.normal(scale=0.3, size=(size, 3)))
                for _ in range(count)]
        tethers = []
        # Every molecule is in at least three tethers on distinct atoms (or in none), so that
        # each fit is pinned.
        for atom in rng.choice(size, size=int(rng.integers(3, 6)), replace=False):
            atom = int(atom)
            items = [(m, atom) for m in rng.permutation(count)]
            if rng.random() < 0.4:
                # A second atom of one molecule (a tether holds each object once).
                items.append((int(rng.integers(count)), (atom + int(rng.integers(1, size))) % size))
            tethers.append(items)
        if rng.random() < 0.5:
            m = int(rng.integers(count))
            tethers.append([(m, 0), (m, size - 1)])
        if i % 3 == 0:
            mols.append(f32(rng.uniform(-4, 4, size=(3, 3))))  # in no tether: never moves
        align_case(out, "random_%d" % i, mols, tethers)


def main():
    out = []
    fit_cases(out)
    align_cases(out)
    print("\n".join(out))


main()
