// CmdDisplayStyleAminoAcidChain and CmdDisplayStyleNucleicAcidChain.
#include "commands/ChainDisplayStyles.h"

#include "commands/CommandText.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"

#include <unordered_set>

using Halcyne::AminoAcid;
using Halcyne::AminoAcidChain;
using Halcyne::ChemDoc;
using Halcyne::Color;
using Halcyne::Command;
using Halcyne::NucleicAcidChain;
using Halcyne::Object;
using Halcyne::OrdCollection;
using Halcyne::TreeRoot;
using Halcyne::cmdtext::EqualsNoCase;

CMD_IMPLEMENT_DYNAMIC(CmdDisplayStyleAminoAcidChain, &CmdDisplayStyle::classCmdDisplayStyle)
CMD_IMPLEMENT_DYNAMIC(CmdDisplayStyleNucleicAcidChain, &CmdDisplayStyle::classCmdDisplayStyle)

namespace {

// A chain whose own style is this shows its residues' styles.
constexpr int kResidueStyledChain = 8;
constexpr long kSchematicStyle = 6;
// Fewest residues a residue-mode command acts on.
constexpr int kFewestResidues = 3;

struct LabelHint {
    const char* label;
    unsigned hint;
};

constexpr LabelHint kLabelHints[] = {
    {"CA", CmdDisplayStyleAminoAcidChain::HasCA}, {"CB", CmdDisplayStyleAminoAcidChain::HasCB},
    {"O", CmdDisplayStyleAminoAcidChain::HasO},   {"HN", CmdDisplayStyleAminoAcidChain::HasHN},
    {"N", CmdDisplayStyleAminoAcidChain::HasN},
};

struct ChainStyleWord {
    const char* word;
    long style;
};

constexpr ChainStyleWord kProteinStyleWords[] = {
    {"Off", 0}, {"LineRibbon", 1}, {"FlatRibbon", 2}, {"SolidRibbon", 3},
    {"Calpha", 4}, {"Tube", 5}, {"Schematic", 6}, {"CAlphaWire", 7},
};

constexpr ChainStyleWord kNucleicStyleWords[] = {
    {"Off", 0}, {"ArrowLadder", 1}, {"Ladder", 1}, {"ArrowRings", 2}, {"Rings", 2},
    {"Arrows", 3}, {"TubeLadder", 4}, {"TubeRings", 5}, {"Tubes", 6},
};

AminoAcidChain* ChainOf(const Object* residue)
{
    Object* chain = residue->FindAncestor(Halcyne::FilterType(AminoAcidChain::classType));
    return static_cast<AminoAcidChain*>(chain);
}

double ChainSizeOf(const Object* residue)
{
    const AminoAcidChain* chain = ChainOf(residue);
    return chain != nullptr ? chain->GetDisplaySize() : 0.0;
}

long PrimingStyle(const AminoAcidChain* chain)
{
    const int style = chain->GetDisplayStyle();
    return style == kResidueStyledChain ? chain->GetAminoAcidDisplayStyle() : style;
}

} // namespace

// CmdDisplayStyleAminoAcidChain

CmdDisplayStyleAminoAcidChain::CmdDisplayStyleAminoAcidChain()
{
    CmdDisplayStyleAminoAcidChain::SetScheme("Secondary Type");
}

std::unique_ptr<CmdDisplayStyleAminoAcidChain> CmdDisplayStyleAminoAcidChain::Create(const char* text)
{
    auto command = std::make_unique<CmdDisplayStyleAminoAcidChain>();
    std::string word, rest;
    ParseStyle(text, word, rest);
    for (const ChainStyleWord& w : kProteinStyleWords) {
        if (EqualsNoCase(word, w.word)) {
            command->SetStyle(w.style);
            return command;
        }
    }
    if (EqualsNoCase(word, "ColorScheme") && !rest.empty())
        command->SetScheme(rest);
    return command;
}

std::unique_ptr<Command> CmdDisplayStyleAminoAcidChain::Copy() const
{
    return std::make_unique<CmdDisplayStyleAminoAcidChain>(*this);
}

void CmdDisplayStyleAminoAcidChain::SetScheme(const std::string& scheme)
{
    StoreScheme(scheme);
    SetHint(SchemeDefined);
}

