// The residue bond templates: bond lists by PDB atom name (ResidueBondTemplateData), then the
// hydrogens, then the protonation rules and charges of the residues that have them.
#include "datamodel/structure/biopolymer/ResidueBondTemplates.h"

#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResidueBondTemplateData.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Halcyne {

namespace {

using T = ResidueBondTemplate;

// Every template shares this one pool. The result is dereferenced unchecked, so GetResiduePool
// must return a pool before any template runs.
ResiduePool& TemplatePool() { return *ResiduePool::GetResiduePool(); }

// Returns null when the residue has no atom by that name. This is a fresh search by label on every
// call, so it also sees labels that ResolveAmide has just changed, unlike the snapshot in
// ResidueAtomNames.
Atom3d* TemplateAtom(Residue* residue, const char* label)
{
    return static_cast<Atom3d*>(residue->FindChild(std::string(label), Atom3d::classType));
}

// A label of at most seven characters as one word (its characters and its length); 0 for a
// longer one, which no template name is.
uint64_t NameWord(const char* label, std::size_t length)
{
    // Seven is the limit because the length takes the lowest of the word's eight bytes. An empty
    // label also gives 0, so 0 means "not encodable" rather than only "too long".
    if (length > 7)
        return 0;
    // The length goes in the low byte and character k in byte k + 1. "CA" becomes 2 | 0x43 << 8 |
    // 0x41 << 16 = 0x414302. Two labels share a nonzero word only when they are equal. The cast
    // through unsigned char keeps a character above 127 from sign-extending over the higher bytes.
    uint64_t word = length;
    for (std::size_t k = 0; k < length; ++k)
        word |= static_cast<uint64_t>(static_cast<unsigned char>(label[k])) << (8 * (k + 1));
    return word;
}

// The residue's direct child atoms with their labels, in child order, taken once per template
// rather than searched for twice per bond; bonding adds no atoms and changes no labels. Labels
// are compared as words.
class ResidueAtomNames {
public:
    // Keeps plain pointers to the residue and its atoms, so it must not outlive them. It is meant
    // to live for one MakeTemplateBonds call.
    explicit ResidueAtomNames(const Residue* residue) : m_residue(residue)
    {
        // Reserves for all children, an upper bound, since children that are not atoms are skipped
        // below.
        m_atoms.reserve(static_cast<std::size_t>(residue->GetNumChildren()));
        for (int i = 0; i < residue->GetNumChildren(); ++i) {
            Object* child = residue->GetChild(i);
            if (child != nullptr && child->IsA(Atom3d::classType)) {
                auto* atom = static_cast<Atom3d*>(child);
                // Scratch space handed to GetLabelText. The label view is used up by NameWord
                // before this string goes out of scope, and only the word is kept.
                std::string formed;
                const std::string_view label = atom->GetLabelText(formed);
                // An atom whose label does not fit is stored with word 0. Find never matches it
                // here, because it sends a zero word to FindChild instead.
                m_atoms.emplace_back(NameWord(label.data(), label.size()), atom);
            }
        }
    }

