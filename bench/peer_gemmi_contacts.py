#!/usr/bin/python3
# Needs the packages of scripts/install-deps --references.
# The peer figure of bench_contact_monitors' bump search: gemmi (python3-gemmi) finding every
# contact within 4.0 A in the same generated proteins (written by the benchmark with
# HALCYNE_BENCH_PDB_DIR set), neighbour search included; reading is not timed.
# Usage: peer_gemmi_contacts.py contact_10000.pdb contact_100000.pdb ...
import sys
import time

import gemmi

for path in sys.argv[1:]:
    st = gemmi.read_structure(path)
    best = None
    for _ in range(3):
        start = time.perf_counter()
        cpu = time.process_time()
        ns = gemmi.NeighborSearch(st[0], st.cell, 5).populate()
        cs = gemmi.ContactSearch(4.0)
        cs.ignore = gemmi.ContactSearch.Ignore.Nothing
        contacts = cs.find_contacts(ns)
        wall = time.perf_counter() - start
        cpu = time.process_time() - cpu
        if best is None or wall < best[0]:
            best = (wall, cpu, len(contacts))
    print("%s atoms %d contacts %d in %.3f s (cpu %.3f), best of 3" % (
        path, st[0].count_atom_sites(), best[2], best[0], best[1]))
