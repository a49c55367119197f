// CmdDisplayStyleAminoAcidChain and CmdDisplayStyleNucleicAcidChain.
#include "commands/ChainDisplayStyles.h"

#include "commands/CommandText.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/molecule/Bond.h"

#include <unordered_map>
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

// Changes how protein and nucleic-acid chains are drawn, through two commands that share one
// pattern. Create turns a style word or a colour scheme into a command, while SetInitialValues
// fills one from the tree so that it reflects what the chains or residues have in common. The
// protein command first decides whether chains or residues are meant, either from the tree or from
// a survey taken beforehand, and the two routes have to agree. Execute collects its targets afresh
// and writes only the properties that count as defined, so the defined state matters as much as
// the stored values.
CMD_IMPLEMENT_DYNAMIC(CmdDisplayStyleAminoAcidChain, &CmdDisplayStyle::classCmdDisplayStyle)
CMD_IMPLEMENT_DYNAMIC(CmdDisplayStyleNucleicAcidChain, &CmdDisplayStyle::classCmdDisplayStyle)

namespace {

// A chain whose own style is this shows its residues' styles.
constexpr int kResidueStyledChain = 8;
// Has to stay equal to the number of "Schematic" in kProteinStyleWords, since
// IsDisplayStyleSuitableAmong restricts this one style by number.
constexpr long kSchematicStyle = 6;
// Fewest residues a residue-mode command acts on.
constexpr int kFewestResidues = 3;

// Ties an exact label to the bit that records its presence. SetLabelHints compares with ==, so
// "ca" does not count as "CA".
struct LabelHint {
    const char* label;
    unsigned hint;
};

// Each entry needs a bit of its own, because SetLabelHints adds the bits into one mask and clears
// them one by one as labels turn up.
constexpr LabelHint kLabelHints[] = {
    {"CA", CmdDisplayStyleAminoAcidChain::HasCA}, {"CB", CmdDisplayStyleAminoAcidChain::HasCB},
    {"O", CmdDisplayStyleAminoAcidChain::HasO},   {"HN", CmdDisplayStyleAminoAcidChain::HasHN},
    {"N", CmdDisplayStyleAminoAcidChain::HasN},
};

// Maps a command word to the style number handed to SetStyle. Words are compared without regard to
// case, and the first match ends the search.
struct ChainStyleWord {
    const char* word;
    long style;
};

// These numbers hold for protein chains only: 4 is "Calpha" here but "TubeLadder" in the
// nucleic-acid table.
constexpr ChainStyleWord kProteinStyleWords[] = {
    {"Off", 0}, {"LineRibbon", 1}, {"FlatRibbon", 2}, {"SolidRibbon", 3},
    {"Calpha", 4}, {"Tube", 5}, {"Schematic", 6}, {"CAlphaWire", 7},
};

// Two words may share a number: "Ladder" and "ArrowLadder" both give 1, "Rings" and "ArrowRings"
// both give 2.
constexpr ChainStyleWord kNucleicStyleWords[] = {
    {"Off", 0}, {"ArrowLadder", 1}, {"Ladder", 1}, {"ArrowRings", 2}, {"Rings", 2},
    {"Arrows", 3}, {"TubeLadder", 4}, {"TubeRings", 5}, {"Tubes", 6},
};

// Gives null for a residue with no chain above it, which callers have to check. The cast relies on
// the filter letting through nothing but chains.
AminoAcidChain* ChainOf(const Object* residue)
{
    Object* chain = residue->FindAncestor(Halcyne::FilterType(AminoAcidChain::classType));
    return static_cast<AminoAcidChain*>(chain);
}

// Display size belongs to the chain, not the residue. The 0.0 for a residue without a chain lies
// below the 0.1 minimum, so SetDisplaySize ignores it if PrimeFromResidues passes it on.
double ChainSizeOf(const Object* residue)
{
    const AminoAcidChain* chain = ChainOf(residue);
    return chain != nullptr ? chain->GetDisplaySize() : 0.0;
}

// AminoAcidChain::GetAminoAcidColorScheme of each chain (the scheme its residues share, else
// empty), from every residue of the tree in tree order instead of a walk below each chain: a
// residue counts for each of its ancestors among the chains.
std::vector<std::string> ResidueSchemes(const OrdCollection& chains, const OrdCollection& residues)
{
    // Running result for one chain: the scheme of its first residue, and whether a later residue
    // differed. The flag first is needed because an empty scheme is a possible value and cannot
    // mean "none seen yet".
    struct Shared {
        std::string scheme;
        bool first = true;
        bool mixed = false;
    };
    // Maps a chain to its positions in the collection. A list of positions lets a chain that
    // occurs twice get its answer in both places.
    std::unordered_map<const Object*, std::vector<std::size_t>> places;
    for (int i = 0; i < chains.GetSize(); ++i)
        places[chains.GetAt(i)].push_back(static_cast<std::size_t>(i));
    std::vector<Shared> shared(static_cast<std::size_t>(chains.GetSize()));
    for (int r = 0; r < residues.GetSize(); ++r) {
        const Object* residue = residues.GetAt(r);
        const std::string s = residue->GetColorScheme();
        // The climb goes on to the root even after a chain is found, so with a chain inside
        // another chain the residue counts for both.
        for (const Object* up = residue->GetParent(); up != nullptr; up = up->GetParent()) {
            const auto found = places.find(up);
            if (found == places.end())
                continue;
            for (const std::size_t i : found->second) {
                Shared& chain = shared[i];
                // With residue schemes "A", "a" and "B", the first sets the scheme, the second
                // matches without regard to case, and the third marks the chain as mixed, so its
                // answer is empty.
                if (chain.first)
                    chain.scheme = s;
                else if (!EqualsNoCase(s, chain.scheme))
                    chain.mixed = true;
                chain.first = false;
            }
        }
    }
    std::vector<std::string> schemes;
    // The answers keep the order of the chains, which PrimeFromChains needs to look them up by
    // index. A chain without residues gives an empty string, just as a mixed one does.
    for (Shared& chain : shared)
        schemes.push_back(chain.mixed ? std::string() : std::move(chain.scheme));
    return schemes;
}

// Replaces the marker value 8, which is not among the style words, by the style the chain reports
// for its residues. PrimeFromChains can then compare such a chain with one that carries the style
// itself.
long PrimingStyle(const AminoAcidChain* chain)
{
    const int style = chain->GetDisplayStyle();
    return style == kResidueStyledChain ? chain->GetAminoAcidDisplayStyle() : style;
}

} // namespace

