// The SMILES reader: one molecule per parsed line, placed by the coordinate builder, refined by
// the force field, its tetrahedral centres checked against the line and inverted where they
// came out mirrored.
#include "formats/ImportSMI.h"

#include "chemistry/Clean3d.h"
#include "chemistry/StereoInversion.h"
#include "chemistry/RingPerception.h"
#include "core/Matrix3x3.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/SmilesGraph.h"
#include "formats/TextArchiveParser.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace Halcyne {

namespace {

constexpr double kFragmentGap = 3.0;

Atom3d* AsAtom3d(Bondable* b)
{
    return b != nullptr && b->IsA(Atom3d::classType) ? static_cast<Atom3d*>(b) : nullptr;
}

// The atoms reachable from start without passing barrier, start included.
std::vector<Atom3d*> ReachableWithout(Bondable* start, const Bondable* barrier)
{
    std::vector<Atom3d*> found;
    std::unordered_set<const Bondable*> seen = {barrier, start};
    std::vector<Bondable*> stack = {start};
    while (!stack.empty()) {
        Bondable* b = stack.back();
        stack.pop_back();
        if (Atom3d* a = AsAtom3d(b))
            found.push_back(a);
        for (int i = 0; i < b->GetNumAttached(); ++i) {
            Bondable* n = b->GetAttached(i);
            if (n != nullptr && seen.insert(n).second)
                stack.push_back(n);
        }
    }
    return found;
}

void TurnHalfAbout(const std::vector<Atom3d*>& atoms, const Point3d& centre, const Point3d& axis)
{
    if (axis.Length2() == 0)
        return;
    const Matrix3x3 turn(axis, 180.0);
    for (Atom3d* a : atoms)
        a->SetXYZ((a->GetXYZ() - centre) * turn + centre);
}

// Whether s1 and s2 lie on one side of the bond a1-a2.
bool SameSide(const Atom3d* s1, const Atom3d* a1, const Atom3d* a2, const Atom3d* s2)
{
    Point3d axis = a2->GetXYZ() - a1->GetXYZ();
    if (axis.Length2() == 0)
        return false;
    axis.Normalize();
    const Point3d u = s1->GetXYZ() - a1->GetXYZ();
    const Point3d w = s2->GetXYZ() - a2->GetXYZ();
    return (u - axis * u.Dot(axis)).Dot(w - axis * w.Dot(axis)) > 0;
}

void CleanTwice(Molecule* molecule)
{
    CleanAtoms clean;
    clean.SetApplyTo(molecule);
    clean.Clean();
    clean.Clean();
}

// Keeps aromatic bonds only inside rings whose bonds are all aromatic.
void SingleOutsideAromaticRings(Molecule* molecule, const std::vector<Bond*>& bonds)
{
    RingPerception rings(molecule);
    rings.SetApplyPerception(true);
    rings.SetFindSmallestSetOfRings(true);
    rings.SetApplyAromaticity(false);
    rings.Perceive();
    std::unordered_set<const Object*> keep;
    for (unsigned r = 0; r < rings.GetNumRings(); ++r) {
        OrdCollection ringBonds;
        rings.GetRingBonds(r, ringBonds);
        bool aromatic = true;
        for (int i = 0; i < ringBonds.GetSize() && aromatic; ++i)
            aromatic = static_cast<const Bond*>(ringBonds.GetAt(i))->GetType() == Bond::Aromatic;
        if (aromatic) {
            for (int i = 0; i < ringBonds.GetSize(); ++i)
                keep.insert(ringBonds.GetAt(i));
        }
    }
    for (Bond* b : bonds) {
        if (b->GetType() == Bond::Aromatic && keep.count(b) == 0)
            b->SetType(Bond::Single);
    }
}

// Unjoined fragments of a line are laid side by side along x instead of on one another.
void SpreadFragments(SmilesGraph& graph)
{
    const std::size_t n = graph.atoms.size();
    std::vector<int> fragment(n, -1);
    int fragments = 0;
    double nextX = 0;
    for (std::size_t start = 0; start < n; ++start) {
        if (fragment[start] >= 0)
            continue;
        std::vector<int> members;
        std::vector<int> stack = {static_cast<int>(start)};
        fragment[start] = fragments;
        while (!stack.empty()) {
            const int a = stack.back();
            stack.pop_back();
            members.push_back(a);
            for (int b : graph.atoms[static_cast<std::size_t>(a)].bonds) {
                const int o = graph.bonds[static_cast<std::size_t>(b)].Other(a);
                if (fragment[static_cast<std::size_t>(o)] < 0) {
                    fragment[static_cast<std::size_t>(o)] = fragments;
                    stack.push_back(o);
                }
            }
        }
        double minX = 0, maxX = 0;
        bool first = true;
        for (int a : members) {
            const double x = graph.atoms[static_cast<std::size_t>(a)].position.GetX();
            minX = first ? x : std::min(minX, x);
            maxX = first ? x : std::max(maxX, x);
            first = false;
        }
        const double shift = fragments == 0 ? 0 : nextX - minX;
        for (int a : members)
            graph.atoms[static_cast<std::size_t>(a)].position += Point3d(shift, 0, 0);
        nextX = maxX + shift + kFragmentGap;
        ++fragments;
    }
}


// How a marked centre sits against its mark, its neighbours in the order the line names them
// ("@" centres had their first two turned around by the parser). A centre outside the
// tetrahedron of its neighbours is flat: other programs read its hand from three neighbours
// about the centre, and which three decides the answer.
enum class CentreFit { Unmarked, Right, Mirrored, FlatRight, FlatMirrored };

// The smallest volume of unit vectors to three neighbours that counts as settled.
constexpr double kSettledVolume = 0.1;
constexpr int kSettleRounds = 3;

CentreFit FitCentre(const SmilesGraph& graph, const std::vector<Atom3d*>& atoms, std::size_t k)
{
    const SmilesAtom& s = graph.atoms[k];
    Atom3d* atom = atoms[k];
    if ((s.chiralValue != 1 && s.chiralValue != 2) || s.bonds.size() != 4 || atom->GetNumBonds() != 4)
        return CentreFit::Unmarked;
    const Bondable* order[4];
    Point3d unit[4];
    for (std::size_t i = 0; i < 4; ++i) {
        order[i] = atoms[static_cast<std::size_t>(
            graph.bonds[static_cast<std::size_t>(s.bonds[i])].Other(static_cast<int>(k)))];
        unit[i] = order[i]->GetXYZ() - atom->GetXYZ();
        if (unit[i].Length2() > 0)
            unit[i].Normalize();
    }
    const bool turned = s.geometry == kSmilesTetrahedral && s.chiralValue == 1;
    const bool wantDouble = (s.chiralValue == 2) != turned;
    const bool right = (ImportSMI::GetStereoParity(*atom, order) == "@@") == wantDouble;
    // Seen from the centre, every three neighbours in an even order turn one way: "@@" makes
    // these volumes negative.
    static constexpr int kTriples[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    const double sign = wantDouble == right ? -1.0 : 1.0;
    bool flat = false;
    for (const auto& t : kTriples)
        flat = flat || sign * unit[t[0]].Dot(unit[t[1]].Cross(unit[t[2]])) < kSettledVolume;
    if (flat)
        return right ? CentreFit::FlatRight : CentreFit::FlatMirrored;
    return right ? CentreFit::Right : CentreFit::Mirrored;
}

// Turns the double bonds whose marked neighbours lie on the wrong sides; false when all sit
// as marked.
bool SettleDoubleBonds(const SmilesGraph& graph, const std::vector<Atom3d*>& atoms)
{
    bool turned = false;
    for (const SmilesBond& b : graph.bonds) {
        if (b.cisTrans == kSmilesNoCisTrans || !b.IsReal() || b.code != kSmilesDouble)
            continue;
        Atom3d* a1 = atoms[static_cast<std::size_t>(b.atom1)];
        Atom3d* a2 = atoms[static_cast<std::size_t>(b.atom2)];
        const Bond* bond = a1->FindBond(a2);
        if (bond == nullptr || bond->IsInRing())
            continue;
        const bool cis = SameSide(atoms[static_cast<std::size_t>(b.cisTransRef1)], a1, a2,
                                  atoms[static_cast<std::size_t>(b.cisTransRef2)]);
        if (cis == (b.cisTrans == kSmilesCis))
            continue;
        // The smaller side turns back about the bond.
        auto side1 = ReachableWithout(a1, a2);
        auto side2 = ReachableWithout(a2, a1);
        const bool first = side1.size() <= side2.size();
        TurnHalfAbout(first ? side1 : side2, a1->GetXYZ(), a2->GetXYZ() - a1->GetXYZ());
        turned = true;
    }
    return turned;
}

// Puts every marked centre and double bond that sits against its mark right; false when all
// were right already.
bool SettleStereo(const SmilesGraph& graph, const std::vector<Atom3d*>& atoms)
{
    bool changed = false;
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        const CentreFit fit = FitCentre(graph, atoms, k);
        if (fit == CentreFit::Unmarked || fit == CentreFit::Right)
            continue;
        changed = true;
        Atom3d* atom = atoms[k];
        if (fit == CentreFit::FlatRight || fit == CentreFit::FlatMirrored) {
            // Into the middle of its neighbours: there it has the hand they give it.
            Point3d middle;
            for (int i = 0; i < 4; ++i)
                middle += atom->GetAttached(i)->GetXYZ();
            atom->SetXYZ(middle * 0.25);
        }
        if (fit == CentreFit::Mirrored || fit == CentreFit::FlatMirrored)
            ImportSMI::InvertCentre(atom);
    }
    return SettleDoubleBonds(graph, atoms) || changed;
}

} // namespace