bool CmdDisplayStyleAminoAcidChain::IsSchemeDefined() const
{
    return CheckHint(SchemeDefined) && !EqualsNoCase(GetScheme(), "Custom");
}

void CmdDisplayStyleAminoAcidChain::SetDisplaySize(double size)
{
    if (!ValidateDisplaySize(size))
        return;
    m_displaySize = size;
    SetHint(DisplaySizeDefined);
}

bool CmdDisplayStyleAminoAcidChain::GetApplicableObjects(const TreeRoot& root, Halcyne::BaseCollection& aminoAcids,
                                                         Halcyne::BaseCollection& chains) const
{
    const unsigned types[] = {AminoAcidChain::classType, AminoAcid::classType};
    const Halcyne::FilterType kinds(types, 2);
    if (root.IsAnySelected()) {
        OrdCollection selected;
        root.GetSelectionSet(selected, kinds, TreeRoot::TopObjects);
        for (int i = 0; i < selected.GetSize(); ++i) {
            Object* o = selected.GetAt(i);
            if (o->IsA(AminoAcidChain::classType))
                chains.Add(o);
            else
                aminoAcids.Add(o);
        }
    } else {
        const OrdCollection all(Halcyne::DescendentIterator(&root, kinds, false));
        bool anyChain = false;
        for (int i = 0; i < all.GetSize(); ++i) {
            if (all.GetAt(i)->IsA(AminoAcidChain::classType)) {
                chains.Add(all.GetAt(i));
                anyChain = true;
            }
        }
        if (!anyChain) {
            for (int i = 0; i < all.GetSize(); ++i)
                aminoAcids.Add(all.GetAt(i));
        }
    }
    return (!chains.IsEmpty() && aminoAcids.IsEmpty()) ||
           (chains.IsEmpty() && aminoAcids.GetNumItems() >= kFewestResidues);
}

bool CmdDisplayStyleAminoAcidChain::GetApplicableObjects(const TreeRoot& root, Halcyne::BaseCollection& objects) const
{
    OrdCollection aminoAcids, chains;
    const bool result = GetApplicableObjects(root, aminoAcids, chains);
    if (result) {
        if (CheckHint(ChainMode)) {
            objects.Add(chains);
        } else if (CheckHint(ResidueMode)) {
            objects.Add(aminoAcids);
        } else {
            objects.Add(aminoAcids);
            objects.Add(chains);
        }
    }
    return result;
}

bool CmdDisplayStyleAminoAcidChain::IsDisplayStyleSuitable(const ChemDoc* doc, long style) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return true;
    OrdCollection aminoAcids, chains;
    if (!GetApplicableObjects(*root, aminoAcids, chains) || style != kSchematicStyle || aminoAcids.IsEmpty())
        return true;
    std::unordered_set<const AminoAcidChain*> seen;
    for (int i = 0; i < aminoAcids.GetSize(); ++i) {
        const AminoAcidChain* chain = ChainOf(aminoAcids.GetAt(i));
        if (chain != nullptr && seen.insert(chain).second && !chain->CheckAllAminoAcidsSelected())
            return false;
    }
    return !seen.empty();
}

bool CmdDisplayStyleAminoAcidChain::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr || !root->IsAnyVisible(Halcyne::FilterType(AminoAcidChain::classType)) ||
        !root->IsAnyVisible(Halcyne::FilterType(AminoAcid::classType)))
        return false;
    OrdCollection aminoAcids, chains;
    return GetApplicableObjects(*root, aminoAcids, chains);
}

void CmdDisplayStyleAminoAcidChain::SetLabelHints(const Object* o)
{
    for (const LabelHint& h : kLabelHints) {
        if (o->FindDescendent(std::string(h.label)) != nullptr)
            SetHint(h.hint);
    }
}

void CmdDisplayStyleAminoAcidChain::SetInitialValues(const TreeRoot* root)
{
    if (root == nullptr)
        return;
    OrdCollection aminoAcids, chains;
    GetApplicableObjects(*root, aminoAcids, chains);
    if (!aminoAcids.IsEmpty())
        PrimeFromResidues(aminoAcids);
    else
        PrimeFromChains(chains);
    MakeSchemeList(root, AminoAcidChain::classType, AminoAcid::classType);
}

