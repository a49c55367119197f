#!/usr/bin/python3
"""The formats library's SMILES reader and writer against RDKit and Open Babel.

geometry: the first N lines (default 1000) of RDKit's wehi_mols.csv are read by our reader
    (build/tools/smiles_check read) and every heavy-atom bond is compared with RDKit's MMFF
    optimisation of the same line. Prints the molecules with every bond within 0.1 A, the
    molecules and bonds more than 0.3 A off, the ring-closure bonds more than 0.3 A off, and the
    atoms of aromatic rings with three neighbours whose angles sum to less than 350 degrees.
stereo: every molecule of the same lines with a stereo double bond is embedded by RDKit in 3-D
    (with hydrogens), handed to our writer as an SD record (build/tools/smiles_check write),
    and the line written is read by RDKit and by Open Babel: prints the lines either reports a
    stereo error for, and the lines whose double bonds read back with another E/Z than the
    input's. RDKit's bzr.sdf (its 3-D records as they are, numbered from 0) is written and checked the same way.

    /usr/bin/python3 tools/smiles_vs_rdkit.py [geometry|stereo|all] [N] [--list]

--list prints each fault found. Needs python3-rdkit, python3-openbabel and rdkit-data
(scripts/install-deps --references).
"""
import csv
import io
import math
import os
import subprocess
import sys

from rdkit import Chem, RDLogger, rdBase
from rdkit.Chem import AllChem

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "build", "tools", "smiles_check")
WEHI = "/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv"
BZR = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf"
LIST = "--list" in sys.argv


def corpus(n):
    lines = []
    with open(WEHI, newline="") as f:
        for row in csv.reader(f):
            if len(lines) == n:
                break
            lines.append(row[0])
    return lines


def run(mode, text):
    done = subprocess.run([CHECK, mode], input=text, capture_output=True, text=True, check=True)
    return done.stdout


def records(sdf):
    return [r for r in sdf.split("$$$$\n") if r.strip()]


def mmff(smiles):
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    params = AllChem.ETKDGv3()
    params.randomSeed = 11
    if AllChem.EmbedMolecule(mol, params) != 0:
        return None
    AllChem.MMFFOptimizeMolecule(mol, maxIters=2000)
    return mol


def angle_sum(conf, centre, around):
    c = conf.GetAtomPosition(centre)
    return sum(math.degrees((conf.GetAtomPosition(around[k]) - c).AngleTo(conf.GetAtomPosition(around[(k + 1) % 3]) - c))
               for k in range(3))


def closure_pairs(smiles):
    """Heavy-atom index pairs that the line joins by ring-closure digits."""
    pairs = set()
    # Walk the line: atoms in the order written, digits pairing two of them.
    open_digits = {}
    atom = -1
    i = 0
    while i < len(smiles):
        ch = smiles[i]
        if ch == "[":
            atom += 1
            i = smiles.index("]", i) + 1
            continue
        if ch.isalpha() and ch not in "H":
            two = smiles[i:i + 2]
            atom += 1
            i += 2 if two in ("Cl", "Br") else 1
            continue
        if ch.isdigit() or ch == "%":
            digit = smiles[i + 1:i + 3] if ch == "%" else ch
            i += 3 if ch == "%" else 1
            if digit in open_digits:
                pairs.add(tuple(sorted((open_digits.pop(digit), atom))))
            else:
                open_digits[digit] = atom
            continue
        i += 1
    return pairs


