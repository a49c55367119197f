#!/usr/bin/python3
# The peer figures of bench_import_mol: RDKit reading (sanitising, hydrogens kept) and writing the
# generated SD file, and RDKit and Open Babel reading the generated mol2 file (both written by
# the benchmark with BENCH_MOL_FILES set to a folder).
# RDKit reads the mol2 records unsanitised: sanitising refuses some of them.
# Usage: peer_rdkit_sdf.py FOLDER
import io
import sys
import time

from openbabel import pybel
from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")
folder = sys.argv[1]


def timed(label, work):
    start, cpu = time.perf_counter(), time.process_time()
    result = work()
    print("%-28s %7.2f s wall %7.2f s CPU  %s" % (label, time.perf_counter() - start, time.process_time() - cpu, result))


sdf = folder + "/ranitidine_1000000.sdf"
mols = []
timed("RDKit SD read", lambda: len([mols.append(m) for m in Chem.SDMolSupplier(sdf, removeHs=False)]))


def write():
    out = io.StringIO()
    writer = Chem.SDWriter(out)
    for m in mols:
        writer.write(m)
    writer.close()
    return len(out.getvalue())


timed("RDKit SD write", write)
mol2 = folder + "/peptide_1000000.mol2"


def rdkit_mol2():
    text = open(mol2).read()
    blocks = ["@<TRIPOS>MOLECULE" + b for b in text.split("@<TRIPOS>MOLECULE") if b.strip()]
    return sum(Chem.MolFromMol2Block(b, sanitize=False, removeHs=False).GetNumAtoms() for b in blocks)


timed("RDKit mol2 read", rdkit_mol2)
timed("Open Babel mol2 read", lambda: sum(len(m.atoms) for m in pybel.readfile("mol2", mol2)))
