// The SMILES reader: one molecule per parsed line, placed by the coordinate builder, refined by
// the force field, its tetrahedral centres and marked double bonds checked against the line:
// mirrored centres are inverted, and what still sits against its mark (a centre pushed past its
// neighbours, a strained polycycle, a ring double bond) is built afresh for a few more turns.
#include "formats/ImportSMI.h"

#include "chemistry/Clean3d.h"
#include "chemistry/StereoInversion.h"
#include "chemistry/RingPerception.h"
#include "core/Matrix3x3.h"
#include "core/Vec3d.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/SmilesGraph.h"
#include "formats/SmilesRingLayout.h"
#include "formats/TextArchiveParser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Halcyne {

namespace {

constexpr double kFragmentGap = 3.0;
// The builder's bonds are 1 long; the clean-up starts from bonds of about its own lengths, so
// that atoms three and four bonds apart do not start inside one another.
constexpr double kBuiltBondLength = 1.5;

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

bool HasMultipleBond(const Atom3d* a)
{
    for (int i = 0; i < a->GetNumBonds(); ++i) {
        const Bond::BondType t = a->GetBond(i)->GetType();
        if (t == Bond::Double || t == Bond::Aromatic || t == Bond::Triple)
            return true;
    }
    return false;
}

bool HasAromaticBond(const Atom3d* a)
{
    for (int i = 0; i < a->GetNumBonds(); ++i) {
        if (a->GetBond(i)->GetType() == Bond::Aromatic)
            return true;
    }
    return false;
}

// A bond the reader cleans at its own length: the force field's rule (radii times factors)
// leaves these 0.1 or more off the standard length. Kept only while the bond has the type it
// had when the length was chosen, so the clean-up types of the guard below win.
struct RestLength {
    Bond::BondType type;
    float length;
    float constant;
};

// By the two atoms' ids, the smaller first.
using RestLengths = std::unordered_map<uint64_t, RestLength>;

uint64_t PairKey(const Atom3d& a1, const Atom3d& a2)
{
    const uint64_t lo = std::min(a1.GetOID(), a2.GetOID());
    const uint64_t hi = std::max(a1.GetOID(), a2.GetOID());
    return lo << 32 | hi;
}

// The reader's rest length of a bond, or null.
const RestLength* FindRestLength(const RestLengths& rests, const Atom3d& a1, const Bond& bond, const Atom3d& a2)
{
    const auto it = rests.find(PairKey(a1, a2));
    return it != rests.end() && it->second.type == bond.GetType() ? &it->second : nullptr;
}

// A sulphur with a double bond to an oxygen.
bool IsSulphonyl(const Atom3d* s)
{
    for (int k = 0; s->GetAtomicNumber() == 16 && k < s->GetNumBonds(); ++k) {
        const Atom3d* o = AsAtom3d(s->GetAttached(k));
        if (o != nullptr && o->GetAtomicNumber() == 8 && s->GetBond(k)->GetType() == Bond::Double)
            return true;
    }
    return false;
}

// Whether a, not a sulphonamide nitrogen, has a neighbour other than b with a multiple bond.
bool NextToPi(Atom3d* a, const Atom3d* b)
{
    bool pi = false;
    for (int i = 0; i < a->GetNumAttached(); ++i) {
        const Atom3d* n = AsAtom3d(a->GetAttached(i));
        if (n == nullptr || n == b)
            continue;
        if (n->GetAtomicNumber() == 16 && IsSulphonyl(n))
            return false;
        pi = pi || HasMultipleBond(n);
    }
    return pi;
}

// Whether the two bonded atoms have a neighbour in common.
bool InThreeRing(const Atom3d* a, const Atom3d* b)
{
    for (int i = 0; i < a->GetNumAttached(); ++i) {
        const Bondable* x = a->GetAttached(i);
        for (int k = 0; x != b && k < b->GetNumAttached(); ++k) {
            if (b->GetAttached(k) == x)
                return true;
        }
    }
    return false;
}

float BondRestLength(const Atom3d& a, const Bond& bond, const Atom3d& b)
{
    BondTerm term;
    term.SetConstants(a, bond, b);
    return term.GetDistance();
}

// Standard lengths by elements, order, hybridisation and conjugation for the bonds the radii
// get plainly wrong: single bonds of two lone-pair atoms (N-N, N-O, O-O, longer for the
// repulsion of their lone pairs), phosphorus (its radius makes P-C 0.15 short), single bonds
// of two aryl rings, and ring single bonds of two pi carbons, which the ring's angles squeeze
// unless held as stiffly as the ring's double bonds.
RestLengths ChooseRestLengths(const std::vector<Atom3d*>& atoms)
{
    RestLengths found;
    for (Atom3d* a : atoms) {
        for (int i = 0; a != nullptr && i < a->GetNumBonds(); ++i) {
            const Bond* bond = a->GetBond(i);
            Atom3d* b = AsAtom3d(a->GetAttached(i));
            if (b == nullptr || a->GetOID() > b->GetOID())
                continue;
            const int z1 = std::min(a->GetAtomicNumber(), b->GetAtomicNumber());
            const int z2 = std::max(a->GetAtomicNumber(), b->GetAtomicNumber());
            const Bond::BondType type = bond->GetType();
            const bool neutral = a->GetFormalCharge() == Rational(0, 1) && b->GetFormalCharge() == Rational(0, 1);
            const bool pi = HasMultipleBond(a) || HasMultipleBond(b);
            float length = 0;
            float constant = 100.0f;
            if (type == Bond::Single && neutral && z1 >= 7 && z2 <= 8) {
                // Hydrazines and hydroxylamines; shorter with a pi end (a hydrazone, an oxime)
                // or with both lone pairs given to pi systems (a pyrazolone's ring N-N).
                const bool conjugated = pi || (NextToPi(a, b) && NextToPi(b, a));
                length = z1 == 8 ? 1.47f : conjugated ? 1.41f : z2 == 7 ? 1.45f : 1.46f;
            } else if (z2 == 15 && (z1 == 6 || z1 == 7 || z1 == 8) && (type == Bond::Single || type == Bond::Double)) {
                length = type == Bond::Double ? (z1 == 8 ? 1.48f : 1.60f) : z1 == 6 ? 1.81f : z1 == 7 ? 1.67f : 1.59f;
                constant = type == Bond::Double ? 300.0f : 100.0f;
            } else if (type == Bond::Single && z1 == 6 && z2 == 6 && HasAromaticBond(a) && HasAromaticBond(b) &&
                       !bond->IsInRing()) {
                length = 1.49f;
            } else if (type == Bond::Single && z1 == 8 && z2 == 16 && (IsSulphonyl(a) || IsSulphonyl(b))) {
                // A sulphonic acid's or a sulphonate's S-O.
                length = 1.58f;
            } else if (type == Bond::Single && InThreeRing(a, b)) {
                // Held stiff: the strain of a three-membered ring would otherwise fall on one of
                // its bonds.
                length = BondRestLength(*a, *bond, *b);
                constant = 500.0f;
            } else if (type == Bond::Single && z1 == 6 && z2 == 6 && HasMultipleBond(a) && HasMultipleBond(b) &&
                       !HasAromaticBond(a) && !HasAromaticBond(b) && bond->IsInRing()) {
                length = 1.47f;
                constant = 300.0f;
            }
            if (length > 0)
                found.emplace(PairKey(*a, *b), RestLength{type, length, constant});
        }
    }
    return found;
}

// The clean-up with the reader's lengths, angles of 60 degrees inside three-membered rings and
// no torsions across them: the force field's 80 degrees, which no triangle can meet, and its
// staggered torsions about the ring bonds stretch one bond of the ring by 0.2 and squeeze the
// others.
class ReaderCleanUp : public CleanAtoms {
public:
    explicit ReaderCleanUp(const RestLengths& rests) : m_rests(rests) {}
    using CleanAtoms::SetApplyTo;

