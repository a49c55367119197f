#!/usr/bin/python3
# Needs the packages of scripts/install-deps --references.
# Times gemmi (python3-gemmi) on a CIF file that bench_import_cif wrote (BENCH_CIF_DUMP): the read
# into a structure, and the read plus a bond-like contact search (all pairs within 2.0 angstrom,
# neighbour grid included). Best of three runs each, CPU seconds of
# the process.
# Usage: /usr/bin/python3 tools/gemmi_cif_read_time.py <file.cif>...
import sys
import time

import gemmi


def best(function, runs=3):
    # Process CPU time, as the benchmarks report it on a shared machine.
    times = []
    for _ in range(runs):
        start = time.process_time()
        function()
        times.append(time.process_time() - start)
    return min(times)


def read(path):
    return gemmi.read_structure(path)


def read_and_contacts(path):
    st = gemmi.read_structure(path)
    ns = gemmi.NeighborSearch(st[0], st.cell, 5).populate()
    cs = gemmi.ContactSearch(2.0)
    cs.ignore = gemmi.ContactSearch.Ignore.Nothing
    return len(cs.find_contacts(ns))


for path in sys.argv[1:]:
    atoms = sum(1 for _ in read(path)[0].all())
    print("%s atoms %d read %.3f s read+contacts %.3f s" % (path, atoms, best(lambda: read(path)),
                                                           best(lambda: read_and_contacts(path))))