    // The first atom with the label, as FindChild answers it.
    Atom3d* Find(const char* label) const
    {
        const uint64_t word = NameWord(label, std::strlen(label));
        // Labels that cannot be encoded take the slow search by string, so the answer does not
        // depend on label length.
        if (word == 0)
            return static_cast<Atom3d*>(m_residue->FindChild(std::string(label), Atom3d::classType));
        // A linear scan in child order, so with duplicate labels the earliest child wins.
        for (const auto& [name, atom] : m_atoms)
            if (name == word)
                return atom;
        return nullptr;
    }

private:
    const Residue* m_residue;
    std::vector<std::pair<uint64_t, Atom3d*>> m_atoms;
};

// Makes the bonds in order; 1 when every required one was made.
int MakeTemplateBonds(Residue* residue, std::span<const TemplateBond> bonds)
{
    const ResidueAtomNames atoms(residue);
    // The ends first, so that the residue's children take room for exactly the bonds to come:
    // grown by halves instead, a residue of a protein would keep a third of its slots empty.
    std::vector<std::pair<Atom3d*, Atom3d*>> ends;
    ends.reserve(bonds.size());
    int added = 0;
    for (const auto& bond : bonds) {
        // The second end is looked up only when the first exists, so a non-null second means that
        // both atoms were found. The checks below rely on this and test second alone.
        Atom3d* first = atoms.Find(bond.first);
        Atom3d* second = first != nullptr ? atoms.Find(bond.second) : nullptr;
        // Stored even when an atom is missing, because the second loop pairs ends[i] with bonds[i]
        // by index.
        ends.emplace_back(first, second);
        // Adds 1 only for a pair that is present and not yet bonded, so running a template on a
        // residue that already has its bonds reserves no extra room.
        added += second != nullptr && first->FindBond(second) == nullptr;
    }
    residue->ReserveChildren(residue->GetNumChildren() + added);
    int complete = 1;
    for (std::size_t i = 0; i < bonds.size(); ++i) {
        const auto [first, second] = ends[i];
        // An optional bond may fail silently. A required one that fails clears the result, but the
        // loop goes on, so an incomplete residue still gets every bond it can have.
        const bool made = second != nullptr &&
                          TemplatePool().MakeBond(residue, first, second, static_cast<Bond::BondType>(bonds[i].type));
        if (bonds[i].required && !made)
            complete = 0;
    }
    return complete;
}

int AminoAcidTemplate(Residue* residue, ResidueBondTemplate id)
{
    // The listed bonds come first, then the hydrogens. Callers that read hydrogen counts or retype
    // bonds must do so after this returns. The result covers the required bonds only; the outcome
    // of BondHydrogens does not affect it.
    const int complete = MakeTemplateBonds(residue, TemplateBondsOf(id));
    TemplatePool().BondHydrogens(residue);
    return complete;
}

// Files that write "O5*" use the older sugar names with "*".
int NucleosideTemplate(Residue* residue, ResidueBondTemplate id)
{
    // This one name decides for the whole sugar. A residue with other "*" names but no "O5*" is
    // searched with the "'" names.
    const bool starNames = residue->FindChild(std::string("O5*")) != nullptr;
    const int complete = MakeTemplateBonds(residue, TemplateBondsOf(id, starNames));
    TemplatePool().BondHydrogens(residue);
    return complete;
}

void ChargeIfPresent(Residue* residue, const char* label, int numerator, int denominator)
{
    // The charge is the fraction numerator / denominator, so (-1, 2) is minus one half. A missing
    // atom is skipped and does not change the template's result.
    if (Atom3d* atom = TemplateAtom(residue, label))
        atom->SetFormalCharge(numerator, denominator);
}

// Changes the type of an existing bond; a missing bond is skipped.
void RetypeBond(Atom3d* a, Atom3d* b, Bond::BondType type)
{
    // The first atom is dereferenced here, so callers check their atoms for null beforehand.
    if (Bond* bond = a->FindBond(b))
        bond->SetType(type);
}

// Some files name the amide atoms without telling oxygen from nitrogen.
void ResolveAmide(Residue* residue, const char* ambiguous, int elementType, const char* label)
{
    // Must run before the template, which finds the atom by its new label. Without the ambiguous
    // name nothing changes, so properly named residues pass through untouched.
    if (Atom3d* atom = TemplateAtom(residue, ambiguous)) {
        atom->SetElement(static_cast<ElementType>(elementType));
        // Read after SetElement, so that the color is that of the new element.
        atom->SetColor(atom->GetElement()->GetColor());
        atom->SetLabel(label);
    }
}

// A carboxylate: both oxygens bare share the charge; one protonated oxygen takes the single bond.
void ProtonateCarboxylate(Residue* residue, const char* o1Label, const char* o2Label, const char* cLabel)
{
    Atom3d* o1 = TemplateAtom(residue, o1Label);
    Atom3d* o2 = TemplateAtom(residue, o2Label);
    if (o1 == nullptr || o2 == nullptr)
        return;
    // Valid only after the template has bonded the hydrogens.
    const int h1 = o1->GetNumHydrogens(), h2 = o2->GetNumHydrogens();
    // A structure without any hydrogens also lands here and is treated as charged. Each oxygen
    // gets -1/2, a total of -1, and the bond types stay as the template set them.
    if (h1 == 0 && h2 == 0) {
        o1->SetFormalCharge(-1, 2);
        o2->SetFormalCharge(-1, 2);
        return;
    }
    // Looked up only now because the charged case does not need the carbon.
    Atom3d* c = TemplateAtom(residue, cLabel);
    if (c == nullptr)
        return;
    // With one hydrogen on the second oxygen, h1 = 0 and h2 = 1: the first oxygen takes the double
    // bond and the second the single. Any other counts, such as one hydrogen on both, leave the
    // template's bonds alone.
    if (h1 == 1 && h2 == 0) {
        RetypeBond(o1, c, Bond::Single);
        RetypeBond(o2, c, Bond::Double);
    } else if (h1 == 0 && h2 == 1) {
        RetypeBond(o1, c, Bond::Double);
        RetypeBond(o2, c, Bond::Single);
    }
}

}  // namespace

