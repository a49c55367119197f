#!/usr/bin/python3
# Writes stereo_rdkit.sdf, the stereo fixture of the invert test: the 20 L-amino acids (embedded
# by RDKit from fixed seeds) and the first 50 molecules with R/S centres of rdkit-data's
# egfr.sdf, with hydrogens, each with a "CIP" data item of 1-based atom number and RDKit's CIP
# label (rdCIPLabeler), and a "HCOUNT" item with the hydrogens on each heavy atom.
import sys
from rdkit import Chem
from rdkit.Chem import AllChem, rdCIPLabeler

AMINO_ACIDS = [
    ("Gly", "NCC(=O)O"), ("Ala", "N[C@@H](C)C(=O)O"), ("Val", "N[C@@H](C(C)C)C(=O)O"),
    ("Leu", "N[C@@H](CC(C)C)C(=O)O"), ("Ile", "N[C@@H]([C@@H](C)CC)C(=O)O"),
    ("Pro", "OC(=O)[C@@H]1CCCN1"), ("Phe", "N[C@@H](Cc1ccccc1)C(=O)O"),
    ("Tyr", "N[C@@H](Cc1ccc(O)cc1)C(=O)O"), ("Trp", "N[C@@H](Cc1c[nH]c2ccccc12)C(=O)O"),
    ("Ser", "N[C@@H](CO)C(=O)O"), ("Thr", "N[C@@H]([C@@H](C)O)C(=O)O"),
    ("Cys", "N[C@@H](CS)C(=O)O"), ("Met", "N[C@@H](CCSC)C(=O)O"),
    ("Asn", "N[C@@H](CC(N)=O)C(=O)O"), ("Gln", "N[C@@H](CCC(N)=O)C(=O)O"),
    ("Asp", "N[C@@H](CC(=O)O)C(=O)O"), ("Glu", "N[C@@H](CCC(=O)O)C(=O)O"),
    ("Lys", "N[C@@H](CCCCN)C(=O)O"), ("Arg", "N[C@@H](CCCNC(=N)N)C(=O)O"),
    ("His", "N[C@@H](Cc1c[nH]cn1)C(=O)O"),
]


def cip_labels(mol):
    Chem.AssignStereochemistryFrom3D(mol)
    rdCIPLabeler.AssignCIPLabels(mol)
    return [(a.GetIdx() + 1, a.GetProp("_CIPCode")) for a in mol.GetAtoms()
            if a.HasProp("_CIPCode") and a.GetProp("_CIPCode") in ("R", "S")]


def write(writer, mol, name):
    labels = cip_labels(mol)
    mol.SetProp("_Name", name)
    mol.SetProp("CIP", " ".join("%d:%s" % label for label in labels))
    mol.SetProp("HCOUNT", " ".join("%d:%d" % (a.GetIdx() + 1, a.GetTotalNumHs(includeNeighbors=True))
                                   for a in mol.GetAtoms() if a.GetAtomicNum() != 1))
    writer.write(mol)


writer = Chem.SDWriter(sys.stdout)
writer.SetKekulize(True)
for name, smiles in AMINO_ACIDS:
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    AllChem.EmbedMolecule(mol, randomSeed=20261218)
    AllChem.MMFFOptimizeMolecule(mol)
    write(writer, mol, name)
taken = 0
for mol in Chem.SDMolSupplier("/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf", removeHs=False):
    if mol is None or taken == 50:
        continue
    if not cip_labels(Chem.Mol(mol)):
        continue
    write(writer, mol, mol.GetProp("_Name"))
    taken += 1
writer.close()