    void SetApplyTo(const OrdCollection* apply, const OrdCollection* fixed) override
    {
        CleanAtoms::SetApplyTo(apply, fixed);
        for (BondTerm& term : m_bonds) {
            const Atom3d& a1 = *m_atoms[static_cast<std::size_t>(term.GetId1())];
            const Atom3d& a2 = *m_atoms[static_cast<std::size_t>(term.GetId2())];
            const Bond* bond = m_rests.empty() ? nullptr : a1.FindBond(&a2);
            if (const RestLength* r = bond != nullptr ? FindRestLength(m_rests, a1, *bond, a2) : nullptr) {
                term.SetDistance(r->length);
                term.SetConstant(r->constant);
            }
        }
        for (AngleTerm& term : m_angles) {
            const Atom3d& vertex = *m_atoms[static_cast<std::size_t>(term.GetId2())];
            if (vertex.GetHybridization() == Atom::Sp3 &&
                AngleTerm::IsAngleInRing3or4(*m_atoms[static_cast<std::size_t>(term.GetId1())], vertex,
                                             *m_atoms[static_cast<std::size_t>(term.GetId3())]) == 3)
                term.SetAngle(static_cast<float>(60.0 * detail::kDegToRad));
        }
        // A dihedral across a three-membered ring is set by the ring alone; its torsion term
        // only twists the ring open.
        const auto bonded = [this](int i, int j) {
            return m_atoms[static_cast<std::size_t>(i)]->FindBond(m_atoms[static_cast<std::size_t>(j)]) != nullptr;
        };
        m_torsions.erase(std::remove_if(m_torsions.begin(), m_torsions.end(),
                                        [&](const TorsionTerm& t) {
                                            // Out-of-plane terms have no barrier.
                                            return t.GetBarrier() != 0.0f &&
                                                   (bonded(t.GetId1(), t.GetId3()) || bonded(t.GetId2(), t.GetId4()));
                                        }),
                         m_torsions.end());
    }

private:
    const RestLengths& m_rests;
};

void CleanTwice(Molecule* molecule, const RestLengths& rests)
{
    ReaderCleanUp clean(rests);
    clean.SetApplyTo(molecule);
    clean.Clean();
    clean.Clean();
}

// Keeps aromatic bonds only inside rings whose bonds are all aromatic: a smallest ring, or any
// ring of aromatic bonds (the perimeter of two rings fused through a single bond, as in
// azulene written c1ccc2cccc-2cc1, is one).
void SingleOutsideAromaticRings(Molecule* molecule, const std::vector<Bond*>& bonds, const std::vector<Bond*>& onAromaticRing)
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
    keep.insert(onAromaticRing.begin(), onAromaticRing.end());
    for (Bond* b : bonds) {
        if (b->GetType() == Bond::Aromatic && keep.count(b) == 0)
            b->SetType(Bond::Single);
    }
}

