#!/usr/bin/python3
"""Writes the peer fixtures of the MOL and mol2 tests once, with RDKit and Open Babel:
drug-like molecules with 3-D coordinates, hydrogens, charges and data items as RDKit's SD file,
the same through `obabel -osdf` and `obabel -omol2`, and a generated peptide as Open Babel mol2.
Run from the repository root: /usr/bin/python3 formats/tests/make_mol_peer_files.py"""
import subprocess
from rdkit import Chem
from rdkit.Chem import AllChem, Descriptors

OUT = "testdata/mol/"
DRUGS = [
    ("aspirin", "CC(=O)Oc1ccccc1C(=O)O"),
    ("caffeine", "Cn1cnc2c1c(=O)n(C)c(=O)n2C"),
    ("ibuprofen", "CC(C)Cc1ccc(cc1)C(C)C(=O)O"),
    ("glycine zwitterion", "[NH3+]CC(=O)[O-]"),
    ("metronidazole", "Cc1ncc([N+](=O)[O-])n1CCO"),
    ("choline", "C[N+](C)(C)CCO"),
    ("sulfamethoxazole", "Cc1cc(NS(=O)(=O)c2ccc(N)cc2)no1"),
    ("methyl phosphate", "COP(=O)([O-])[O-]"),
    ("L-alanine", "N[C@@H](C)C(=O)O"),
    ("imatinib", "Cc1ccc(NC(=O)c2ccc(CN3CCN(C)CC3)cc2)cc1Nc1nccc(-c2cccnc2)n1"),
]


def drugs():
    writer = Chem.SDWriter(OUT + "drugs_rdkit.sdf")
    for i, (name, smiles) in enumerate(DRUGS):
        mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
        AllChem.EmbedMolecule(mol, randomSeed=42 + i)
        AllChem.MMFFOptimizeMolecule(mol)
        mol.SetProp("_Name", name)
        mol.SetProp("ID", "DRUG-%03d" % (i + 1))
        mol.SetProp("MW", "%.2f" % Descriptors.MolWt(mol))
        mol.SetProp("SMILES", smiles)
        if i == 0:
            mol.SetProp("NOTES", "first line\nsecond line")
        writer.write(mol)
    writer.close()
    subprocess.run(["obabel", OUT + "drugs_rdkit.sdf", "-osdf", "-O", OUT + "drugs_obabel.sdf"], check=True)
    subprocess.run(["obabel", OUT + "drugs_rdkit.sdf", "-omol2", "-O", OUT + "drugs_obabel.mol2"], check=True)


def ranitidine():
    """The 43-atom record that the SD benchmark repeats."""
    mol = Chem.AddHs(Chem.MolFromSmiles("CNC(=C[N+](=O)[O-])NCCSCc1ccc(CN(C)C)o1"))
    AllChem.EmbedMolecule(mol, randomSeed=11)
    AllChem.MMFFOptimizeMolecule(mol)
    mol.SetProp("_Name", "ranitidine")
    mol.SetProp("MW", "%.2f" % Descriptors.MolWt(mol))
    writer = Chem.SDWriter(OUT + "ranitidine_rdkit.sdf")
    writer.write(mol)
    writer.close()


def peptide():
    mol = Chem.AddHs(Chem.MolFromSequence("ACDEFGHIKLMNPQRSTVWY"), addResidueInfo=True)
    AllChem.EmbedMolecule(mol, randomSeed=7, useRandomCoords=True)
    Chem.MolToPDBFile(mol, "/tmp/peptide_peer.pdb")
    subprocess.run(["obabel", "/tmp/peptide_peer.pdb", "-omol2", "-O", OUT + "peptide_obabel.mol2"], check=True)


if __name__ == "__main__":
    drugs()
    ranitidine()
    peptide()
