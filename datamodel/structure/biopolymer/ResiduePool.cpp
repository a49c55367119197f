// ResiduePool: residue records, creation of residues and chains, and polymer bonding.
#include "datamodel/structure/biopolymer/ResiduePool.h"

#include <algorithm>
#include <utility>

#include "core/ExitFunction.h"
#include "core/NeighborList.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResidueBondTemplates.h"
#include "datamodel/structure/biopolymer/ResidueTable.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/BondingPairs.h"
#include "datamodel/structure/molecule/Molecule.h"

namespace Halcyne {

namespace {

// The one pool; deleted by the library's exit function. A plain pointer, so that it is set
// before any static initialiser of the library may ask for the pool.
ResiduePool* residuePoolInstance = nullptr;

ResiduePool::ProteinMakers& ProteinMakersInstance()
{
    static ResiduePool::ProteinMakers makers;
    return makers;
}

// The first direct child atom of the residue with the label, exactly.
Atom3d* ResidueAtom(const Residue* residue, const char* label)
{
    return static_cast<Atom3d*>(residue->FindChild(std::string(label), Atom3d::classType));
}

// Sum of bonding radii of the two atoms' elements, squared; a distance equal to it bonds.
bool WithinBondingDistance(const Atom3d* a, const Atom3d* b)
{
    const double reach = static_cast<double>(a->GetElement()->GetBondingRadius()) + b->GetElement()->GetBondingRadius();
    return Distance2(a->GetXYZ(), b->GetXYZ()) <= reach * reach;
}

// The chains below a node and its molecules, each with the cysteines below it, in tree order:
// what DescendentIterator walks of the node for chains and molecules, and of each molecule for
// residues, give (a child that is no Object ends them all, as it lies below every molecule
// still open), found in one walk that knows atoms and bonds by their exact class.
struct BondingOutline {
    std::vector<Chain*> chains;
    std::vector<std::pair<Molecule*, std::vector<Residue*>>> cysteines;
};

BondingOutline OutlineBelow(const Object& top)
{
    BondingOutline outline;
    struct Place {
        const TreeNode* node;
        int next;
        bool molecule;
    };
    std::vector<Place> stack{{&top, 0, false}};
    std::vector<std::size_t> open;  // the molecules on the stack, by their place in the outline
    while (!stack.empty()) {
        Place& place = stack.back();
        if (place.next >= place.node->GetNumChildren()) {
            if (place.molecule)
                open.pop_back();
            stack.pop_back();
            continue;
        }
        TreeNode* child = place.node->GetChild(place.next++);
        if (child == nullptr)
            return outline;
        bool molecule = false;
        const unsigned type = child->GetClassType();
        if (type != Atom3d::classType && type != Bond::classType) {
            if (!child->IsA(Object::classType))
                return outline;
            if (child->IsA(Chain::classType))
                outline.chains.push_back(static_cast<Chain*>(child));
            if (child->IsA(Residue::classType) && static_cast<Residue*>(child)->GetType() == ResidueStuff::Cys) {
                for (std::size_t m : open)
                    outline.cysteines[m].second.push_back(static_cast<Residue*>(child));
            }
            if (child->IsA(Molecule::classType)) {
                outline.cysteines.emplace_back(static_cast<Molecule*>(child), std::vector<Residue*>());
                molecule = true;
            }
        }
        if (child->GetNumChildren() > 0) {
            if (molecule)
                open.push_back(outline.cysteines.size() - 1);
            stack.push_back({child, 0, molecule});
        }
    }
    return outline;
}

// Single bonds between cysteine sulphurs within 3 Angstrom of one another, molecule by molecule.
void BondDisulfides(const std::vector<std::pair<Molecule*, std::vector<Residue*>>>& cysteinesOfMolecules)
{
    constexpr double kReach = 3.0;
    for (const auto& [molecule, cysteines] : cysteinesOfMolecules) {
        if (cysteines.size() < 2)
            continue;
        // The sulphurs of the molecule's cysteines, in visiting order.
        std::vector<Atom3d*> sulphurs;
        for (Residue* residue : cysteines)
            sulphurs.push_back(ResidueAtom(residue, "SG"));
        // Pairs within reach from a grid, bonded in the order of the pairs i < j.
        NeighborList grid(kReach + 0.01, 1003);
        for (Atom3d* sg : sulphurs)
            grid.Add(sg != nullptr ? sg->GetXYZ() : Point3d());
        std::vector<std::pair<int, int>> pairs;
        for (int i = 0; i < static_cast<int>(sulphurs.size()); ++i) {
            if (sulphurs[i] == nullptr)
                continue;
            std::vector<int> near;
            grid.GetNeighbors(sulphurs[i]->GetXYZ(), near);
            for (int j : near)
                if (j > i && sulphurs[j] != nullptr)
                    pairs.emplace_back(i, j);
        }
        std::sort(pairs.begin(), pairs.end());
        for (const auto& [i, j] : pairs) {
            Atom3d* a = sulphurs[i];
            Atom3d* b = sulphurs[j];
            if (Distance2(a->GetXYZ(), b->GetXYZ()) <= kReach * kReach && !a->IsBonded(b))
                a->MakeBond(b, Bond::Single);
        }
    }
}

// Calls visit on the residue's child atoms as ChildIterator(residue, Atom3d::classType) gives
// them (a child that is no Object ends the list) until visit answers false; the bonds that the
// templates add among them are passed over by their class alone.
template <typename Visit>
void ForEachChildAtom(const Residue& residue, Visit&& visit)
{
    const auto& node = static_cast<const TreeNode&>(residue);
    for (int i = 0; i < node.GetNumChildren(); ++i) {
        TreeNode* child = node.GetChild(i);
        if (child == nullptr)
            return;
        const unsigned type = child->GetClassType();
        if (type == Bond::classType)
            continue;
        if (type != Atom3d::classType && !child->IsA(Atom3d::classType)) {
            if (!child->IsA(Object::classType))
                return;
            continue;
        }
        if (!visit(static_cast<Atom3d*>(child)))
            return;
    }
}

void DestroyResiduePool()
{
    delete residuePoolInstance;
    residuePoolInstance = nullptr;
}

// Built while the library loads; freed when it unloads.
const ExitFunction residuePoolExit(&DestroyResiduePool);
const ResiduePool* const residuePoolAtLoad = ResiduePool::GetResiduePool();

}  // namespace

void ResiduePool::SetProteinMakers(const ProteinMakers& makers) { ProteinMakersInstance() = makers; }

ResiduePool* ResiduePool::GetResiduePool()
{
    if (residuePoolInstance == nullptr)
        residuePoolInstance = new ResiduePool;
    return residuePoolInstance;
}

ResiduePool::ResiduePool()
{
    const auto table = BuiltInResidueTable();
    m_records.reserve(table.size());
    for (const auto& row : table) {
        auto record = std::make_unique<ResidueData>();
        record->SetType(static_cast<ResidueStuff::ResidueType>(row.type));
        record->SetLSType(static_cast<ResidueStuff::LSType>(row.lsType));
        record->SetPDBName(row.pdbName);
        record->SetSymbol(row.symbol);
        record->SetName(row.name);
        record->SetAbbreviation(row.abbreviation);
        record->SetHydrophobicity(row.hydrophobicity);
        record->SetpKa(row.pKa);
        record->SetBondMethod(BondMethodOf(row.bondTemplate));
        record->SetColor(Color(row.red, row.green, row.blue, row.transparency));
        m_records.push_back(std::move(record));
    }
    m_count = static_cast<int>(m_records.size());
}

ResiduePool::~ResiduePool() = default;

const ResidueData* ResiduePool::GetResidueData(std::string_view pdbName) const
{
    return m_records[ResidueTableRowByName(pdbName)].get();
}

const ResidueData* ResiduePool::GetResidueData(ResidueStuff::ResidueType type) const
{
    return m_records[ResidueTableRowByType(type)].get();
}

ResidueStuff::ResidueType ResiduePool::GetResidueType(std::string_view pdbName) const
{
    return GetResidueData(pdbName)->GetType();
}

ResidueStuff::LSType ResiduePool::GetLSType(std::string_view pdbName) const
{
    return GetResidueData(pdbName)->GetLSType();
}

Residue* ResiduePool::MakeResidueOfClass(Object* parent, ResidueStuff::LSType lsType)
{
    if (lsType == ResidueStuff::NoClass) {
        if (parent != nullptr && parent->IsA(AminoAcidChain::classType))
            lsType = ResidueStuff::AminoAcidClass;
        else if (parent != nullptr && parent->IsA(NucleicAcidChain::classType))
            lsType = ResidueStuff::NucleicAcidClass;
    }
    if (lsType == ResidueStuff::NucleicAcidClass)
        return new NucleicAcid(parent);
    if (lsType == ResidueStuff::AminoAcidClass && ProteinMakersInstance().makeAminoAcid != nullptr)
        return ProteinMakersInstance().makeAminoAcid(parent);
    return new Residue(parent);
}

Residue* ResiduePool::CreateResidue(Object* parent, const std::string& pdbName)
{
    Residue* residue = MakeResidueOfClass(parent, GetLSType(pdbName));
    residue->SetType(pdbName);
    // Room for its atoms and template bonds from the start: grown by halves as the atoms come,
    // each residue would leave a block behind once its bonds are made.
    residue->ReserveChildren(TemplateChildrenOf(residue->GetBondMethod()));
    return residue;
}

Chain* ResiduePool::CreateChain(Object* parent, const std::string& pdbName)
{
    switch (GetLSType(pdbName)) {
    case ResidueStuff::AminoAcidClass:
        if (ProteinMakersInstance().makeAminoAcidChain != nullptr)
            return ProteinMakersInstance().makeAminoAcidChain(parent);
        break;
    case ResidueStuff::NucleicAcidClass:
        return new NucleicAcidChain(parent);
    default:
        break;
    }
    return new Chain(parent);
}

namespace {

// A one-letter code picks the first record of the class with that letter; any other name is
// a PDB name.
void TypeByNameOrLetter(Residue* residue, const std::string& name, ResidueStuff::LSType lsType)
{
    if (name.size() == 1) {
        const int row = ResidueTableRowBySymbol(name, lsType);
        residue->SetType(static_cast<ResidueStuff::ResidueType>(BuiltInResidueTable()[row].type));
    } else {
        residue->SetType(name);
    }
}

}  // namespace

Residue* ResiduePool::CreateAminoAcid(Object* parent, const std::string& name)
{
    Residue* residue = MakeResidueOfClass(parent, ResidueStuff::AminoAcidClass);
    TypeByNameOrLetter(residue, name, ResidueStuff::AminoAcidClass);
    return residue;
}

NucleicAcid* ResiduePool::CreateNucleicAcid(NucleicAcidChain* parent, const std::string& name)
{
    auto* nucleotide = new NucleicAcid(parent);
    TypeByNameOrLetter(nucleotide, name, ResidueStuff::NucleicAcidClass);
    return nucleotide;
}

bool ResiduePool::MakeBond(Residue* residue, const char* first, const char* second, Bond::BondType type)
{
    Atom3d* a = ResidueAtom(residue, first);
    if (a == nullptr)
        return false;
    Atom3d* b = ResidueAtom(residue, second);
    if (b == nullptr)
        return false;
    return MakeBond(residue, a, b, type);
}

bool ResiduePool::MakeBond(Residue* residue, Atom3d* a, Atom3d* b, Bond::BondType type)
{
    // A new bond is made with its type; one already there is made single first, as always.
    const bool existed = a->FindBond(b) != nullptr;
    Bond* bond = a->MakeBond(residue, b, existed ? Bond::Single : type);
    if (bond == nullptr)
        return false;
    if (existed)
        bond->SetType(type);
    return true;
}

bool ResiduePool::ConstructResidueBonds(Object* root)
{
    if (root == nullptr)
        return true;
    // Kept across the chains of one molecule: a chain's first residue may link to the previous
    // chain's last; the next model or entry starts over.
    Residue* previous = nullptr;
    const TreeNode* previousParent = nullptr;
    bool disulfidesFound = false;

    // Collected first: bonding adds bonds to the tree that the walk would otherwise meet, and
    // no chains, molecules or residues.
    const BondingOutline outline = OutlineBelow(*root);
    for (Chain* chain : outline.chains) {
        if (chain->GetLabel() == "Water") {
            BondByDistance(chain);
            continue;
        }
        if (chain->GetParent() != previousParent)
            previous = nullptr;
        previousParent = chain->GetParent();
        std::vector<Residue*> residues;
        ChildIterator children(chain, Residue::classType);
        while (Object* object = children.GetNext())
            residues.push_back(static_cast<Residue*>(object));
        for (Residue* residue : residues) {
            const bool complete = residue->GetBondMethod()(residue) != 0;
            if (residue->GetType() == ResidueStuff::Cys && !disulfidesFound) {
                BondDisulfides(outline.cysteines);
                disulfidesFound = true;
            }
            if (!complete || !CheckAtoms(residue))
                BondByDistance(residue);
            if (previous != nullptr)
                BondBetweenResidues(residue, previous);
            previous = residue;
        }
    }
    return true;
}

bool ResiduePool::BondBetweenResidues(Residue* current, Residue* previous)
{
    Atom3d* a = ResidueAtom(previous, "C");
    Atom3d* b = ResidueAtom(current, "N");
    if (b == nullptr)
        b = ResidueAtom(current, "O");
    if (a == nullptr) {
        if (b != nullptr)
            return false;
        a = ResidueAtom(previous, "O3'");
        if (a == nullptr)
            a = ResidueAtom(previous, "O3*");
        b = ResidueAtom(current, "P");
        if (a == nullptr)
            return false;
    }
    if (b == nullptr)
        return false;
    if (a->IsBonded(b))
        return true;
    if (!WithinBondingDistance(a, b))
        return false;
    return a->MakeBond(b, Bond::Single) != nullptr;
}

bool ResiduePool::CheckAtoms(Residue* residue) const
{
    bool complete = true;
    ForEachChildAtom(*residue, [&complete](Atom3d* atom) {
        complete = atom->GetNumAttached() != 0;
        return complete;
    });
    return complete;
}

bool ResiduePool::BondHydrogens(Residue* residue)
{
    // Most residues of crystal structures hold no hydrogen: nothing to gather then.
    bool anyHydrogen = false;
    ForEachChildAtom(*residue, [&anyHydrogen](Atom3d* atom) {
        anyHydrogen = atom->GetElementType() == 1;
        return !anyHydrogen;
    });
    if (!anyHydrogen)
        return true;
    std::vector<Atom3d*> atoms;
    ForEachChildAtom(*residue, [&atoms](Atom3d* atom) {
        atoms.push_back(atom);
        return true;
    });
    for (Atom3d* hydrogen : atoms) {
        if (hydrogen->GetElementType() != 1)
            continue;
        // A hydrogen may so receive more than one bond.
        for (Atom3d* other : atoms) {
            if (other == hydrogen || other->GetElementType() == 1)
                continue;
            // The same floor as bonding by distance: a hydrogen on top of an atom is a copy.
            const double d2 = Distance2(hydrogen->GetXYZ(), other->GetXYZ());
            if (d2 <= 1.44 && d2 >= BondingPairs::kMinBondDistance2 && !hydrogen->IsBonded(other))
                hydrogen->MakeBond(residue, other, Bond::Single);
        }
    }
    return true;
}

bool ResiduePool::BondByDistance(Object* object)
{
    if (object != nullptr && object->GetNumChildren() != 1)
        Atom::ConstructBonds(object);
    return true;
}

bool ResiduePool::FindDisulfides(Object* root)
{
    if (root != nullptr)
        BondDisulfides(OutlineBelow(*root).cysteines);
    return true;
}

}  // namespace Halcyne