void CmdDisplayStyleAminoAcidChain::PrimeFromResidues(const Halcyne::BaseCollection& collection)
{
    SetHint(ResidueMode);
    const auto& aminoAcids = static_cast<const OrdCollection&>(collection);
    const Object* first = aminoAcids.GetAt(0);
    const Color color = first->GetColor();
    const std::string scheme = first->GetColorScheme();
    const double size = ChainSizeOf(first);
    const long style = first->GetDisplayStyle();
    bool sameColor = true, sameScheme = true, sameSize = true, sameStyle = true;
    for (int i = 0; i < aminoAcids.GetSize(); ++i) {
        const Object* residue = aminoAcids.GetAt(i);
        SetLabelHints(residue);
        sameStyle = sameStyle && residue->GetDisplayStyle() == style;
        sameColor = sameColor && residue->GetColor() == color;
        sameScheme = sameScheme && EqualsNoCase(residue->GetColorScheme(), scheme);
        sameSize = sameSize && ChainSizeOf(residue) == size;
    }
    if (sameColor)
        SetColor(color);
    if (sameScheme)
        SetScheme(scheme);
    if (sameStyle)
        SetStyle(style);
    if (sameSize)
        SetDisplaySize(size);
}

void CmdDisplayStyleAminoAcidChain::PrimeFromChains(const Halcyne::BaseCollection& collection)
{
    SetHint(ChainMode);
    const auto& chains = static_cast<const OrdCollection&>(collection);
    if (chains.IsEmpty())
        return;
    const auto* first = static_cast<const AminoAcidChain*>(chains.GetAt(0));
    const Color color = first->GetColor();
    const std::string scheme = first->GetColorScheme();
    const double size = first->GetDisplaySize();
    const long style = PrimingStyle(first);
    bool residuesFollow = EqualsNoCase(scheme, first->GetAminoAcidColorScheme());
    bool sameColor = true, sameScheme = true, sameSize = true, sameStyle = true;
    for (int i = 0; i < chains.GetSize(); ++i) {
        const auto* chain = static_cast<const AminoAcidChain*>(chains.GetAt(i));
        SetLabelHints(chain);
        sameStyle = sameStyle && PrimingStyle(chain) == style;
        sameColor = sameColor && chain->GetColor() == color;
        sameScheme = sameScheme && EqualsNoCase(chain->GetColorScheme(), scheme);
        sameSize = sameSize && double(chain->GetDisplaySize()) == size;
        residuesFollow = residuesFollow && EqualsNoCase(chain->GetColorScheme(), chain->GetAminoAcidColorScheme());
    }
    if (sameColor)
        SetColor(color);
    if (sameScheme) {
        SetScheme(scheme);
        if (!residuesFollow)
            UndefineScheme();
    } else {
        UndefineScheme();
    }
    if (sameStyle)
        SetStyle(style);
    if (sameSize)
        SetDisplaySize(size);
}

bool CmdDisplayStyleAminoAcidChain::Execute(ChemDoc* doc)
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return true;
    OrdCollection aminoAcids, chains;
    GetApplicableObjects(*root, aminoAcids, chains);
    for (int i = 0; i < aminoAcids.GetSize(); ++i) {
        Object* residue = aminoAcids.GetAt(i);
        if (IsStyleDefined())
            residue->SetDisplayStyle(static_cast<int>(GetStyle()));
        if (IsColorDefined()) {
            residue->SetColor(GetColor());
            residue->SetColorScheme("Custom");
        } else if (IsSchemeDefined()) {
            residue->SetColorScheme(GetScheme());
        }
        if (IsDisplaySizeDefined()) {
            if (AminoAcidChain* chain = ChainOf(residue))
                chain->SetDisplaySize(static_cast<float>(m_displaySize));
        }
    }
    for (int i = 0; i < chains.GetSize(); ++i) {
        auto* chain = static_cast<AminoAcidChain*>(chains.GetAt(i));
        if (IsStyleDefined())
            chain->SetDisplayStyle(static_cast<int>(GetStyle()));
        if (IsSchemeDefined()) {
            chain->SetColorScheme(GetScheme());
        } else if (IsColorDefined()) {
            chain->SetColor(GetColor());
            chain->SetColorScheme("Custom");
        }
        if (IsDisplaySizeDefined())
            chain->SetDisplaySize(static_cast<float>(m_displaySize));
    }
    return true;
}