// The bond types the clean-up works with while the line is read: rings that are aromatic by
// their electrons are aromatic also where the line wrote them with alternating bonds, and a ring
// oxygen, sulphur or selenium that gives an aromatic ring its lone pair keeps single bonds (the
// force field's aromatic length is far too short for those), as does a bond of two aromatic
// nitrogens; a thiocarbonyl is cleaned with the aromatic length. The line's own types come back
// when the guard ends.
class CleanUpBondTypes {
public:
    CleanUpBondTypes(const SmilesGraph& graph, const std::vector<Atom3d*>& atoms)
    {
        for (const Atom3d* a : atoms)
            m_own.emplace_back(a, a != nullptr ? a->GetHybridization() : Atom::Sp3);
        for (const std::vector<int>& ring : graph.rings) {
            std::vector<Bond*> bonds;
            bool written = true;
            for (std::size_t i = 0; i < ring.size(); ++i) {
                Atom3d* a = atoms[static_cast<std::size_t>(ring[i])];
                Atom3d* b = atoms[static_cast<std::size_t>(ring[(i + 1) % ring.size()])];
                Bond* bond = a != nullptr && b != nullptr ? a->FindBond(b) : nullptr;
                if (bond == nullptr)
                    break;
                bonds.push_back(bond);
                written = written && bond->GetType() == Bond::Aromatic;
            }
            if (bonds.size() != ring.size())
                continue;
            if (!written && !IsAromaticByElectrons(graph, ring))
                continue;
            for (Bond* bond : bonds)
                Set(bond, Bond::Aromatic);
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const SmilesAtom& s = graph.atoms[static_cast<std::size_t>(ring[i])];
                if (IsChalcogen(s.atomicNumber) && s.bonds.size() == 2) {
                    Set(bonds[i], Bond::Single);
                    Set(bonds[(i + ring.size() - 1) % ring.size()], Bond::Single);
                }
            }
        }
        // A bond set single by one ring stays single when a fused ring comes later.
        for (const auto& [oid, type] : m_single) {
            if (Bond* bond = Find(oid))
                bond->SetType(Bond::Single);
        }
        // Two aromatic nitrogens: the force field's aromatic bond of two nitrogens is 0.1 short
        // of a pyrazole's, a triazole's or a tetrazole's; single it is within 0.05. Each
        // nitrogen stays trigonal, also one between two others (a tetrazole's) that keeps no
        // aromatic bond.
        std::vector<Bond*> nitrogenPairs;
        std::vector<Atom3d*> ringNitrogens;
        for (Atom3d* a : atoms) {
            for (int i = 0; a != nullptr && a->GetAtomicNumber() == 7 && i < a->GetNumBonds(); ++i) {
                Bond* b = a->GetBond(i);
                Atom3d* n = AsAtom3d(a->GetAttached(i));
                if (n != nullptr && b->GetType() == Bond::Aromatic && n->GetAtomicNumber() == 7 && a->GetOID() < n->GetOID()) {
                    nitrogenPairs.push_back(b);
                    ringNitrogens.push_back(a);
                    ringNitrogens.push_back(n);
                }
            }
        }
        for (Bond* b : nitrogenPairs)
            Set(b, Bond::Single);
        // A thiocarbonyl: the force field's double bond of carbon and sulphur is 0.1 short of
        // one, its aromatic bond within 0.05; both keep the carbon trigonal.
        for (const SmilesBond& b : graph.bonds) {
            if (!b.IsReal() || b.code != kSmilesDouble)
                continue;
            const SmilesAtom& s1 = graph.atoms[static_cast<std::size_t>(b.atom1)];
            const SmilesAtom& s2 = graph.atoms[static_cast<std::size_t>(b.atom2)];
            const bool thione = (s1.atomicNumber == 16 && s1.bonds.size() == 1 && s2.atomicNumber == 6) ||
                                (s2.atomicNumber == 16 && s2.bonds.size() == 1 && s1.atomicNumber == 6);
            Atom3d* a1 = atoms[static_cast<std::size_t>(b.atom1)];
            Atom3d* a2 = atoms[static_cast<std::size_t>(b.atom2)];
            if (Bond* bond = thione && a1 != nullptr && a2 != nullptr ? a1->FindBond(a2) : nullptr)
                Set(bond, Bond::Aromatic);
        }
        ConjugatedSingles(atoms);
        for (Atom3d* n : ringNitrogens)
            Hybridize(n, Atom::Sp2);
    }
    ~CleanUpBondTypes()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (Bond* bond = Find(it->first))
                bond->SetType(it->second);
        }
        for (const auto& [oid, h] : m_hybridization) {
            Base* o = Base::GetObject(oid);
            if (o != nullptr && o->IsA(Atom3d::classType))
                static_cast<Atom3d*>(o)->SetHybridization(h);
        }
    }
    CleanUpBondTypes(const CleanUpBondTypes&) = delete;
    CleanUpBondTypes& operator=(const CleanUpBondTypes&) = delete;