// CmdDisplayStyleAminoAcidChain

CmdDisplayStyleAminoAcidChain::CmdDisplayStyleAminoAcidChain()
{
    // Goes through this class's SetScheme so that SchemeDefined is set too. Storing the name alone
    // would leave IsSchemeDefined false.
    CmdDisplayStyleAminoAcidChain::SetScheme("Secondary Type");
}

// A style word is looked up first, so "tube" yields style 5 whatever follows it. An unknown word,
// or "ColorScheme" with no name after it, leaves the command as constructed, with "Secondary Type"
// defined.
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

// The hint is what marks the scheme as defined here, and UndefineScheme clears the hint while the
// stored name remains.
void CmdDisplayStyleAminoAcidChain::SetScheme(const std::string& scheme)
{
    StoreScheme(scheme);
    SetHint(SchemeDefined);
}

// Execute writes "Custom" on objects it paints with a plain colour. When that name is read back it
// must not count as a scheme, or Execute would apply the name in place of the colour.
bool CmdDisplayStyleAminoAcidChain::IsSchemeDefined() const
{
    return CheckHint(SchemeDefined) && !EqualsNoCase(GetScheme(), "Custom");
}

// Both limits are allowed: 4.0 is taken, while 4.1 is ignored and leaves the earlier size and its
// hint untouched. NaN fails both comparisons and is ignored as well.
void CmdDisplayStyleAminoAcidChain::SetDisplaySize(double size)
{
    if (!ValidateDisplaySize(size))
        return;
    m_displaySize = size;
    SetHint(DisplaySizeDefined);
}

// Fills both collections whatever the answer is, so a caller that depends on the rule has to look
// at the returned value as well.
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
        // Without a selection, chains win: as soon as one exists, the residues are left out,
        // because otherwise an ordinary protein would count as a mixture and be refused.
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
    // One chain is enough and so are three residues, but two residues, nothing at all, or a chain
    // together with loose residues give false.
    return (!chains.IsEmpty() && aminoAcids.IsEmpty()) ||
           (chains.IsEmpty() && aminoAcids.GetNumItems() >= kFewestResidues);
}

// Leaves objects untouched when the answer is false. When it is true, just one of the two lists
// has entries, so without a mode hint adding both still yields a single kind.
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

std::vector<DisplayStyleSurvey::Kind> CmdDisplayStyleAminoAcidChain::SurveyKinds()
{
    // GatherApplicable reads the top-selected lists when there is a selection and the full lists
    // otherwise, so both kinds ask for both. PrimeFromChains also needs the full residue list,
    // even while chains are selected.
    return {{AminoAcidChain::classType, DisplayStyleSurvey::kAll | DisplayStyleSurvey::kTopSelected},
            {AminoAcid::classType,
             DisplayStyleSurvey::kAll | DisplayStyleSurvey::kTopSelected | DisplayStyleSurvey::kParents}};
}