// Works from distances instead of names, so it neither reads a bond list nor calls BondHydrogens
// itself.
int BondNull(Residue* residue) { return TemplatePool().BondByDistance(residue) ? 1 : 0; }

int BondAla(Residue* residue) { return AminoAcidTemplate(residue, T::Ala); }

int BondArg(Residue* residue)
{
    // Not const, unlike in the other templates, because the neutral form below can still clear it.
    int complete = AminoAcidTemplate(residue, T::Arg);
    Atom3d* nh1 = TemplateAtom(residue, "NH1");
    Atom3d* nh2 = TemplateAtom(residue, "NH2");
    Atom3d* ne = TemplateAtom(residue, "NE");
    if (nh1 == nullptr || nh2 == nullptr || ne == nullptr)
        return complete;
    const int h1 = nh1->GetNumHydrogens(), h2 = nh2->GetNumHydrogens(), hE = ne->GetNumHydrogens();
    // Counts of 0, 0, 0 mean that no hydrogens were given, and 2, 2, 1 is the fully protonated
    // group. Both get +1/2 on NH1 and NH2, a total of +1. Counts that match neither this nor the
    // neutral form keep the template's bonds and get no charge.
    if ((h1 == 0 && h2 == 0 && hE == 0) || (h1 == 2 && h2 == 2 && hE == 1)) {
        nh1->SetFormalCharge(1, 2);
        nh2->SetFormalCharge(1, 2);
    } else if (h1 == 2 && h2 == 2 && hE == 0) {
        // Neutral arginine: the double bond moves to NE.
        auto& pool = TemplatePool();
        // Each result is stored before the test, so a failed bond does not stop the other two from
        // being attempted.
        const bool ne_cz = pool.MakeBond(residue, "NE", "CZ", Bond::Double);
        const bool cz_nh1 = pool.MakeBond(residue, "CZ", "NH1", Bond::Single);
        const bool cz_nh2 = pool.MakeBond(residue, "CZ", "NH2", Bond::Single);
        if (!(ne_cz && cz_nh1 && cz_nh2))
            complete = 0;
    }
    return complete;
}

int BondAsn(Residue* residue)
{
    // Renamed before bonding, since the bond list is looked up by the final labels.
    ResolveAmide(residue, "AD1", 8, "OD1");
    ResolveAmide(residue, "AD2", 7, "ND2");
    return AminoAcidTemplate(residue, T::Asn);
}

int BondAsp(Residue* residue)
{
    const int complete = AminoAcidTemplate(residue, T::Asp);
    // Follows the template because it needs both the hydrogen counts and the carbon's bonds to be
    // in place.
    ProtonateCarboxylate(residue, "OD1", "OD2", "CG");
    return complete;
}

int BondCys(Residue* residue) { return AminoAcidTemplate(residue, T::Cys); }

int BondGln(Residue* residue)
{
    ResolveAmide(residue, "AE1", 8, "OE1");
    ResolveAmide(residue, "AE2", 7, "NE2");
    return AminoAcidTemplate(residue, T::Gln);
}