private:
    static bool IsChalcogen(int z) { return z == 8 || z == 16 || z == 34; }

    // The pi electrons of a ring written with alternating bonds come to 2, 6 or 10: every atom
    // with a double bond inside the ring system gives 1, one with its double bond outside (a
    // carbonyl) 0, a nitrogen or a chalcogen with single bonds only its lone pair.
    static bool IsAromaticByElectrons(const SmilesGraph& graph, const std::vector<int>& ring)
    {
        if (ring.size() < 5 || ring.size() > 7)
            return false;
        int electrons = 0;
        for (int a : ring) {
            const SmilesAtom& s = graph.atoms[static_cast<std::size_t>(a)];
            int inside = 0, outside = 0;
            for (int b : s.bonds) {
                const SmilesBond& bond = graph.bonds[static_cast<std::size_t>(b)];
                const int o = bond.Other(a);
                if (bond.code == kSmilesTriple || bond.code == kSmilesAromatic)
                    return false;
                if (bond.code == kSmilesDouble)
                    ++(graph.ringSystem[static_cast<std::size_t>(o)] == graph.ringSystem[static_cast<std::size_t>(a)] ? inside : outside);
            }
            // A ring atom with its double bond outside (a ring ketone, as in a pyrazolone or a
            // barbiturate) leaves its ring bonds single: cleaned as aromatic they come out 0.1
            // short.
            if (inside + outside > 1 || outside == 1)
                return false;
            if (inside == 1)
                electrons += 1;
            else if (s.charge == 0 && ((s.atomicNumber == 7 && s.bonds.size() + static_cast<std::size_t>(s.implicitHydrogens) <= 3) ||
                                       (IsChalcogen(s.atomicNumber) && s.bonds.size() == 2)))
                electrons += 2;
            else
                return false;
        }
        return electrons % 4 == 2;
    }

    // A nitrogen or an oxygen whose lone pair a neighbouring pi system takes.
    static bool IsDonor(const Atom3d* a)
    {
        if (a->GetFormalCharge() != Rational(0, 1) || HasMultipleBond(a))
            return false;
        const int z = a->GetAtomicNumber();
        return (z == 7 && a->GetNumBonds() <= 3 && !IsSulphonylNitrogen(a)) || (z == 8 && a->GetNumBonds() == 2);
    }

    // A sulphonamide nitrogen gives its lone pair to the sulphonyl: its bond to an aryl ring
    // keeps nearly a single length.
    static bool IsSulphonylNitrogen(const Atom3d* n)
    {
        for (int i = 0; i < n->GetNumBonds(); ++i) {
            const Atom3d* s = AsAtom3d(n->GetAttached(i));
            if (s != nullptr && IsSulphonyl(s))
                return true;
        }
        return false;
    }

    static bool IsPiCarbon(const Atom3d* a) { return a->GetAtomicNumber() == 6 && HasMultipleBond(a); }

    // Single bonds of a lone pair into a pi system (amides, esters, carbamates, ureas, aryl
    // amines and ethers, enamines): the force field's single length is 0.1 too long for them and
    // its single force constant lets the crowd of a carbonyl stretch them further. Cleaned as
    // aromatic they come out within 0.05. The lone-pair atom is cleaned as tetrahedral (its
    // aromatic bond would make it trigonal): that keeps the conjugated bond 0.03 longer and its
    // other bonds at their own lengths; the amide rule of the angle terms still flattens an
    // amide nitrogen. The line's hybridisations come back with its types.
    void ConjugatedSingles(const std::vector<Atom3d*>& atoms)
    {
        std::vector<std::pair<Bond*, Atom3d*>> found;
        for (Atom3d* a : atoms) {
            if (a == nullptr || !IsPiCarbon(a))
                continue;
            for (int i = 0; i < a->GetNumBonds(); ++i) {
                Bond* b = a->GetBond(i);
                Atom3d* d = AsAtom3d(a->GetAttached(i));
                if (d != nullptr && b->GetType() == Bond::Single && IsDonor(d))
                    found.emplace_back(b, d);
            }
        }
        for (const auto& [b, d] : found)
            Set(b, Bond::Aromatic);
        for (const auto& [b, d] : found)
            Hybridize(d, Atom::Sp3);
    }

    // Sets an atom's hybridisation for the clean-up, keeping the one it had from the line.
    void Hybridize(Atom3d* a, Atom::HybridizationType type)
    {
        const uint32_t oid = a->GetOID();
        const auto own = std::find_if(m_own.begin(), m_own.end(), [&](const auto& e) { return e.first == a; });
        if (own != m_own.end() &&
            std::none_of(m_hybridization.begin(), m_hybridization.end(), [&](const auto& e) { return e.first == oid; }))
            m_hybridization.emplace_back(oid, own->second);
        a->SetHybridization(type);
    }

    static Bond* Find(uint32_t oid)
    {
        Base* o = Base::GetObject(oid);
        return o != nullptr && o->IsA(Bond::classType) ? static_cast<Bond*>(o) : nullptr;
    }

    void Set(Bond* bond, Bond::BondType type)
    {
        const uint32_t oid = bond->GetOID();
        if (std::none_of(m_saved.begin(), m_saved.end(), [&](const auto& e) { return e.first == oid; }))
            m_saved.emplace_back(oid, bond->GetType());
        if (type == Bond::Single)
            m_single.emplace_back(oid, type);
        bond->SetType(type);
    }

    std::vector<std::pair<uint32_t, Bond::BondType>> m_saved;
    std::vector<std::pair<uint32_t, Bond::BondType>> m_single;
    std::vector<std::pair<uint32_t, Atom::HybridizationType>> m_hybridization;
    std::vector<std::pair<const Atom3d*, Atom::HybridizationType>> m_own;
};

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


