#!/usr/bin/python3
"""RDKit's side of the SMILES reference test.

embed:  prints each molecule of the set embedded once in 3-D with hydrogens:
        "M <canonical isomeric SMILES>", then "A z charge x y z" per atom and
        "B i j order" per bond (Kekule orders, 0-based atoms), then "E".
random: prints "R <canonical> <random SMILES>" lines, several random atom orders per molecule.
same:   reads "<expected canonical>\t<SMILES>" lines and prints "BAD ..." for each SMILES whose
        canonical isomeric SMILES differs.
babel:  the same with Open Babel's canonical SMILES on both sides, and "BAD ..." for a line whose
        cis/trans marks Open Babel reports as contradicting.
frommol: reads MOL blocks separated by "$$$$" lines, each preceded by "# <expected canonical>",
        assigns stereo from 3-D and prints "BAD ..." for each mismatch.
variants: prints the ring systems and substituted aromatics of RINGS each as written, in
        RDKit's aromatic form, in Kekule form and in rotated atom orders, one line each.
geometry: reads MOL blocks separated by "$$$$" lines, each preceded by "# <SMILES it was read
        from>", and prints "BAD ..." for each heavy-atom bond more than 0.1 A from its length in
        RDKit's MMFF optimisation of the same line, each sp2 carbon or nitrogen with three
        neighbours whose angles sum to less than 345 degrees, and each line with stereo marks
        whose 3-D stereo differs; then "CHECKED <lines> <bonds> <sp2 atoms>".
"""
import math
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
    # exocyclic, conjugated and ring double bonds, whose marks share bonds
    "C/C=C1/CCCOC1",
    "O=C1NC(=O)/C(=C/c2ccccc2)N1",
    "C/C=C/C=C/C=C/C",
    "C/C(=C\\C=C\\C(=O)O)/C=C/C",
    "C1C/C=C/CC/C=C/CC/C=C/1",
    "C1CCCC/C=C\\C=C/CCC1",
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