bool ImportSMI::Import(CArchive& ar, Object* parent)
{
    if (parent == nullptr)
        return false;
    CTextArchiveParser parser(ar);
    std::string line;
    int made = 0;
    while (parser.ReadString(line)) {
        if (!line.empty() && ReadLine(line, parent))
            ++made;
    }
    PostProcess(parent);
    return made > 0;
}

Molecule* ImportSMI::MoleculeFromGraph(SmilesGraph& graph, Object* parent, std::vector<Atom3d*>* madeAtoms)
{
    BuildSmilesCoordinates(graph);
    SpreadFragments(graph);
    auto* molecule = new Molecule(parent); // owned by parent
    if (graph.hasName)
        molecule->SetLabel(graph.name);
    std::vector<Atom3d*> atoms;
    atoms.reserve(graph.atoms.size());
    for (const SmilesAtom& s : graph.atoms) {
        const int z = s.atomicNumber;
        const ElementType type = z >= 1 && z <= 103 ? static_cast<ElementType>(z) : ElementUnknown;
        auto* atom = new Atom3d(molecule, type); // owned by the molecule
        atom->SetXYZ(s.position);
        if (s.charge != 0)
            atom->SetFormalCharge(s.charge, 1);
        atoms.push_back(atom);
    }
    std::vector<Bond*> bonds;
    for (const SmilesBond& s : graph.bonds) {
        if (!s.IsReal())
            continue;
        Atom3d* a1 = atoms[static_cast<std::size_t>(s.atom1)];
        Atom3d* a2 = atoms[static_cast<std::size_t>(s.atom2)];
        Bond* bond = a1->MakeBond(a2, Bond::Single);
        if (bond == nullptr)
            continue;
        if (s.ringClosure != 0)
            bond->SetProperty("BondClosure", static_cast<int32_t>(s.ringClosure), 0);
        switch (s.code) {
        case kSmilesDouble: bond->SetType(Bond::Double); break;
        case kSmilesTriple: bond->SetType(Bond::Triple); break;
        case kSmilesAromatic: bond->SetType(Bond::Aromatic); break;
        default: bond->SetType(Bond::Single); break;
        }
        bonds.push_back(bond);
    }
    SingleOutsideAromaticRings(molecule, bonds);
    if (madeAtoms != nullptr)
        *madeAtoms = std::move(atoms);
    return molecule;
}

