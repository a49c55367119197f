#!/usr/bin/python3
"""RDKit's side of the SMILES reference test.

embed:  prints each molecule of the set embedded once in 3-D with hydrogens:
        "M <canonical isomeric SMILES>", then "A z charge x y z" per atom and
        "B i j order" per bond (Kekule orders, 0-based atoms), then "E".
random: prints "R <canonical> <random SMILES>" lines, several random atom orders per molecule.
same:   reads "<expected canonical>\t<SMILES>" lines and prints "BAD ..." for each SMILES whose
        canonical isomeric SMILES differs.
frommol: reads MOL blocks separated by "$$$$" lines, each preceded by "# <expected canonical>",
        assigns stereo from 3-D and prints "BAD ..." for each mismatch.
"""
import sys

from rdkit import Chem
from rdkit.Chem import AllChem

SET = [
    # acyclic centres
    "N[C@@H](C)C(=O)O",
    "C[C@H](O)[C@@H](N)C(=O)O",
    "F[C@](Cl)(Br)C",
    "CC[C@@H](C)[C@H](N)C(=O)O",
    # ring centres and fused rings with junction centres
    "C[C@@H]1CCCC[C@H]1O",
    "O[C@H]1CCO[C@@H]1C",
    "[C@@H]12CCCC[C@H]1CCCC2",
    "[C@@H]12CCCC[C@@H]1CCCC2",
    "C[C@]12CCC[C@H]1CCC2=O",
    "O[C@@H]1C[C@H]2CC[C@@H]1C2",
    "[C@@H]12CC[C@@H](C1)CC2",
    "C[C@@]12CCC[C@@H]1CCCC2",
    "C[C@@H]1CC[C@H]2C[C@@H]1C2(C)C",
    "C[C@H]1CC[C@@]2(C1)CCOC2",
    # small rings, whose strain the clean-up pushes past their centres
    "N[C@@H]1C[C@H]1C(=O)O",
    "C[C@@H]1C[C@@H](O)C1",
    # double bonds in chains and rings
    "C/C=C/C",
    "C/C=C\\C",
    "CC/C=C(\\C)CO",
    "F/C=C/C=C\\F",
    "OC(=O)/C=C/c1ccccc1",
    "C1CCC/C=C/CCC1",
    "C1CCCCC/C=C\\CCC1",
    "C/C=C1\\CCC[C@H](C)C1",
    # charged and aromatic heteroatoms, several fragments
    "C[n+]1ccccc1",
    "c1ccc2[nH]ccc2c1",
    "Cc1nc[nH]c1",
    "O=[N+]([O-])c1ccccc1",
    "CC(=O)[O-].[Na+]",
    "C[N+](C)(C)C.[Cl-]",
    "c1ccsc1C",
    "CS",
    "CS(=O)(=O)N",
    "OP(=O)(O)OC",
    "[NH3+]CC(=O)[O-]",
    # drug-like and a peptide
    "CC(C)Cc1ccc(cc1)[C@@H](C)C(=O)O",
    "CN1CCC[C@H]1c1cccnc1",
    "N[C@@H](Cc1ccccc1)C(=O)N[C@@H](C)C(=O)N[C@@H](CO)C(=O)O",
    "COc1ccc2[nH]cc(CCN)c2c1.Cl",
]


def canonical(mol):
    return Chem.MolToSmiles(mol, isomericSmiles=True)


def embed():
    out = []
    for smiles in SET:
        mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
        params = AllChem.ETKDGv3()
        params.randomSeed = 7
        if AllChem.EmbedMolecule(mol, params) != 0:
            raise SystemExit("cannot embed " + smiles)
        Chem.Kekulize(mol, clearAromaticFlags=True)
        out.append("M " + canonical(Chem.MolFromSmiles(smiles)))
        conf = mol.GetConformer()
        for atom in mol.GetAtoms():
            p = conf.GetAtomPosition(atom.GetIdx())
            out.append("A %d %d %.4f %.4f %.4f" % (atom.GetAtomicNum(), atom.GetFormalCharge(), p.x, p.y, p.z))
        for bond in mol.GetBonds():
            order = {Chem.BondType.SINGLE: 1, Chem.BondType.DOUBLE: 2, Chem.BondType.TRIPLE: 3}[bond.GetBondType()]
            out.append("B %d %d %d" % (bond.GetBeginAtomIdx(), bond.GetEndAtomIdx(), order))
        out.append("E")
    print("\n".join(out))


def random_orders():
    out = []
    for smiles in SET:
        mol = Chem.MolFromSmiles(smiles)
        expected = canonical(mol)
        seen = set()
        for seed in range(12):
            Chem.rdBase.SeedRandomNumberGenerator(seed)
            text = Chem.MolToSmiles(mol, isomericSmiles=True, doRandom=True, canonical=False)
            # RDKit's random lines can mark a double bond closed by a ring digit the other way
            # round: a line RDKit itself reads as another isomer is no reference.
            if canonical(Chem.MolFromSmiles(text)) != expected:
                continue
            if text not in seen:
                seen.add(text)
                out.append("R %s %s" % (expected, text))
            if len(seen) == 4:
                break
    print("\n".join(out))


def same():
    for line in sys.stdin:
        line = line.rstrip("\n")
        if not line:
            continue
        expected, smiles = line.split("\t")
        mol = Chem.MolFromSmiles(smiles)
        got = canonical(mol) if mol is not None else "<none>"
        if got != expected:
            print("BAD %s wrote %s read as %s" % (expected, smiles, got))


def from_mol():
    text = sys.stdin.read()
    for block in text.split("$$$$\n"):
        if not block.strip():
            continue
        header, body = block.split("\n", 1)
        expected, source = header[2:].split("\t")
        mol = Chem.MolFromMolBlock(body, removeHs=False, sanitize=True)
        if mol is None:
            print("BAD %s from %s: unreadable" % (expected, source))
            continue
        Chem.AssignStereochemistryFrom3D(mol)
        got = canonical(Chem.RemoveHs(mol))
        if got != expected:
            print("BAD %s from %s built as %s" % (expected, source, got))


if __name__ == "__main__":
    {"embed": embed, "random": random_orders, "same": same, "frommol": from_mol}[sys.argv[1]]()