RINGS = [
    # the three molecules of the report, and the same written aromatic
    "c1ccc2ccccc2c1",
    "CC1=C(C=CC=C1)C(O)=O",
    "OC1=C(C=CC=C1)[N+]([O-])=O",
    "Cc1ccccc1C(O)=O",
    # fused
    "c1ccc2cc3ccccc3cc2c1",
    "c1ccc2c(c1)ccc1ccccc12",
    "c1cc2ccc3cccc4ccc(c1)c2c34",
    "c1ccc2[nH]ccc2c1",
    "c1ccc2ncccc2c1",
    "Cn1cnc2c1c(=O)n(C)c(=O)n2C",
    "O=c1ccc2ccccc2o1",
    "c1ccc2c(c1)Cc1ccccc1-2",
    "C1CCc2ccccc2C1",
    "[C@@H]12CCCC[C@H]1CCCC2",
    "C[C@]12CC[C@H]3[C@@H](CCC4=CC(=O)CC[C@@]34C)[C@@H]1CC[C@@H]2O",
    # bridged
    "C1CC2CCC1C2",
    "C1=CC2CCC1C2",
    "CC1(C)C2CCC1(C)C(=O)C2",
    "C1C2CC3CC1CC(C2)C3",
    "C1CN2CCC1CC2",
    "CN1C2CCC1CC(O)C2",
    # spiro
    "C1CCC2(C1)CCCCC2",
    "O=C1Nc2ccccc2C12CCCC2",
    # macrocycles
    "C1CCCCCCCCCCC1",
    "C1COCCOCCOCCOCCOCCO1",
    "O=C1CCCCCCCCCCCCCCO1",
    # substituted aromatics
    "Cc1c(C)c(C)c(C)c(C)c1C",
    "Oc1ccccc1C(=O)O",
    "c1ccc(cc1)-c1ccccc1",
    "Nc1ccc(cc1)S(=O)(=O)N",
    "Cc1ccc(o1)C=O",
    "CC(=O)Nc1ccc(O)cc1",
    "c1csc(c1)-c1cccs1",
    "Cc1nc2ccccc2n1C",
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


def babel():
    from openbabel import openbabel as ob
    from openbabel import pybel
    pybel.ob.obErrorLog.SetOutputLevel(0)
    for line in sys.stdin:
        line = line.rstrip("\n")
        if not line:
            continue
        expected, smiles = line.split("\t")
        ob.obErrorLog.ClearLog()
        got = pybel.readstring("smi", smiles).write("can").split()[0]
        messages = ob.obErrorLog.GetMessagesOfLevel(ob.obWarning)
        want = pybel.readstring("smi", expected).write("can").split()[0]
        if got != want:
            print("BAD %s wrote %s read by Open Babel as %s, not %s" % (expected, smiles, got, want))
        for m in messages:
            if "stereo" in m.lower() or "cis/trans" in m.lower():
                print("BAD %s wrote %s: %s" % (expected, smiles, m.strip()))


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


def variants():
    out = []
    for smiles in RINGS:
        mol = Chem.MolFromSmiles(smiles)
        forms = [smiles, Chem.MolToSmiles(mol)]
        kekule = Chem.Mol(mol)
        Chem.Kekulize(kekule, clearAromaticFlags=True)
        forms.append(Chem.MolToSmiles(kekule, kekuleSmiles=True))
        for root in (mol.GetNumAtoms() // 2, mol.GetNumAtoms() - 1):
            forms.append(Chem.MolToSmiles(mol, rootedAtAtom=root, canonical=False))
            forms.append(Chem.MolToSmiles(kekule, kekuleSmiles=True, rootedAtAtom=root, canonical=False))
        seen = set()
        for text in forms:
            if text not in seen:
                seen.add(text)
                out.append(text)
    print("\n".join(out))


def mmff_reference(smiles):
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    params = AllChem.ETKDGv3()
    params.randomSeed = 11
    if AllChem.EmbedMolecule(mol, params) != 0:
        return None
    AllChem.MMFFOptimizeMolecule(mol, maxIters=2000)
    return mol


def geometry():
    text = sys.stdin.read()
    lines = bonds = planar = 0
    for block in text.split("$$$$\n"):
        if not block.strip():
            continue
        header, body = block.split("\n", 1)
        smiles = header[2:]
        lines += 1
        ref = mmff_reference(smiles)
        ours = Chem.MolFromMolBlock(body, removeHs=False, sanitize=False)
        if ref is None or ours is None:
            print("BAD %s: unreadable" % smiles)
            continue
        # Heavy atoms come in the order of the line on both sides.
        heavy = [a.GetIdx() for a in ours.GetAtoms() if a.GetAtomicNum() != 1]
        if len(heavy) != ref.GetNumHeavyAtoms() or any(
                ours.GetAtomWithIdx(heavy[i]).GetAtomicNum() != ref.GetAtomWithIdx(i).GetAtomicNum()
                for i in range(len(heavy))):
            print("BAD %s: other atoms" % smiles)
            continue
        conf, rconf = ours.GetConformer(), ref.GetConformer()
        faults = []
        for b in ref.GetBonds():
            i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
            if ref.GetAtomWithIdx(i).GetAtomicNum() == 1 or ref.GetAtomWithIdx(j).GetAtomicNum() == 1:
                continue
            if ours.GetBondBetweenAtoms(heavy[i], heavy[j]) is None:
                faults.append("no bond %d-%d" % (i, j))
                continue
            got = (conf.GetAtomPosition(heavy[i]) - conf.GetAtomPosition(heavy[j])).Length()
            want = (rconf.GetAtomPosition(i) - rconf.GetAtomPosition(j)).Length()
            bonds += 1
            if abs(got - want) > 0.1:
                faults.append("bond %d-%d %.2f against %.2f" % (i, j, got, want))
        for a in ref.GetAtoms():
            if a.GetAtomicNum() not in (6, 7) or a.GetHybridization() != Chem.HybridizationType.SP2:
                continue
            atom = ours.GetAtomWithIdx(heavy[a.GetIdx()])
            around = [n.GetIdx() for n in atom.GetNeighbors()]
            if len(around) != 3:
                continue
            planar += 1
            centre = conf.GetAtomPosition(atom.GetIdx())
            total = sum(math.degrees((conf.GetAtomPosition(around[k]) - centre).AngleTo(
                conf.GetAtomPosition(around[(k + 1) % 3]) - centre)) for k in range(3))
            if total < 345:
                faults.append("angle sum at %d %.1f" % (a.GetIdx(), total))
        if any(c in smiles for c in "@/\\"):
            mol = Chem.MolFromMolBlock(body, removeHs=False, sanitize=True)
            expected = canonical(Chem.MolFromSmiles(smiles))
            if mol is None:
                faults.append("no stereo read")
            else:
                Chem.AssignStereochemistryFrom3D(mol)
                got = canonical(Chem.RemoveHs(mol))
                if got != expected:
                    faults.append("built as %s" % got)
        if faults:
            print("BAD %s: %s" % (smiles, "; ".join(faults)))
    print("CHECKED %d %d %d" % (lines, bonds, planar))


if __name__ == "__main__":
    {"embed": embed, "random": random_orders, "same": same, "babel": babel, "frommol": from_mol, "variants": variants,
     "geometry": geometry}[sys.argv[1]]()