bool ImportSMI::ReadLine(const std::string& line, Object* parent)
{
    std::unique_ptr<SmilesGraph> graph = parseSmiles(line, kParseSmiles);
    if (graph == nullptr)
        return false;
    std::vector<Atom3d*> atoms;
    Molecule* molecule = MoleculeFromGraph(*graph, parent, &atoms);
    CleanTwice(molecule);
    // When most centres came out mirrored (bridgeheads that cannot turn alone), the whole
    // molecule is mirrored first.
    int marked = 0;
    int mirrored = 0;
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        const CentreFit fit = FitCentre(*graph, atoms, k);
        marked += fit == CentreFit::Unmarked ? 0 : 1;
        mirrored += fit == CentreFit::Mirrored || fit == CentreFit::FlatMirrored ? 1 : 0;
    }
    if (2 * mirrored > marked) {
        for (Atom3d* atom : atoms) {
            const Point3d p = atom->GetXYZ();
            atom->SetXYZ(Point3d(-p.GetX(), p.GetY(), p.GetZ()));
        }
    }
    SettleStereo(*graph, atoms);
    CleanTwice(molecule);
    // A strained start (fused and bridged rings, a ring double bond) can relax into the other
    // isomer; it gets a few more turns.
    for (int round = 0; round < kSettleRounds && SettleStereo(*graph, atoms); ++round)
        CleanTwice(molecule);
    return true;
}

void ImportSMI::InvertCentre(Atom3d* x)
{
    InvertStereoCentre(x);
}

} // namespace Halcyne