int BondGlu(Residue* residue)
{
    const int complete = AminoAcidTemplate(residue, T::Glu);
    ProtonateCarboxylate(residue, "OE1", "OE2", "CD");
    return complete;
}

int BondGly(Residue* residue) { return AminoAcidTemplate(residue, T::Gly); }

int BondHis(Residue* residue)
{
    const int complete = AminoAcidTemplate(residue, T::His);
    Atom3d* nd1 = TemplateAtom(residue, "ND1");
    Atom3d* ne2 = TemplateAtom(residue, "NE2");
    if (nd1 == nullptr || ne2 == nullptr)
        return complete;
    const int hD = nd1->GetNumHydrogens(), hE = ne2->GetNumHydrogens();
    // Both nitrogens protonated: the whole +1 goes on NE2. With a hydrogen only on NE2, the double
    // bond to CE1 moves to ND1. With one only on ND1, or none at all, the template's bonds stay
    // and no charge is set.
    if (hD == 1 && hE == 1) {
        ne2->SetFormalCharge(1, 1);
    } else if (hD == 0 && hE == 1) {
        if (Atom3d* ce1 = TemplateAtom(residue, "CE1")) {
            RetypeBond(nd1, ce1, Bond::Double);
            RetypeBond(ne2, ce1, Bond::Single);
        }
    }
    return complete;
}

int BondIle(Residue* residue) { return AminoAcidTemplate(residue, T::Ile); }
int BondLeu(Residue* residue) { return AminoAcidTemplate(residue, T::Leu); }

int BondLys(Residue* residue)
{
    const int complete = AminoAcidTemplate(residue, T::Lys);
    if (Atom3d* nz = TemplateAtom(residue, "NZ")) {
        const int h = nz->GetNumHydrogens();
        // Three hydrogens, or none given at all, count as the charged form. One or two leave NZ
        // without a charge.
        if (h == 0 || h == 3)
            nz->SetFormalCharge(1, 1);
    }
    return complete;
}

int BondMet(Residue* residue) { return AminoAcidTemplate(residue, T::Met); }
int BondPhe(Residue* residue) { return AminoAcidTemplate(residue, T::Phe); }
int BondPro(Residue* residue) { return AminoAcidTemplate(residue, T::Pro); }
int BondSer(Residue* residue) { return AminoAcidTemplate(residue, T::Ser); }
int BondThr(Residue* residue) { return AminoAcidTemplate(residue, T::Thr); }
int BondTrp(Residue* residue) { return AminoAcidTemplate(residue, T::Trp); }
int BondTyr(Residue* residue) { return AminoAcidTemplate(residue, T::Tyr); }
int BondVal(Residue* residue) { return AminoAcidTemplate(residue, T::Val); }
int BondPca(Residue* residue) { return AminoAcidTemplate(residue, T::Pca); }
int BondAib(Residue* residue) { return AminoAcidTemplate(residue, T::Aib); }
int BondAce(Residue* residue) { return AminoAcidTemplate(residue, T::Ace); }

int BondAde(Residue* residue) { return NucleosideTemplate(residue, T::Ade); }

int BondGua(Residue* residue)
{
    const int complete = NucleosideTemplate(residue, T::Gua);
    // Set whatever the hydrogens or the template's result. The halves cancel, so the pair adds no
    // net charge when both atoms are present; the other nucleoside pairs below work the same way.
    ChargeIfPresent(residue, "N1", 1, 2);
    ChargeIfPresent(residue, "O6", -1, 2);
    return complete;
}

int BondThy(Residue* residue)
{
    const int complete = NucleosideTemplate(residue, T::Thy);
    ChargeIfPresent(residue, "N3", 1, 2);
    ChargeIfPresent(residue, "O4", -1, 2);
    return complete;
}

int BondCyt(Residue* residue) { return NucleosideTemplate(residue, T::Cyt); }

int BondUrd(Residue* residue)
{
    const int complete = NucleosideTemplate(residue, T::Urd);
    ChargeIfPresent(residue, "N3", 1, 2);
    ChargeIfPresent(residue, "O4", -1, 2);
    return complete;
}