bool CmdDisplayStyleAminoAcidChain::GatherApplicable(const DisplayStyleSurvey& survey,
                                                     Halcyne::BaseCollection& aminoAcids,
                                                     Halcyne::BaseCollection& chains) const
{
    // As GetApplicableObjects: the objects of either kind in tree order, chains apart.
    const bool selection = survey.IsAnySelected();
    // The survey holds chains and residues in separate lists, so the choice between selection and
    // whole tree is made once for each kind, and both must go the same way.
    const OrdCollection& chainObjects = selection ? survey.GetTopSelected(AminoAcidChain::classType)
                                                  : survey.GetAll(AminoAcidChain::classType);
    const OrdCollection& residueObjects = selection ? survey.GetTopSelected(AminoAcid::classType)
                                                    : survey.GetAll(AminoAcid::classType);
    for (int i = 0; i < chainObjects.GetSize(); ++i)
        chains.Add(chainObjects.GetAt(i));
    // Residues are skipped when nothing is selected and a chain exists, which matches the
    // preference for chains in GetApplicableObjects. The type test below keeps an object that is a
    // chain out of the residue list, so it cannot count twice.
    if (selection || chainObjects.IsEmpty()) {
        for (int i = 0; i < residueObjects.GetSize(); ++i)
            if (!residueObjects.GetAt(i)->IsA(AminoAcidChain::classType))
                aminoAcids.Add(residueObjects.GetAt(i));
    }
    return (!chains.IsEmpty() && aminoAcids.IsEmpty()) ||
           (chains.IsEmpty() && aminoAcids.GetNumItems() >= kFewestResidues);
}

// With no root there is nothing to restrict, so each style counts as suitable. Otherwise the
// survey supplies the residues and the decision is the same as in IsDisplayStyleSuitable.
bool CmdDisplayStyleAminoAcidChain::IsDisplayStyleSuitableFor(const DisplayStyleSurvey& survey, long style) const
{
    if (survey.GetRoot() == nullptr)
        return true;
    OrdCollection aminoAcids, chains;
    const bool applicable = GatherApplicable(survey, aminoAcids, chains);
    return IsDisplayStyleSuitableAmong(aminoAcids, applicable, style);
}

bool CmdDisplayStyleAminoAcidChain::IsDisplayStyleSuitable(const ChemDoc* doc, long style) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return true;
    OrdCollection aminoAcids, chains;
    const bool applicable = GetApplicableObjects(*root, aminoAcids, chains);
    return IsDisplayStyleSuitableAmong(aminoAcids, applicable, style);
}

bool CmdDisplayStyleAminoAcidChain::IsDisplayStyleSuitableAmong(const OrdCollection& aminoAcids, bool applicable,
                                                                long style) const
{
    // Only style 6 applied to residues is restricted. Whole chains pass, and so does a set that is
    // not applicable, which IsSuitable judges instead.
    if (!applicable || style != kSchematicStyle || aminoAcids.IsEmpty())
        return true;
    // Remembers the chains already met, so a chain with a hundred gathered residues is checked
    // once rather than a hundred times.
    std::unordered_set<const AminoAcidChain*> seen;
    for (int i = 0; i < aminoAcids.GetSize(); ++i) {
        const AminoAcidChain* chain = ChainOf(aminoAcids.GetAt(i));
        if (chain != nullptr && seen.insert(chain).second && !chain->CheckAllAminoAcidsSelected())
            return false;
    }
    // Residues without a chain are passed over above. If none of them has one, the set is empty
    // and the schematic style is refused, since there is no chain to cover.
    return !seen.empty();
}

// Asks for a visible chain and a visible residue before it applies the selection rule, so three
// loose residues in a tree without a visible chain are not enough. IsSuitableFor has to keep the
// same conditions.
bool CmdDisplayStyleAminoAcidChain::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr || !root->IsAnyVisible(Halcyne::FilterType(AminoAcidChain::classType)) ||
        !root->IsAnyVisible(Halcyne::FilterType(AminoAcid::classType)))
        return false;
    OrdCollection aminoAcids, chains;
    return GetApplicableObjects(*root, aminoAcids, chains);
}

bool CmdDisplayStyleAminoAcidChain::IsSuitableFor(const DisplayStyleSurvey& survey) const
{
    if (survey.GetRoot() == nullptr || !survey.IsAnyVisible(AminoAcidChain::classType) ||
        !survey.IsAnyVisible(AminoAcid::classType))
        return false;
    OrdCollection aminoAcids, chains;
    return GatherApplicable(survey, aminoAcids, chains);
}

