#!/usr/bin/python3
# What Open Babel and RDKit make of the PDB cases of the structure-files mends, to set beside
# the reader's tests: the elements of testdata/pdb/capped_peptide.pdb (ACE-ALA-NME, names from
# column 13, no element columns), and two concatenated entries ended by END with CONECT
# records, on one spot. Prints one line per peer and case.
import os
import sys

from openbabel import openbabel as ob
from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")
ob.obErrorLog.SetOutputLevel(0)
HERE = os.path.dirname(os.path.abspath(__file__))
CAPPED = os.path.join(HERE, "..", "testdata", "pdb", "capped_peptide.pdb")


def entry():
    atoms = [("C1", "C", 0, 0, 0), ("C2", "C", 1.5, 0, 0), ("O3", "O", 0, 0, -1.2)]
    text = ""
    for serial, (name, element, x, y, z) in enumerate(atoms, 1):
        text += "HETATM%5d  %-3s LIG A   1    %8.3f%8.3f%8.3f  1.00  0.00          %2s\n" % (
            serial, name, x, y, z, element)
    return text + "CONECT    1    2    3\nCONECT    2    1\nCONECT    3    1\nEND\n"


def by_name(elements, names):
    wrong = [f"{n}:{e}" for n, e in zip(names, elements) if e != n[0]]
    return f"{len(elements)} atoms, wrong by first letter: {' '.join(wrong) or 'none'}"


def main():
    names = [line[12:16].strip() for line in open(CAPPED) if line.startswith("ATOM")]
    rd = Chem.MolFromPDBFile(CAPPED, removeHs=False, sanitize=False)
    if rd is None:
        print("capped peptide  RDKit     : refused")
    else:
        print("capped peptide  RDKit     :", by_name([a.GetSymbol() for a in rd.GetAtoms()], names))
    conv = ob.OBConversion()
    conv.SetInFormat("pdb")
    mol = ob.OBMol()
    conv.ReadFile(mol, CAPPED)
    symbols = [ob.GetSymbol(mol.GetAtom(i + 1).GetAtomicNum()) for i in range(mol.NumAtoms())]
    print("capped peptide  Open Babel:", by_name(symbols, names))

    two = entry() + entry()
    rd = Chem.MolFromPDBBlock(two, removeHs=False, sanitize=False)
    print(f"two entries     RDKit     : {rd.GetNumAtoms()} atoms, {rd.GetNumBonds()} bonds")
    mol = ob.OBMol()
    conv.ReadString(mol, two)
    print(f"two entries     Open Babel: {mol.NumAtoms()} atoms, {mol.NumBonds()} bonds (first entry)")
    mol = ob.OBMol()
    count = 0
    ok = conv.ReadString(mol, two)
    while ok:
        count += 1
        mol = ob.OBMol()
        ok = conv.Read(mol)
    print(f"two entries     Open Babel: {count} molecule(s) when read on")
    return 0


if __name__ == "__main__":
    sys.exit(main())