def geometry(lines):
    sdf = records(run("read", "".join(s + "\n" for s in lines)))
    assert len(sdf) == len(lines), "one record per line"
    within = off3 = bonds3 = closures3 = closures = unread = unembedded = aromatic = bent = bonds = 0
    worst = 0.0
    for smiles, block in zip(lines, sdf):
        ref = mmff(smiles)
        ours = Chem.MolFromMolBlock(block, removeHs=False, sanitize=False)
        if ref is None:
            unembedded += 1
            if LIST:
                print("NO REFERENCE (RDKit cannot embed) %s" % smiles)
            continue
        if ours is None or ours.GetNumAtoms() == 0:
            unread += 1
            if LIST:
                print("UNREAD %s" % smiles)
            continue
        heavy = [a.GetIdx() for a in ours.GetAtoms() if a.GetAtomicNum() != 1]
        if len(heavy) != ref.GetNumHeavyAtoms() or any(
                ours.GetAtomWithIdx(heavy[i]).GetAtomicNum() != ref.GetAtomWithIdx(i).GetAtomicNum()
                for i in range(len(heavy))):
            unread += 1
            if LIST:
                print("OTHER ATOMS %s" % smiles)
            continue
        conf, rconf = ours.GetConformer(), ref.GetConformer()
        ring_closures = closure_pairs(smiles)
        faults = []
        big = False
        for b in ref.GetBonds():
            i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
            if ref.GetAtomWithIdx(i).GetAtomicNum() == 1 or ref.GetAtomWithIdx(j).GetAtomicNum() == 1:
                continue
            bonds += 1
            got = (conf.GetAtomPosition(heavy[i]) - conf.GetAtomPosition(heavy[j])).Length()
            want = (rconf.GetAtomPosition(i) - rconf.GetAtomPosition(j)).Length()
            closure = tuple(sorted((i, j))) in ring_closures
            closures += closure
            off = abs(got - want)
            worst = max(worst, off)
            if off > 0.1:
                faults.append("bond %d-%d %.2f against %.2f%s" % (i, j, got, want, " (ring closure)" if closure else ""))
            if off > 0.3:
                big = True
                bonds3 += 1
                closures3 += closure
        within += not faults
        off3 += big
        aromatic_atoms = {a.GetIdx() for a in ref.GetAtoms() if a.GetIsAromatic()}
        for a in sorted(aromatic_atoms):
            atom = ours.GetAtomWithIdx(heavy[a])
            around = [n.GetIdx() for n in atom.GetNeighbors()]
            if len(around) != 3:
                continue
            aromatic += 1
            total = angle_sum(conf, atom.GetIdx(), around)
            if total < 350:
                bent += 1
                faults.append("angle sum at %d (%s) %.1f" % (a, atom.GetSymbol(), total))
        if faults and LIST:
            print("BAD %s: %s" % (smiles, "; ".join(faults)))
    read = len(lines) - unread - unembedded
    print("geometry: %d lines, %d without an RDKit embedding, %d read of the rest, %d heavy-atom bonds (%d ring closures)"
          % (len(lines), unembedded, read, bonds, closures))
    print("  molecules with every bond within 0.1 A: %d of %d (%.1f %%)" % (within, read, 100.0 * within / max(read, 1)))
    print("  molecules with a bond more than 0.3 A off: %d (%d bonds, %d of them ring closures); largest %.2f A"
          % (off3, bonds3, closures3, worst))
    print("  aromatic-ring atoms with three neighbours: %d, angle sum below 350 degrees: %d" % (aromatic, bent))


def no_tetrahedral(mol):
    mol = Chem.Mol(mol)
    for a in mol.GetAtoms():
        a.SetChiralTag(Chem.ChiralType.CHI_UNSPECIFIED)
    return mol


def ez(smiles_or_mol):
    """Canonical SMILES with the double-bond stereo alone."""
    mol = Chem.MolFromSmiles(smiles_or_mol) if isinstance(smiles_or_mol, str) else smiles_or_mol
    mol = Chem.Mol(mol)
    # An imine N-H: RDKit keeps a marked hydrogen and its E/Z but finds none on an unmarked one.
    for b in mol.GetBonds():
        if b.GetBondType() == Chem.BondType.DOUBLE and any(
                all(n.GetAtomicNum() == 1 for n in a.GetNeighbors() if n.GetIdx() != b.GetOtherAtomIdx(a.GetIdx()))
                for a in (b.GetBeginAtom(), b.GetEndAtom())):
            b.SetStereo(Chem.BondStereo.STEREONONE)
    params = Chem.RemoveHsParameters()
    params.removeDefiningBondStereo = True
    return Chem.MolToSmiles(no_tetrahedral(Chem.RemoveHs(mol, params)), isomericSmiles=True)


def rdkit_read(smiles):
    """The molecule and RDKit's warnings about stereo while reading the line."""
    stream = io.StringIO()
    rdBase.LogToPythonStderr()
    saved = sys.stderr
    sys.stderr = stream
    try:
        mol = Chem.MolFromSmiles(smiles)
    finally:
        sys.stderr = saved
    messages = [m for m in stream.getvalue().splitlines()
                if "stereo" in m.lower() or "conflicting" in m.lower() or "direction" in m.lower()]
    return mol, messages


def babel_read(smiles):
    from openbabel import openbabel as ob
    from openbabel import pybel
    ob.obErrorLog.SetOutputLevel(0)
    ob.obErrorLog.ClearLog()
    got = pybel.readstring("smi", smiles).write("can").split()[0]
    messages = [m.strip() for m in ob.obErrorLog.GetMessagesOfLevel(ob.obWarning)
                if "stereo" in m.lower() or "cis/trans" in m.lower()]
    return got, messages


def babel_can(smiles):
    from openbabel import pybel
    return pybel.readstring("smi", smiles).write("can").split()[0]