void CmdDisplayStyleAminoAcidChain::SetLabelHints(const Object* o)
{
    // One walk for the labels whose hints are still clear: a hint once set stays.
    unsigned wanted = 0;
    // Collects the bits still missing. With HasCA and HasN already set, the mask is 2 + 4 + 8 =
    // 14, and the walk looks for the other three labels.
    for (const LabelHint& h : kLabelHints)
        if (!CheckHint(h.hint))
            wanted |= h.hint;
    if (wanted == 0)
        return;
    // Stops the walk as soon as the mask is empty. Across several calls the hints add up, so a set
    // bit means that at least one of the objects has such a label below it, not that each of them
    // does.
    Halcyne::WalkBelow(*o, [&](const Object* below) {
        // A bond without a label of its own answers its atoms' labels joined by " - ", which
        // no hint label matches: only its own label is worth a look.
        const std::string label =
            below->GetClassType() == Halcyne::Bond::classType ? below->Object::GetLabel() : below->GetLabel();
        for (const LabelHint& h : kLabelHints) {
            if ((wanted & h.hint) != 0 && label == h.label) {
                SetHint(h.hint);
                wanted &= ~h.hint;
            }
        }
        return wanted == 0 ? Halcyne::WalkStep::Stop : Halcyne::WalkStep::Descend;
    });
}

void CmdDisplayStyleAminoAcidChain::SetInitialValues(const TreeRoot* root)
{
    if (root != nullptr)
        SetInitialValuesFrom(DisplayStyleSurvey(root, SurveyKinds()));
}

// Residues take precedence, so a selection that mixes both kinds is primed from its residues. If
// both lists are empty, the chain path runs and sets only its mode.
void CmdDisplayStyleAminoAcidChain::SetInitialValuesFrom(const DisplayStyleSurvey& survey)
{
    if (survey.GetRoot() == nullptr)
        return;
    OrdCollection aminoAcids, chains;
    GatherApplicable(survey, aminoAcids, chains);
    if (!aminoAcids.IsEmpty())
        PrimeFromResidues(aminoAcids);
    else
        PrimeFromChains(chains, survey);
    MakeSchemeList(survey, AminoAcidChain::classType, AminoAcid::classType);
}

