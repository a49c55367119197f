#!/usr/bin/python3
# Needs the packages of scripts/install-deps --references.
# The peer figures of bench_import_pdb: gemmi (python3-gemmi) reading the same generated files
# (written by the benchmark with HALCYNE_BENCH_PDB_DIR set) and finding the bond-like contacts.
# Usage: peer_gemmi_pdb.py pdb_10000.pdb pdb_100000.pdb ...
import sys
import time

import gemmi

for path in sys.argv[1:]:
    start = time.perf_counter()
    cpu = time.process_time()
    st = gemmi.read_structure(path)
    read = time.perf_counter() - start
    read_cpu = time.process_time() - cpu
    start = time.perf_counter()
    cpu = time.process_time()
    ns = gemmi.NeighborSearch(st[0], st.cell, 5).populate()
    cs = gemmi.ContactSearch(2.0)
    cs.ignore = gemmi.ContactSearch.Ignore.Nothing
    contacts = cs.find_contacts(ns)
    search = time.perf_counter() - start
    search_cpu = time.process_time() - cpu
    start = time.perf_counter()
    st.write_pdb("/dev/null")
    write = time.perf_counter() - start
    print("%s atoms %d read %.3f s (cpu %.3f) contacts %d in %.3f s (cpu %.3f) write %.3f s" % (
        path, st[0].count_atom_sites(), read, read_cpu, len(contacts), search, search_cpu, write))