int BondPSU(Residue* residue)
{
    const int complete = NucleosideTemplate(residue, T::PSU);
    // Two pairs, N3 with O4 and N1 with O2, each adding up to zero.
    ChargeIfPresent(residue, "N3", 1, 2);
    ChargeIfPresent(residue, "O4", -1, 2);
    ChargeIfPresent(residue, "N1", 1, 2);
    ChargeIfPresent(residue, "O2", -1, 2);
    return complete;
}

int BondH2U(Residue* residue)
{
    const int complete = NucleosideTemplate(residue, T::H2U);
    ChargeIfPresent(residue, "N3", 1, 2);
    ChargeIfPresent(residue, "O4", -1, 2);
    return complete;
}

int TemplateChildrenOf(ResidueBondMethod method)
{
    // Counted once per template: the atoms named by its required bonds, and those bonds.
    static const std::vector<std::pair<ResidueBondMethod, int>> kChildren = [] {
        std::vector<std::pair<ResidueBondMethod, int>> rows;
        // Walks the enumeration by number, so the values must be contiguous from 0 and H2U must
        // stay last. A template added after it would be left out, and its method would answer 0.
        for (int id = 0; id <= static_cast<int>(T::H2U); ++id) {
            const auto which = static_cast<ResidueBondTemplate>(id);
            std::vector<std::string_view> names;
            int bonds = 0;
            for (const TemplateBond& bond : TemplateBondsOf(which)) {
                // Atoms that appear only in optional bonds are left out with them, so the count
                // covers just what a complete residue must have.
                if (!bond.required)
                    continue;
                ++bonds;
                for (const std::string_view name : {std::string_view(bond.first), std::string_view(bond.second)}) {
                    // An atom shared by several bonds counts once. Required bonds N-CA, CA-C and
                    // C-O would give 4 names + 3 bonds = 7 children.
                    if (std::find(names.begin(), names.end(), name) == names.end())
                        names.push_back(name);
                }
            }
            // Keyed by the function itself, since callers hold a method and not a template id. The
            // row for BondNull holds 0, the same answer as for an unknown method.
            rows.emplace_back(BondMethodOf(which), static_cast<int>(names.size()) + bonds);
        }
        return rows;
    }();
    for (const auto& [known, children] : kChildren) {
        if (known == method)
            return children;
    }
    return 0;
}

ResidueBondMethod BondMethodOf(ResidueBondTemplate id)
{
    // A new template needs a case here as well as its bond list. Without one it falls through to
    // the last return and is bonded by distance, and TemplateChildrenOf files its count under
    // BondNull.
    switch (id) {
    case T::Null: return &BondNull;
    case T::Ala: return &BondAla;
    case T::Arg: return &BondArg;
    case T::Asn: return &BondAsn;
    case T::Asp: return &BondAsp;
    case T::Cys: return &BondCys;
    case T::Gln: return &BondGln;
    case T::Glu: return &BondGlu;
    case T::Gly: return &BondGly;
    case T::His: return &BondHis;
    case T::Ile: return &BondIle;
    case T::Leu: return &BondLeu;
    case T::Lys: return &BondLys;
    case T::Met: return &BondMet;
    case T::Phe: return &BondPhe;
    case T::Pro: return &BondPro;
    case T::Ser: return &BondSer;
    case T::Thr: return &BondThr;
    case T::Trp: return &BondTrp;
    case T::Tyr: return &BondTyr;
    case T::Val: return &BondVal;
    case T::Pca: return &BondPca;
    case T::Aib: return &BondAib;
    case T::Ace: return &BondAce;
    case T::Ade: return &BondAde;
    case T::Gua: return &BondGua;
    case T::Thy: return &BondThy;
    case T::Cyt: return &BondCyt;
    case T::Urd: return &BondUrd;
    case T::PSU: return &BondPSU;
    case T::H2U: return &BondH2U;
    }
    // Reached for a value that has no case above, so callers get a usable function and never null.
    return &BondNull;
}

}  // namespace Halcyne
