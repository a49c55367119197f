#!/usr/bin/python3
# Writes capped_peptide.pdb: ACE-ALA-NME with every hydrogen, as AMBER-style programs write it
# (every atom name from column 13, no element columns), coordinates from RDKit's ETKDG with a
# fixed seed, then MMFF. The reader must give each atom the element of its name.
import os
from rdkit import Chem
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))

# Atom order of the SMILES: ACE CH3, C, O; ALA N, CA, CB, C, O; NME N, CH3.
mol = Chem.AddHs(Chem.MolFromSmiles("CC(=O)N[C@@H](C)C(=O)NC"))
AllChem.EmbedMolecule(mol, randomSeed=7)
AllChem.MMFFOptimizeMolecule(mol)
heavy = [("ACE", 1, "CH3"), ("ACE", 1, "C"), ("ACE", 1, "O"), ("ALA", 2, "N"), ("ALA", 2, "CA"),
         ("ALA", 2, "CB"), ("ALA", 2, "C"), ("ALA", 2, "O"), ("NME", 3, "N"), ("NME", 3, "CH3")]
hydrogens = {0: ["HH31", "HH32", "HH33"], 3: ["H"], 4: ["HA"], 5: ["HB1", "HB2", "HB3"], 8: ["H"],
             9: ["HH31", "HH32", "HH33"]}
conf = mol.GetConformer()
rows = []
for i, (res, num, name) in enumerate(heavy):
    rows.append((res, num, name, conf.GetAtomPosition(i)))
    hs = [n.GetIdx() for n in mol.GetAtomWithIdx(i).GetNeighbors() if n.GetAtomicNum() == 1]
    for h, hname in zip(hs, hydrogens.get(i, [])):
        rows.append((res, num, hname, conf.GetAtomPosition(h)))
with open(os.path.join(HERE, "capped_peptide.pdb"), "w") as out:
    for serial, (res, num, name, p) in enumerate(rows, 1):
        out.write("ATOM  %5d %-4s %3s %5d    %8.3f%8.3f%8.3f  1.00  0.00\n" % (serial, name, res, num, p.x, p.y, p.z))
    out.write("END\n")
