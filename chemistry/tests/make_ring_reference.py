#!/usr/bin/python3
"""Writes testdata/ring_reference.txt: molecules of rdkit-data's first_200.props.sdf, egfr.sdf and
bzr.sdf with explicit hydrogens and Kekule bonds, and what RDKit finds in them: the ring count,
the bonds in rings, the sizes of its smallest set of smallest rings and the aromatic atoms.

    /usr/bin/python3 chemistry/tests/make_ring_reference.py > testdata/ring_reference.txt

Needs python3-rdkit and rdkit-data. Format, one block per molecule:
    M <name> <atoms> <bonds> <rings> <exocyclic double bond at a ring atom: 0/1>
    A <symbol> <formal charge>                 one per atom
    B <atom> <atom> <1|2|3> <in ring: 0/1>     one per bond, Kekule types
    S <ring sizes, ascending>
    R <aromatic atom numbers, ascending>
"""
from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")
FILES = [
    "/usr/share/RDKit/Data/NCI/first_200.props.sdf",
    "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf",
    "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
]


def exocyclic_double(mol):
    for bond in mol.GetBonds():
        if bond.GetBondType() == Chem.BondType.DOUBLE and not bond.IsInRing():
            if bond.GetBeginAtom().IsInRing() or bond.GetEndAtom().IsInRing():
                return 1
    return 0


for path in FILES:
    for index, mol in enumerate(Chem.SDMolSupplier(path)):
        if mol is None:
            continue
        mol = Chem.AddHs(mol)
        aromatic = sorted(a.GetIdx() for a in mol.GetAtoms() if a.GetIsAromatic())
        kekule = Chem.Mol(mol)
        Chem.Kekulize(kekule, clearAromaticFlags=True)
        info = mol.GetRingInfo()
        name = "%s:%d" % (path.rsplit("/", 1)[1], index)
        print("M %s %d %d %d %d" % (name, mol.GetNumAtoms(), mol.GetNumBonds(), info.NumRings(), exocyclic_double(kekule)))
        for atom in kekule.GetAtoms():
            print("A %s %d" % (atom.GetSymbol(), atom.GetFormalCharge()))
        for bond in kekule.GetBonds():
            order = {Chem.BondType.SINGLE: 1, Chem.BondType.DOUBLE: 2, Chem.BondType.TRIPLE: 3}.get(bond.GetBondType(), 1)
            print("B %d %d %d %d" % (bond.GetBeginAtomIdx(), bond.GetEndAtomIdx(), order, 1 if bond.IsInRing() else 0))
        print("S " + " ".join(str(n) for n in sorted(len(r) for r in info.AtomRings())))
        print("R " + " ".join(str(i) for i in aromatic))