// The molecule's atoms in graph order. A clean-up may delete a hydrogen it finds surplus, so the
// list is checked against the objects' identifiers after every one: a deleted atom reads null.
class GraphAtoms {
public:
    explicit GraphAtoms(std::vector<Atom3d*> atoms) : m_atoms(std::move(atoms))
    {
        m_oids.reserve(m_atoms.size());
        for (const Atom3d* a : m_atoms)
            m_oids.push_back(a->GetOID());
    }
    Atom3d* operator[](std::size_t k) const { return m_atoms[k]; }
    std::size_t size() const { return m_atoms.size(); }
    void Refresh()
    {
        for (std::size_t k = 0; k < m_atoms.size(); ++k) {
            if (m_atoms[k] != nullptr && Base::GetObject(m_oids[k]) != m_atoms[k])
                m_atoms[k] = nullptr;
        }
    }

private:
    std::vector<Atom3d*> m_atoms;
    std::vector<uint32_t> m_oids;
};

// A marked centre: its atom and its neighbours in the order the line names them ("@" centres
// had their first two turned around by the parser), and whether the line asks for "@@" in that
// order.
struct MarkedCentre {
    Atom3d* atom = nullptr;
    std::array<Atom3d*, 4> order{};
    bool wantDouble = false;
};

bool ReadMarkedCentre(const SmilesGraph& graph, const GraphAtoms& atoms, std::size_t k, MarkedCentre& c)
{
    const SmilesAtom& s = graph.atoms[k];
    c.atom = atoms[k];
    if ((s.chiralValue != 1 && s.chiralValue != 2) || s.bonds.size() != 4 || c.atom == nullptr ||
        c.atom->GetNumBonds() != 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i) {
        c.order[i] = atoms[static_cast<std::size_t>(graph.bonds[static_cast<std::size_t>(s.bonds[i])].Other(static_cast<int>(k)))];
        if (c.order[i] == nullptr)
            return false;
    }
    const bool turned = s.geometry == kSmilesTetrahedral && s.chiralValue == 1;
    c.wantDouble = (s.chiralValue == 2) != turned;
    return true;
}

// "@@" for four points in this order about any centre: their volume is positive.
bool IsDoubleAt(const std::array<Point3d, 4>& p)
{
    return (p[1] - p[0]).Dot((p[2] - p[0]).Cross(p[3] - p[0])) >= 0;
}

// How a centre sits against its mark. A centre outside the tetrahedron of its neighbours is
// flat: other programs read its hand from three neighbours about the centre, and which three
// decides the answer.
enum class CentreFit { Right, Mirrored, FlatRight, FlatMirrored };

// The smallest volume of unit vectors to three neighbours that counts as settled.
constexpr double kSettledVolume = 0.1;
// Turns a line gets, after the first, when its stereo is still not as marked.
constexpr int kSettleRounds = 3;
// Half the tetrahedral angle, and how far a junction centre stands off its ring neighbours.
constexpr double kHalfTetrahedral = 54.75;
constexpr double kJunctionHeight = 0.5;

CentreFit FitCentre(const MarkedCentre& c)
{
    std::array<Point3d, 4> p;
    Point3d unit[4];
    for (std::size_t i = 0; i < 4; ++i) {
        p[i] = c.order[i]->GetXYZ();
        unit[i] = p[i] - c.atom->GetXYZ();
        if (unit[i].Length2() > 0)
            unit[i].Normalize();
    }
    const bool isDouble = IsDoubleAt(p);
    const bool right = isDouble == c.wantDouble;
    // Seen from the centre, every three neighbours in an even order turn one way: "@@" makes
    // these volumes negative.
    static constexpr int kTriples[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    const double sign = isDouble ? -1.0 : 1.0;
    bool flat = false;
    for (const auto& t : kTriples)
        flat = flat || sign * unit[t[0]].Dot(unit[t[1]].Cross(unit[t[2]])) < kSettledVolume;
    if (flat)
        return right ? CentreFit::FlatRight : CentreFit::FlatMirrored;
    return right ? CentreFit::Right : CentreFit::Mirrored;
}

Point3d UnitOr(const Point3d& v, const Point3d& fallback)
{
    if (v.Length() < 1e-6)
        return fallback;
    Point3d u = v;
    return u.Normalize();
}

// The rotation that takes the pair of directions (x, y) onto (tx, ty) as a rigid frame.
Matrix3x3 FrameTurn(const Point3d& x, const Point3d& y, const Point3d& tx, const Point3d& ty)
{
    const auto frame = [](const Point3d& a, const Point3d& b) {
        const Point3d e0 = UnitOr(a + b, UnitOr(a, Point3d(1, 0, 0)));
        const Point3d d = a - b;
        const Point3d e1 = UnitOr(d - e0 * d.Dot(e0), UnitOr(e0.Cross(Point3d(1, 0, 0)), e0.Cross(Point3d(0, 1, 0))));
        return std::array<Point3d, 3>{e0, e1, e0.Cross(e1)};
    };
    const auto e = frame(x, y);
    const auto f = frame(tx, ty);
    const auto at = [](const Point3d& v, int i) { return i == 0 ? v.GetX() : i == 1 ? v.GetY() : v.GetZ(); };
    Matrix3x3 m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (std::size_t k = 0; k < 3; ++k)
                sum += at(e[k], i) * at(f[k], j);
            m.Set(i, j, sum);
        }
    }
    return m;
}

