// ImportPDB: the end-of-input steps. Bonds (templates, else distance), the HELIX, SHEET and
// TURN ranges, the cell as the molecules' parent, chain kinds from their residues, the optional
// records, post-processing and clean-up. Objects are collected before the tree changes, and
// residues are found through a label index built once rather than a subtree search per record.
#include "formats/ImportPDB.h"

#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/ChainSequences.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/PDBColumns.h"
#include "formats/PDBLabelIndex.h"

#include <cstdio>

namespace Halcyne {

// Both ends of a HELIX, SHEET or TURN record. A label is residue name and number run together, as
// RangeLabel makes it, and a chain is one character, or empty when the record names none.
struct ImportPDB::Range {
    std::string startLabel;
    std::string startChain;
    std::string endLabel;
    std::string endChain;
};

namespace {

// Every T below the target in tree order; residues, atoms and bonds, which hold no chains,
// molecules or groups of the reader's, are not entered.
template <class T>
std::vector<T*> CollectBelow(const Object& target)
{
    std::vector<T*> found;
    WalkBelow(target, [&found](Object* node) {
        // The class test comes before the pruning below, so a residue, atom or bond is itself
        // collected when T asks for it; only what lies beneath it is skipped.
        if (node->IsA(T::classType))
            found.push_back(static_cast<T*>(node));
        const bool leaf = node->IsA(Residue::classType) || node->IsA(Atom::classType) || node->IsA(Bond::classType);
        return leaf ? WalkStep::Prune : WalkStep::Descend;
    });
    return found;
}

// Turns a scanned chain buffer into an ID. A buffer that no conversion filled is still zeroed and
// gives the empty string, which MarkRange takes as no chain named.
std::string ChainText(const char* chain)
{
    return chain[0] == '\0' || chain[0] == ' ' ? std::string() : std::string(1, chain[0]);
}

// Builds the key the label index is searched with: ALA and 12 give ALA12. Going through an int
// drops the padding of the number column.
std::string RangeLabel(const char* name, int number)
{
    return std::string(name) + std::to_string(number);
}

} // namespace

PDBLabelIndex& ImportPDB::Labels(Object* target)
{
    // The target counts only on the call that builds the index. Later calls get the same index
    // back whatever they pass, until it is reset.
    if (!m_labels)
        m_labels = std::make_unique<PDBLabelIndex>(*target);
    return *m_labels;
}

// Applies the kept lines in file order, so where two ranges overlap the later record is set last.
// The result tells whether a HELIX, SHEET or TURN line was present, not whether its residues were
// found: the results of the Assign calls are not looked at.
bool ImportPDB::ProcessSecondary(Object* target)
{
    bool handled = false;
    for (const std::string& line : m_secondaryLines) {
        if (pdb::StartsWith(line, "HELIX")) {
            AssignHelix(target, line);
            handled = true;
        } else if (pdb::StartsWith(line, "SHEET")) {
            AssignSheet(target, line);
            handled = true;
        } else if (pdb::StartsWith(line, "TURN")) {
            AssignTurn(target, line);
            handled = true;
        }
    }
    return handled;
}

bool ImportPDB::AssignHelix(Object* target, const std::string& line)
{
    return AssignHelixOrTurn(target, line, AminoAcid::Helix, false);
}

bool ImportPDB::AssignTurn(Object* target, const std::string& line)
{
    return AssignHelixOrTurn(target, line, AminoAcid::Turn, true);
}

// HELIX and TURN records name their ends in the same columns.
bool ImportPDB::AssignHelixOrTurn(Object* target, const std::string& line, Protein::SecondaryStructure value,
                                  bool endFallsBackToStart)
{
    if (line.size() < 19)
        return false;
    // Each buffer is one longer than its %3s or %1s width, to hold the terminator; widening a
    // format means widening its buffer. Zeroing matters too, because the form without chains
    // leaves both chain buffers untouched.
    char startName[4] = {}, endName[4] = {}, startChain[2] = {}, endChain[2] = {};
    int startNumber = 0, endNumber = 0;
    // Column 20 holds the start chain and decides between the two formats. With a chain, ALA A 12
    // to GLY A 20 fills six values and gives ALA12 and GLY20, both in chain A; without one, four
    // values are expected. Suppressed fields (%*) do not add to the count sscanf returns.
    if (pdb::Column(line, 20) == ' ') {
        if (std::sscanf(line.c_str(), "%*s%*d%*s %3s%d%3s%d", startName, &startNumber, endName, &endNumber) != 4)
            return false;
    } else if (std::sscanf(line.c_str(), "%*s%*d%*s %3s%1s%d%3s%1s%d", startName, startChain, &startNumber, endName,
                           endChain, &endNumber) != 6) {
        return false;
    }
    const Range range{RangeLabel(startName, startNumber), ChainText(startChain), RangeLabel(endName, endNumber),
                      ChainText(endChain)};
    return MarkRange(target, range, value, endFallsBackToStart);
}

bool ImportPDB::AssignSheet(Object* target, const std::string& line)
{
    if (line.size() < 49)
        return false;
    char startName[4] = {}, endName[4] = {}, startChain[2] = {}, endChain[2] = {}, sheet[4] = {};
    int startNumber = 0, endNumber = 0, strands = 0;
    // Column 22 is the start chain. The widths split fields that touch: AB110 reads as sheet AB1
    // with 10 strands, and A1234 as chain A, residue 1234. Sheet and strand count go no further,
    // but they are part of the eight conversions required.
    if (pdb::Column(line, 22) != ' ') {
        if (std::sscanf(line.c_str(), "%*s%*d%3s%2d %3s%1s%d%3s%1s%d", sheet, &strands, startName, startChain,
                        &startNumber, endName, endChain, &endNumber) != 8)
            return false;
    } else if (pdb::Column(line, 50) == ' ') {
        // The form without chains is accepted only if column 50 is blank as well; otherwise the
        // line marks nothing.
        if (std::sscanf(line.c_str(), "%*s%*d%*3s%*2d %3s%4d%3s%4d", startName, &startNumber, endName, &endNumber) != 4)
            return false;
    } else {
        return false;
    }
    const Range range{RangeLabel(startName, startNumber), ChainText(startChain), RangeLabel(endName, endNumber),
                      ChainText(endChain)};
    return MarkRange(target, range, AminoAcid::Sheet, false);
}

bool ImportPDB::MarkRange(Object* target, const Range& range, Protein::SecondaryStructure value,
                          bool endFallsBackToStart)
{
    const PDBLabelIndex& labels = Labels(target);
    // A named chain that is not found ends up like a blank one: its residue is looked up under the
    // whole target. For TURN, a missing end chain first takes over the start chain.
    const Object* startChain = range.startChain.empty() ? nullptr : labels.FindAminoAcidChain(range.startChain);
    const Object* endChain = range.endChain.empty() ? nullptr : labels.FindAminoAcidChain(range.endChain);
    if (endChain == nullptr && endFallsBackToStart)
        endChain = startChain;
    AminoAcid* start = labels.FindAminoAcid(startChain != nullptr ? startChain : target, range.startLabel);
    AminoAcid* end = labels.FindAminoAcid(endChain != nullptr ? endChain : target, range.endLabel);
    if (start == nullptr || end == nullptr)
        return false;
    // Marking runs over the children of the start residue's parent by index. The end's index is
    // counted in its own parent, so it is clamped to this container: start 3, end 9 and 8 children
    // mark 3 to 7. An end before the start marks nothing.
    Object* container = start->GetParent();
    const int last = std::min(end->GetIndex(), container->GetNumChildren() - 1);
    for (int i = start->GetIndex(); i >= 0 && i <= last; ++i) {
        Object* child = container->GetChild(i);
        if (child != nullptr && child->IsA(AminoAcid::classType))
            static_cast<AminoAcid*>(child)->SetEnvironment(value);
    }
    // The residues are marked whatever the option says; only the chain's flag depends on it.
    if (container->IsA(AminoAcidChain::classType) && GetReadSecondaryStructure())
        static_cast<AminoAcidChain*>(container)->SetHasSecondaryStructure(true);
    return true;
}

void ImportPDB::ReparentTheChildren(Chain* from, Chain* to)
{
    // Children taken from the back and put in front keep their order.
    while (from->GetNumChildren() > 0) {
        // A null last child has to stop the loop, since the count would never fall and the same
        // slot would be read for ever.
        Object* child = from->GetChild(from->GetNumChildren() - 1);
        if (child == nullptr)
            break;
        child->SetParentAt(to, 0);
    }
}

// The order of the steps matters: chains get their final class first, then sequences are checked
// against those classes, ribbon sizes are set once residues have moved, and empty groups go last.
void ImportPDB::ProcessChains(Object* target)
{
    // One walk for the chains and the molecules: replacing a chain puts its successor in its
    // place and adds or removes no molecule, so both lists keep their tree order.
    std::vector<Chain*> chains;
    std::vector<Molecule*> molecules;
    WalkBelow(*target, [&](Object* node) {
        if (node->IsA(Chain::classType))
            chains.push_back(static_cast<Chain*>(node));
        if (node->IsA(Molecule::classType))
            molecules.push_back(static_cast<Molecule*>(node));
        const bool leaf = node->IsA(Residue::classType) || node->IsA(Atom::classType) || node->IsA(Bond::classType);
        return leaf ? WalkStep::Prune : WalkStep::Descend;
    });
    // Whether the chain has two children of the class; the count stops there.
    const auto twoOf = [](const Chain* chain, unsigned type) {
        // Two residues are needed to change a chain's class, so a single amino acid in a plain
        // chain, or a single nucleotide in an amino acid chain, leaves it as it is.
        int found = 0;
        for (int i = 0; i < chain->GetNumChildren() && found < 2; ++i) {
            const Object* child = chain->GetChild(i);
            if (child != nullptr && child->IsA(type))
                ++found;
        }
        return found >= 2;
    };
    std::vector<AminoAcidChain*> aminoAcidChains;
    for (Chain* chain : chains) {
        Chain* replacement = nullptr;
        // An amino acid chain with two nucleic acids is replaced even if it also holds amino
        // acids; any other chain with two amino acids becomes an amino acid chain.
        if (!chain->IsA(AminoAcidChain::classType) && twoOf(chain, AminoAcid::classType))
            replacement = new AminoAcidChain(nullptr);
        else if (chain->IsA(AminoAcidChain::classType) && twoOf(chain, NucleicAcid::classType))
            replacement = new NucleicAcidChain(nullptr);
        if (replacement == nullptr) {
            if (chain->IsA(AminoAcidChain::classType))
                aminoAcidChains.push_back(static_cast<AminoAcidChain*>(chain));
            continue;
        }
        // The replacement takes the old chain's index while that chain is still in the tree, and
        // the children move across before RemoveNode, or they would go with it.
        replacement->SetParentAt(chain->GetParent(), chain->GetIndex());
        replacement->SetLabel(chain->GetLabel());
        ReparentTheChildren(chain, replacement);
        RemoveNode(chain);
        if (replacement->IsA(AminoAcidChain::classType))
            aminoAcidChains.push_back(static_cast<AminoAcidChain*>(replacement));
    }
    for (Molecule* molecule : molecules) {
        // Finds a direct child only, and the first one, so each check below drops at most one
        // sequence per molecule.
        const auto firstChild = [molecule](unsigned type) -> Object* {
            for (int i = 0; i < molecule->GetNumChildren(); ++i) {
                Object* child = molecule->GetChild(i);
                if (child != nullptr && child->IsA(type))
                    return child;
            }
            return nullptr;
        };
        if (!molecule->HasChild(AminoAcidChain::classType))
            RemoveNode(firstChild(ProteinSequence::classType));
        if (!molecule->HasChild(NucleicAcidChain::classType))
            RemoveNode(firstChild(DNASequence::classType));
    }
    for (AminoAcidChain* chain : aminoAcidChains)
        chain->SetDefaultRibbonSizes();
    // CollectBelow has finished its walk before the first removal, so taking groups out cannot
    // disturb the traversal.
    for (NamedCollection* collection : CollectBelow<NamedCollection>(*target)) {
        if (collection->IsEmpty())
            RemoveNode(collection);
    }
}

// Drops what one import gathered so that the next starts empty. Remarks, options and the
// secondary-structure flag stay.
void ImportPDB::Cleanup()
{
    m_serialMap.Clear();
    m_secondaryLines.clear();
    m_sites.clear();
    m_ssbonds.clear();
    m_cispeps.clear();
    m_sltbrgs.clear();
    m_hydbnds.clear();
    m_seqres.clear();
    // Without this, Labels would hand the next import an index built over the previous target.
    m_labels.reset();
}

} // namespace Halcyne