// Expects a collection that is not empty, because the first residue is read at once. It must also
// be an OrdCollection, as the cast does not check this.
void CmdDisplayStyleAminoAcidChain::PrimeFromResidues(const Halcyne::BaseCollection& collection)
{
    SetHint(ResidueMode);
    const auto& aminoAcids = static_cast<const OrdCollection&>(collection);
    const Object* first = aminoAcids.GetAt(0);
    const Color color = first->GetColor();
    const std::string scheme = first->GetColorScheme();
    const double size = ChainSizeOf(first);
    const long style = first->GetDisplayStyle();
    // Each property is compared with the first residue's and is taken over only if no residue
    // differs. Display sizes of 1.0, 1.0 and 2.0 therefore set no size, while a shared colour is
    // still set.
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

void CmdDisplayStyleAminoAcidChain::PrimeFromChains(const Halcyne::BaseCollection& collection,
                                                    const DisplayStyleSurvey& survey)
{
    // Set before the check for an empty collection, so the command counts as being in chain mode
    // even when there is no chain to read from.
    SetHint(ChainMode);
    const auto& chains = static_cast<const OrdCollection&>(collection);
    if (chains.IsEmpty())
        return;
    // Entry i belongs to chain i. Reading entry 0 further down is possible only because an empty
    // collection has already returned.
    const std::vector<std::string> residueSchemes = ResidueSchemes(chains, survey.GetAll(AminoAcid::classType));
    const auto* first = static_cast<const AminoAcidChain*>(chains.GetAt(0));
    const Color color = first->GetColor();
    const std::string scheme = first->GetColorScheme();
    const double size = first->GetDisplaySize();
    const long style = PrimingStyle(first);
    bool residuesFollow = EqualsNoCase(scheme, residueSchemes[0]);
    bool sameColor = true, sameScheme = true, sameSize = true, sameStyle = true;
    for (int i = 0; i < chains.GetSize(); ++i) {
        const auto* chain = static_cast<const AminoAcidChain*>(chains.GetAt(i));
        SetLabelHints(chain);
        sameStyle = sameStyle && PrimingStyle(chain) == style;
        sameColor = sameColor && chain->GetColor() == color;
        sameScheme = sameScheme && EqualsNoCase(chain->GetColorScheme(), scheme);
        sameSize = sameSize && double(chain->GetDisplaySize()) == size;
        // Checks that each chain's own scheme is also the one its residues share. A chain whose
        // residues differ among themselves has an empty entry and fails unless its own scheme is
        // empty too.
        residuesFollow = residuesFollow && EqualsNoCase(chain->GetColorScheme(), residueSchemes[static_cast<std::size_t>(i)]);
    }
    if (sameColor)
        SetColor(color);
    // A scheme shared by the chains but not followed by their residues is stored and then
    // undefined. The name stays available, yet Execute does not apply it and so does not overwrite
    // colours set on single residues.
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

// Collects the targets from the present selection, not from the time of priming. A missing
// document or root counts as success with nothing to do.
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
        // For residues a defined colour wins, and "Custom" records that the colour no longer comes
        // from a scheme. Since SetScheme keeps the colour defined, both can be set at once, so the
        // order of these tests decides the result.
        if (IsColorDefined()) {
            residue->SetColor(GetColor());
            residue->SetColorScheme("Custom");
        } else if (IsSchemeDefined()) {
            residue->SetColorScheme(GetScheme());
        }
        // The size is written to the chain above the residue, so it also affects residues of that
        // chain that were not gathered. A residue without a chain is skipped.
        if (IsDisplaySizeDefined()) {
            if (AminoAcidChain* chain = ChainOf(residue))
                chain->SetDisplaySize(static_cast<float>(m_displaySize));
        }
    }
    for (int i = 0; i < chains.GetSize(); ++i) {
        auto* chain = static_cast<AminoAcidChain*>(chains.GetAt(i));
        if (IsStyleDefined())
            chain->SetDisplayStyle(static_cast<int>(GetStyle()));
        // The reverse of the order used for residues: a chain takes its colour only if no scheme
        // is defined or the scheme is "Custom".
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
    // SetScheme also undefines the colour set at the top, which is needed because Execute tests
    // the colour first and would otherwise not reach the scheme. Only the exact spelling "Base" is
    // turned into "Base Type"; other names pass unchanged.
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

std::vector<DisplayStyleSurvey::Kind> CmdDisplayStyleNucleicAcidChain::SurveyKinds()
{
    return {{NucleicAcidChain::classType, DisplayStyleSurvey::kNoExtra},
            {Halcyne::NucleicAcid::classType, DisplayStyleSurvey::kParents}};
}

bool CmdDisplayStyleNucleicAcidChain::IsSuitableFor(const DisplayStyleSurvey& survey) const
{
    return HasApplicable(survey, NucleicAcidChain::classType);
}

void CmdDisplayStyleNucleicAcidChain::SetInitialValues(const TreeRoot* root)
{
    if (root != nullptr)
        SetInitialValuesFrom(DisplayStyleSurvey(root, SurveyKinds()));
}

void CmdDisplayStyleNucleicAcidChain::SetInitialValuesFrom(const DisplayStyleSurvey& survey)
{
    if (survey.GetRoot() == nullptr)
        return;
    // Comes before the early return below, so the scheme list is built even when no chain applies.
    MakeSchemeList(survey, NucleicAcidChain::classType, Halcyne::NucleicAcid::classType);
    const OrdCollection& chains = survey.GetApplicable(NucleicAcidChain::classType);
    if (chains.IsEmpty()) {
        // Stores 0 as the value and then undefines it. Left defined, the 0 would make Execute
        // switch chains off.
        CmdDisplayStyle::SetStyle(0);
        UndefineStyle();
        SetColor(Color(255, 255, 255, 0));
        StoreScheme("Residue");
        return;
    }
    const Object* first = chains.GetAt(0);
    const long style = first->GetDisplayStyle();
    const std::string scheme = first->GetColorScheme();
    // An empty scheme on the first chain counts as no agreement, even if the other chains are
    // empty too. Names are compared with exact case here, unlike in the protein command.
    bool sameStyle = true, sameScheme = !scheme.empty();
    for (int i = 1; i < chains.GetSize(); ++i) {
        sameStyle = sameStyle && chains.GetAt(i)->GetDisplayStyle() == style;
        sameScheme = sameScheme && chains.GetAt(i)->GetColorScheme() == scheme;
    }
    // The first chain's style stays stored as a value even when the chains differ, but it is then
    // undefined so that Execute leaves each chain its own style.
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
        // The colour is tested before the scheme, so it wins if both are defined. This is the
        // opposite of how the protein command treats chains.
        if (IsColorDefined()) {
            chain->SetColor(GetColor());
            // Goes through the direct children only and skips empty places and children of other
            // types. Nucleic acids deeper down are not reached by this loop.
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