void TurnAbout(const std::vector<Atom3d*>& atoms, const Point3d& centre, const Matrix3x3& turn, const Point3d& shift)
{
    for (Atom3d* a : atoms)
        a->SetXYZ((a->GetXYZ() - centre) * turn + centre + shift);
}

// Builds the centre's hand afresh: the substituents that hang on the centre alone (the two
// smallest, or a whole spiro ring) are turned onto ideal tetrahedral directions against the
// other two, in the order the mark asks for; a ring junction with one substituent is set on the
// marked side of its three ring neighbours. With all four neighbours in one ring system the two
// least bonded move by themselves, which only a relaxation can follow: only with
// ringAtomsAlone. False when nothing moved.
bool PlaceCentre(const MarkedCentre& c, bool ringAtomsAlone)
{
    const Point3d at = c.atom->GetXYZ();
    std::array<std::vector<Atom3d*>, 4> side;
    std::array<int, 4> group{};
    std::array<Point3d, 4> unit;
    for (std::size_t i = 0; i < 4; ++i) {
        side[i] = ReachableWithout(c.order[i], c.atom);
        unit[i] = UnitOr(c.order[i]->GetXYZ() - at, Point3d(1, 0, 0));
    }
    std::array<int, 4> members{};
    for (std::size_t i = 0; i < 4; ++i) {
        group[i] = static_cast<int>(i);
        for (std::size_t j = 0; j < i; ++j) {
            if (std::find(side[j].begin(), side[j].end(), c.order[i]) != side[j].end()) {
                group[i] = group[j];
                break;
            }
        }
        ++members[static_cast<std::size_t>(group[i])];
    }
    const auto handFor = [&](const std::array<Point3d, 4>& dirs) {
        std::array<Point3d, 4> p;
        for (std::size_t i = 0; i < 4; ++i)
            p[i] = at + dirs[i];
        return IsDoubleAt(p) == c.wantDouble;
    };
    // The two neighbours that move: alone on their sides, or the two of one spiro ring.
    std::vector<std::size_t> alone;
    for (std::size_t i = 0; i < 4; ++i) {
        if (members[static_cast<std::size_t>(group[i])] == 1)
            alone.push_back(i);
    }
    std::size_t x = 4, y = 4;
    if (members[static_cast<std::size_t>(group[0])] == 4) {
        if (!ringAtomsAlone)
            return false;
        std::array<std::size_t, 4> by = {0, 1, 2, 3};
        std::stable_sort(by.begin(), by.end(), [&](std::size_t a, std::size_t b) {
            return c.order[a]->GetNumBonds() < c.order[b]->GetNumBonds();
        });
        x = by[0];
        y = by[1];
        side[x] = {c.order[x]};
        side[y] = {c.order[y]};
        group[y] = -1;
    } else if (alone.size() >= 2) {
        std::sort(alone.begin(), alone.end(), [&](std::size_t a, std::size_t b) { return side[a].size() < side[b].size(); });
        x = alone[0];
        y = alone[1];
    } else if (alone.empty() && members[static_cast<std::size_t>(group[0])] == 2) {
        for (std::size_t i = 1; i < 4; ++i) {
            if (group[i] != group[0])
                (x == 4 ? x : y) = i;
        }
    }
    if (x < 4 && y < 4) {
        std::size_t a = 4, b = 4;
        for (std::size_t i = 0; i < 4; ++i) {
            if (i != x && i != y)
                (a == 4 ? a : b) = i;
        }
        const Point3d m = UnitOr((unit[a] + unit[b]) * -1.0, UnitOr(unit[a].Cross(Point3d(0, 0, 1)), Point3d(0, 1, 0)));
        const Point3d q = UnitOr(unit[a].Cross(unit[b]), UnitOr(m.Cross(unit[a]), m.Cross(Point3d(1, 0, 0))));
        const double h = kHalfTetrahedral * detail::kDegToRad;
        Point3d tx = m * std::cos(h) + q * std::sin(h);
        Point3d ty = m * std::cos(h) - q * std::sin(h);
        std::array<Point3d, 4> dirs = unit;
        dirs[x] = tx;
        dirs[y] = ty;
        if (!handFor(dirs))
            std::swap(tx, ty);
        if (group[x] == group[y]) {
            TurnAbout(side[x], at, FrameTurn(unit[x], unit[y], tx, ty), Point3d());
        } else {
            TurnAbout(side[x], at, Matrix3x3(unit[x], tx), Point3d());
            TurnAbout(side[y], at, Matrix3x3(unit[y], ty), Point3d());
        }
        return true;
    }
    if (alone.size() != 1)
        return false;
    // A junction: the centre stands off the plane of its three ring neighbours on the side that
    // gives the marked hand, its substituent straight out beyond it.
    x = alone[0];
    std::array<Point3d, 3> ring;
    Point3d middle;
    for (std::size_t i = 0, n = 0; i < 4; ++i) {
        if (i != x) {
            ring[n++] = c.order[i]->GetXYZ();
            middle += c.order[i]->GetXYZ();
        }
    }
    middle *= 1.0 / 3.0;
    const Point3d normal = (ring[1] - ring[0]).Cross(ring[2] - ring[0]);
    if (normal.Length() < 1e-6)
        return false;
    Point3d out = UnitOr(normal, Point3d(0, 0, 1));
    std::array<Point3d, 4> dirs = unit;
    dirs[x] = middle + out - at;
    if (!handFor(dirs))
        out *= -1.0;
    const Point3d centre = middle + out * kJunctionHeight;
    TurnAbout(side[x], at, Matrix3x3(unit[x], out), centre - at);
    c.atom->SetXYZ(centre);
    return true;
}

