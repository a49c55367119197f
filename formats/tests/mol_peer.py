#!/usr/bin/python3
"""Describes structure files as RDKit and Open Babel read them, for the MOL and mol2 peer tests.
  mol_peer.py sdf FILE    every record, once as RDKit reads it (removeHs=False), once as
                          Open Babel does: atoms (element, formal charge, x, y, z), bond count,
                          title and data items (line ends in values as backslash-n)
  mol_peer.py mol2 FILE   every molecule as Open Babel reads it: atoms with element, partial
                          charge, x, y, z and residue (name and number), bond count
One item per line, fields separated by tabs."""
import sys


def rdkit_sdf(path):
    from rdkit import Chem
    print("READER\trdkit")
    for mol in Chem.SDMolSupplier(path, removeHs=False, sanitize=False):
        conf = mol.GetConformer()
        print("MOL\t%d\t%d\t%s" % (mol.GetNumAtoms(), mol.GetNumBonds(), mol.GetProp("_Name")))
        for a in mol.GetAtoms():
            p = conf.GetAtomPosition(a.GetIdx())
            print("ATOM\t%s\t%d\t%.4f\t%.4f\t%.4f" % (a.GetSymbol(), a.GetFormalCharge(), p.x, p.y, p.z))
        for name in mol.GetPropNames():
            print("DATA\t%s\t%s" % (name, mol.GetProp(name).replace("\n", "\\n")))


def openbabel_sdf(path):
    from openbabel import openbabel, pybel
    print("READER\topenbabel")
    for mol in pybel.readfile("sdf", path):
        print("MOL\t%d\t%d\t%s" % (len(mol.atoms), mol.OBMol.NumBonds(), mol.title))
        for a in mol.atoms:
            x, y, z = a.coords
            symbol = openbabel.GetSymbol(a.atomicnum)
            print("ATOM\t%s\t%d\t%.4f\t%.4f\t%.4f" % (symbol, a.formalcharge, x, y, z))
        for name, value in mol.data.items():
            if name.startswith("MOL ") or name.startswith("OpenBabel"):
                continue
            print("DATA\t%s\t%s" % (name, value.replace("\n", "\\n")))


def openbabel_mol2(path):
    from openbabel import openbabel, pybel
    for mol in pybel.readfile("mol2", path):
        print("MOL\t%d\t%d\t%s" % (len(mol.atoms), mol.OBMol.NumBonds(), mol.title))
        for a in mol.atoms:
            x, y, z = a.coords
            r = a.OBAtom.GetResidue()
            residue = r.GetName() if r is not None else ""
            print("ATOM\t%s\t%.4f\t%.4f\t%.4f\t%.4f\t%s"
                  % (openbabel.GetSymbol(a.atomicnum), a.partialcharge, x, y, z, residue))


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "sdf":
        rdkit_sdf(path)
        openbabel_sdf(path)
    else:
        openbabel_mol2(path)
