#!/usr/bin/python3
# The peer figures of bench_import_command's ImportProcess: gemmi (python3-gemmi) in a process of
# its own, reading each file and finding the bond-like contacts within 2 A, as the benchmark's
# child reads and perceives bonds. Reports the wall time from the start of the process (the
# interpreter's start included), the time of read and contacts alone, and the process's peak
# resident memory: after reading and the neighbour search (the C++ structures; the Python list
# of contacts is not a peer of anything the import keeps) and at the end.
# Usage: peer_gemmi_process.py pdb_10000.pdb pdb_100000.pdb ...  (one process per file)
import os
import resource
import subprocess
import sys
import time

if len(sys.argv) > 2 or os.environ.get("PEER_GEMMI_CHILD") is None:
    for path in sys.argv[1:]:
        start = time.perf_counter()
        out = subprocess.run([sys.executable, __file__, path], env=dict(os.environ, PEER_GEMMI_CHILD="1"),
                             capture_output=True, text=True, check=True).stdout.strip()
        print("%s process %.3f s %s" % (path, time.perf_counter() - start, out))
    sys.exit(0)

import gemmi

start = time.perf_counter()
st = gemmi.read_structure(sys.argv[1])
ns = gemmi.NeighborSearch(st[0], st.cell, 5).populate()
structures = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
cs = gemmi.ContactSearch(2.0)
cs.ignore = gemmi.ContactSearch.Ignore.Nothing
contacts = cs.find_contacts(ns)
work = time.perf_counter() - start
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print("atoms %d contacts %d read+contacts %.3f s peak after read and search %.0f MiB at end %.0f MiB" % (
    st[0].count_atom_sites(), len(contacts), work, structures / 1024.0, peak / 1024.0))