// Turns the double bonds whose marked neighbours lie on the wrong sides: outside rings the
// smaller side turns back about the bond; in a ring the second atom's neighbours turn over,
// each with what hangs on it alone. Their atoms go to held.
bool SettleDoubleBonds(const SmilesGraph& graph, const GraphAtoms& atoms, bool rings, std::vector<Atom3d*>& held)
{
    bool turned = false;
    for (const SmilesBond& b : graph.bonds) {
        if (b.cisTrans == kSmilesNoCisTrans || !b.IsReal() || b.code != kSmilesDouble)
            continue;
        Atom3d* a1 = atoms[static_cast<std::size_t>(b.atom1)];
        Atom3d* a2 = atoms[static_cast<std::size_t>(b.atom2)];
        const Atom3d* s1 = atoms[static_cast<std::size_t>(b.cisTransRef1)];
        const Atom3d* s2 = atoms[static_cast<std::size_t>(b.cisTransRef2)];
        if (a1 == nullptr || a2 == nullptr || s1 == nullptr || s2 == nullptr)
            continue;
        const Bond* bond = a1->FindBond(a2);
        if (bond == nullptr || (bond->IsInRing() && !rings))
            continue;
        const bool cis = SameSide(s1, a1, a2, s2);
        if (cis == (b.cisTrans == kSmilesCis))
            continue;
        turned = true;
        const Point3d axis = a2->GetXYZ() - a1->GetXYZ();
        if (!bond->IsInRing()) {
            auto side1 = ReachableWithout(a1, a2);
            auto side2 = ReachableWithout(a2, a1);
            const bool first = side1.size() <= side2.size();
            TurnHalfAbout(first ? side1 : side2, a1->GetXYZ(), axis);
            continue;
        }
        held.push_back(a1);
        held.push_back(a2);
        for (int i = 0; i < a2->GetNumBonds(); ++i) {
            Atom3d* w = AsAtom3d(a2->GetAttached(i));
            if (w == nullptr || w == a1)
                continue;
            std::vector<Atom3d*> part = ReachableWithout(w, a2);
            if (std::find(part.begin(), part.end(), a1) != part.end())
                part = {w};
            TurnHalfAbout(part, a2->GetXYZ(), axis);
            held.push_back(w);
        }
        for (int i = 0; i < a1->GetNumBonds(); ++i) {
            if (Atom3d* w = AsAtom3d(a1->GetAttached(i)))
                held.push_back(w);
        }
    }
    return turned;
}

// A chain bond that the crowd about it left stretched or squeezed (a carbonyl between two ortho
// groups, a sulphonamide) gets the clean-up's own length for it: the smaller side slides along
// the bond, so no angle, torsion, hand or ring changes.
void RestChainBondLengths(const SmilesGraph& graph, const GraphAtoms& atoms, const RestLengths& rests)
{
    constexpr double kSlack = 0.03;
    for (const SmilesBond& s : graph.bonds) {
        if (!s.IsReal())
            continue;
        Atom3d* a1 = atoms[static_cast<std::size_t>(s.atom1)];
        Atom3d* a2 = atoms[static_cast<std::size_t>(s.atom2)];
        if (a1 == nullptr || a2 == nullptr || a1->GetAtomicNumber() == 1 || a2->GetAtomicNumber() == 1)
            continue;
        const Bond* bond = a1->FindBond(a2);
        if (bond == nullptr || bond->IsInRing())
            continue;
        BondTerm term;
        term.SetConstants(*a1, *bond, *a2);
        const RestLength* own = FindRestLength(rests, *a1, *bond, *a2);
        Point3d axis = a2->GetXYZ() - a1->GetXYZ();
        const double length = axis.Length();
        const double shift = (own != nullptr ? own->length : term.GetDistance()) - length;
        if (length == 0 || std::abs(shift) <= kSlack)
            continue;
        axis = axis * (1.0 / length);
        std::vector<Atom3d*> side2 = ReachableWithout(a2, a1);
        std::vector<Atom3d*> side1 = ReachableWithout(a1, a2);
        // A bond the ring flags missed: one side reaches the other end's neighbours.
        const auto reaches = [](const std::vector<Atom3d*>& side, const Atom3d* end, const Atom3d* from) {
            for (int i = 0; i < end->GetNumAttached(); ++i) {
                const Bondable* n = end->GetAttached(i);
                if (n != from && std::find(side.begin(), side.end(), n) != side.end())
                    return true;
            }
            return false;
        };
        if (reaches(side2, a1, a2))
            continue;
        const bool second = side2.size() <= side1.size();
        const Point3d move = axis * (second ? shift : -shift);
        for (Atom3d* a : second ? side2 : side1)
            a->SetXYZ(a->GetXYZ() + move);
    }
}