// CmdDisplayStyleNucleicAcidChain

CmdDisplayStyleNucleicAcidChain::CmdDisplayStyleNucleicAcidChain()
{
    CmdDisplayStyle::SetScheme("Residue");
}

std::unique_ptr<CmdDisplayStyleNucleicAcidChain> CmdDisplayStyleNucleicAcidChain::Create(const char* text)
{
    auto command = std::make_unique<CmdDisplayStyleNucleicAcidChain>();
    command->SetColor(Color(0, 255, 0, 0));
    std::string word, rest;
    ParseStyle(text, word, rest);
    for (const ChainStyleWord& w : kNucleicStyleWords) {
        if (EqualsNoCase(word, w.word)) {
            command->SetStyle(w.style);
            return command;
        }
    }
    if (EqualsNoCase(word, "ColorScheme"))
        command->SetScheme(rest == "Base" ? std::string("Base Type") : rest);
    return command;
}

std::unique_ptr<Command> CmdDisplayStyleNucleicAcidChain::Copy() const
{
    return std::make_unique<CmdDisplayStyleNucleicAcidChain>(*this);
}

bool CmdDisplayStyleNucleicAcidChain::IsSuitable(const ChemDoc* doc) const
{
    return HasApplicable(doc, NucleicAcidChain::classType);
}

void CmdDisplayStyleNucleicAcidChain::SetInitialValues(const TreeRoot* root)
{
    if (root == nullptr)
        return;
    MakeSchemeList(root, NucleicAcidChain::classType, Halcyne::NucleicAcid::classType);
    OrdCollection chains;
    root->GetApplicableObjects(chains, NucleicAcidChain::classType);
    if (chains.IsEmpty()) {
        CmdDisplayStyle::SetStyle(0);
        UndefineStyle();
        SetColor(Color(255, 255, 255, 0));
        StoreScheme("Residue");
        return;
    }
    const Object* first = chains.GetAt(0);
    const long style = first->GetDisplayStyle();
    const std::string scheme = first->GetColorScheme();
    bool sameStyle = true, sameScheme = !scheme.empty();
    for (int i = 1; i < chains.GetSize(); ++i) {
        sameStyle = sameStyle && chains.GetAt(i)->GetDisplayStyle() == style;
        sameScheme = sameScheme && chains.GetAt(i)->GetColorScheme() == scheme;
    }
    SetStyle(style);
    if (!sameStyle)
        UndefineStyle();
    if (sameScheme) {
        // The colour value without defining it: SetScheme undefines it again.
        SetColor(first->GetColor());
        SetScheme(scheme);
    } else {
        // Chains that disagree define neither: a defined colour would be forced onto every
        // chain and nucleotide by a run that the user did not change.
        SetColor(first->GetColor());
        UndefineColor();
        UndefineScheme();
    }
}

bool CmdDisplayStyleNucleicAcidChain::Execute(ChemDoc* doc)
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return true;
    OrdCollection chains;
    root->GetApplicableObjects(chains, NucleicAcidChain::classType);
    for (int i = 0; i < chains.GetSize(); ++i) {
        auto* chain = static_cast<NucleicAcidChain*>(chains.GetAt(i));
        if (IsStyleDefined())
            chain->SetDisplayStyle(static_cast<int>(GetStyle()));
        if (m_pieceSpecified)
            chain->SpecifyDisplayStylePiece(m_piece);
        if (IsColorDefined()) {
            chain->SetColor(GetColor());
            for (int c = 0; c < chain->GetNumChildren(); ++c) {
                Object* child = chain->GetChild(c);
                if (child != nullptr && child->IsA(Halcyne::NucleicAcid::classType))
                    child->SetColor(GetColor());
            }
            chain->SetColorScheme("");
        } else if (IsSchemeDefined()) {
            chain->SetColorScheme(GetScheme());
        }
    }
    return true;
}