def ez_from_3d(mol):
    """The E/Z form of a 3-D molecule: every double bond that can be stereo gets the geometry's
    cis or trans (RDKit's own assignment from 3-D passes over some imines)."""
    mol = Chem.Mol(mol)
    conf = mol.GetConformer()
    for b in mol.GetBonds():
        b.SetStereo(Chem.BondStereo.STEREONONE)
        b.SetBondDir(Chem.BondDir.NONE)
    for info in Chem.FindPotentialStereo(mol):
        if info.type != Chem.StereoType.Bond_Double:
            continue
        bond = mol.GetBondWithIdx(info.centeredOn)
        a1, a2 = bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()
        s1, s2 = info.controllingAtoms[0], info.controllingAtoms[2]
        axis = conf.GetAtomPosition(a2) - conf.GetAtomPosition(a1)
        axis.Normalize()
        u = conf.GetAtomPosition(s1) - conf.GetAtomPosition(a1)
        w = conf.GetAtomPosition(s2) - conf.GetAtomPosition(a2)
        u -= axis * u.DotProduct(axis)
        w -= axis * w.DotProduct(axis)
        bond.SetStereoAtoms(s1, s2)
        bond.SetStereo(Chem.BondStereo.STEREOCIS if u.DotProduct(w) > 0 else Chem.BondStereo.STEREOTRANS)
    # Written with its hydrogens, the marks come from the stereo just set.
    Chem.SetDoubleBondNeighborDirections(mol)
    return ez(Chem.MolToSmiles(mol))


def check_written(name, expected_mol, written, tally):
    """expected_mol: the 3-D input. Adds to tally's counts."""
    tally["lines"] += 1
    expected = ez_from_3d(expected_mol)
    mol, messages = rdkit_read(written)
    if mol is None or messages:
        tally["rdkit errors"] += 1
        if LIST:
            print("RDKIT %s wrote %s: %s" % (name, written, "; ".join(messages) or "unreadable"))
    elif ez(mol) != expected:
        tally["rdkit E/Z"] += 1
        if LIST:
            print("RDKIT E/Z %s wrote %s read as %s, not %s" % (name, written, ez(mol), expected))
    got, messages = babel_read(written)
    if messages:
        tally["babel errors"] += 1
        if LIST:
            print("BABEL %s wrote %s: %s" % (name, written, "; ".join(messages)))
        return
    # Open Babel's canonical forms of the input and of its reading, both without tetrahedral marks.
    want = babel_can(expected)
    read = Chem.MolFromSmiles(got)
    have = babel_can(ez(read)) if read is not None else got
    if have != want:
        tally["babel E/Z"] += 1
        if LIST:
            print("BABEL E/Z %s wrote %s read as %s, not %s" % (name, written, have, want))


def has_stereo_double_bond(mol):
    return any(s.type == Chem.StereoType.Bond_Double for s in Chem.FindPotentialStereo(mol))


def stereo(lines):
    inputs = []
    blocks = []
    for smiles in lines:
        mol = Chem.MolFromSmiles(smiles)
        if mol is None or not has_stereo_double_bond(mol):
            continue
        mol = Chem.AddHs(mol)
        params = AllChem.ETKDGv3()
        params.randomSeed = 5
        if AllChem.EmbedMolecule(mol, params) != 0:
            continue
        inputs.append((smiles, mol))
        blocks.append(Chem.MolToMolBlock(mol) + "$$$$\n")
    report("stereo: the wehi lines with a stereo double bond, from RDKit's 3-D", inputs, blocks)
    inputs = []
    blocks = []
    for k, mol in enumerate(Chem.SDMolSupplier(BZR, removeHs=False)):
        if mol is None:
            continue
        inputs.append(("bzr.sdf record %d" % k, mol))
        blocks.append(Chem.MolToMolBlock(mol) + "$$$$\n")
    report("stereo: bzr.sdf, its own 3-D", inputs, blocks)


def report(title, inputs, blocks):
    written = run("write", "".join(blocks)).split("\n")
    tally = dict.fromkeys(["lines", "rdkit errors", "rdkit E/Z", "babel errors", "babel E/Z"], 0)
    for (name, mol), line in zip(inputs, written):
        check_written(name, mol, line, tally)
    print(title)
    print("  lines written: %d; read with a stereo error: RDKit %d, Open Babel %d; other E/Z: RDKit %d, Open Babel %d"
          % (tally["lines"], tally["rdkit errors"], tally["babel errors"], tally["rdkit E/Z"], tally["babel E/Z"]))


def main():
    RDLogger.DisableLog("rdApp.info")
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    mode = args[0] if args else "all"
    n = int(args[1]) if len(args) > 1 else 1000
    lines = corpus(n)
    if mode in ("geometry", "all"):
        geometry(lines)
    if mode in ("stereo", "all"):
        stereo(lines)


if __name__ == "__main__":
    main()