// The turns of the reader's stereo check: the first inverts mirrored centres and turns chain
// double bonds; the later ones build centres afresh and turn ring double bonds too; the last,
// which no clean-up follows, only builds centres afresh.
enum class SettleTurn { First, Again, Last };

// Puts every marked centre and double bond that sits against its mark right; false when all
// were right already. The atoms placed go to held.
bool SettleStereo(const SmilesGraph& graph, GraphAtoms& atoms, SettleTurn turn, std::vector<Atom3d*>& held)
{
    bool changed = false;
    MarkedCentre c;
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        if (!ReadMarkedCentre(graph, atoms, k, c))
            continue;
        const CentreFit fit = FitCentre(c);
        if (fit == CentreFit::Right)
            continue;
        changed = true;
        if (turn == SettleTurn::First && fit == CentreFit::Mirrored) {
            // Its local clean-up may shed hydrogens.
            ImportSMI::InvertCentre(c.atom);
            atoms.Refresh();
            continue;
        }
        if (PlaceCentre(c, turn != SettleTurn::Last)) {
            held.push_back(c.atom);
            held.insert(held.end(), c.order.begin(), c.order.end());
        }
    }
    if (turn == SettleTurn::Last)
        return changed;
    return SettleDoubleBonds(graph, atoms, turn == SettleTurn::Again, held) || changed;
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
        atom->SetXYZ(s.position * kBuiltBondLength);
        if (s.charge != 0)
            atom->SetFormalCharge(s.charge, 1);
        atoms.push_back(atom);
    }
    std::vector<Bond*> bonds;
    std::vector<Bond*> onAromaticRing;
    const std::vector<bool> aromaticRing = FindSmilesRingBonds(graph, true);
    for (std::size_t k = 0; k < graph.bonds.size(); ++k) {
        const SmilesBond& s = graph.bonds[k];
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
        if (aromaticRing[k])
            onAromaticRing.push_back(bond);
    }
    SingleOutsideAromaticRings(molecule, bonds, onAromaticRing);
    if (madeAtoms != nullptr)
        *madeAtoms = std::move(atoms);
    return molecule;
}

bool ImportSMI::ReadLine(const std::string& line, Object* parent)
{
    std::unique_ptr<SmilesGraph> graph = parseSmiles(line, kParseSmiles);
    if (graph == nullptr)
        return false;
    std::vector<Atom3d*> made;
    Molecule* molecule = MoleculeFromGraph(*graph, parent, &made);
    const RestLengths rests = ChooseRestLengths(made);
    const CleanUpBondTypes cleanUpTypes(*graph, made);
    GraphAtoms atoms(std::move(made));
    const auto cleanTwice = [&] {
        CleanTwice(molecule, rests);
        atoms.Refresh();
    };
    cleanTwice();
    // When most centres came out mirrored (bridgeheads that cannot turn alone), the whole
    // molecule is mirrored first.
    int marked = 0;
    int mirrored = 0;
    MarkedCentre centre;
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        if (!ReadMarkedCentre(*graph, atoms, k, centre))
            continue;
        const CentreFit fit = FitCentre(centre);
        ++marked;
        mirrored += fit == CentreFit::Mirrored || fit == CentreFit::FlatMirrored ? 1 : 0;
    }
    if (2 * mirrored > marked) {
        ForEachBelowOfClass<Atom3d>(*molecule, [](Atom3d* atom) {
            const Point3d p = atom->GetXYZ();
            atom->SetXYZ(Point3d(-p.GetX(), p.GetY(), p.GetZ()));
        });
    }
    std::vector<Atom3d*> held;
    SettleStereo(*graph, atoms, SettleTurn::First, held);
    cleanTwice();
    // A strained start (fused and bridged rings, small rings, a ring double bond) can relax
    // into the other isomer; it gets a few more turns, the rest first relaxed about what they
    // placed.
    for (int round = 0; round < kSettleRounds; ++round) {
        held.clear();
        if (!SettleStereo(*graph, atoms, SettleTurn::Again, held))
            break;
        if (!held.empty()) {
            OrdCollection all, fixed;
            all.Add(molecule);
            for (Atom3d* a : held)
                fixed.Add(a);
            ReaderCleanUp clean(rests);
            clean.SetApplyTo(&all, &fixed);
            // Twice, like every clean-up of the reader: once leaves a polycycle half settled.
            clean.Clean();
            clean.Clean();
            atoms.Refresh();
        }
        cleanTwice();
    }
    // Small rings the force field strains past their centres (three- and four-membered rings)
    // keep the centres built afresh.
    held.clear();
    SettleStereo(*graph, atoms, SettleTurn::Last, held);
    RestChainBondLengths(*graph, atoms, rests);
    return true;
}

void ImportSMI::InvertCentre(Atom3d* x)
{
    InvertStereoCentre(x);
}

} // namespace Halcyne
