// ImportPDB: the optional records. SEQRES, SITE, SSBOND, CISPEP, SLTBRG and HYDBND lines are
// cut into pending entries while the text is read; at the end SEQRES completes the chains of
// the first model with the residues that have no coordinates, and the other kinds become named
// groups of residues or atoms.
#include "formats/ImportPDB.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/PDBColumns.h"
#include "formats/PDBLabelIndex.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Halcyne {

namespace {

// count tokens read from the column on; false when fewer are there.
bool ReadSlotTokens(const std::string& line, std::size_t column, int count, std::string_view* tokens)
{
    if (column < 1 || column > line.size())
        return false;
    std::string_view rest = std::string_view(line).substr(column - 1);
    for (int k = 0; k < count; ++k) {
        tokens[k] = pdb::NextToken(rest);
        if (tokens[k].empty())
            return false;
    }
    return true;
}

// A residue slot: name and number, with a chain token between them when the chain column is
// not blank.
bool ReadResidueSlot(const std::string& line, std::size_t column, std::size_t chainColumn,
                     ImportPDB::ResidueEntry& entry)
{
    const char chain = pdb::Column(line, chainColumn);
    std::string_view tokens[3];
    const int count = chain == ' ' ? 2 : 3;
    if (!ReadSlotTokens(line, column, count, tokens))
        return false;
    entry.residue = std::string(tokens[0]) + std::string(tokens[count - 1]);
    entry.chain = chain == ' ' ? std::string() : std::string(1, chain);
    return true;
}

// An atom slot: atom name, residue name, (chain token,) residue number.
bool ReadAtomSlot(const std::string& line, std::size_t column, std::size_t chainColumn, ImportPDB::AtomEntry& entry)
{
    const char chain = pdb::Column(line, chainColumn);
    std::string_view tokens[4];
    const int count = chain == ' ' ? 3 : 4;
    if (!ReadSlotTokens(line, column, count, tokens))
        return false;
    entry.atom = std::string(tokens[0]);
    entry.residue = std::string(tokens[1]) + std::string(tokens[count - 1]);
    entry.chain = chain == ' ' ? std::string() : std::string(1, chain);
    return true;
}

Molecule* FirstMolecule(const Object& target)
{
    return static_cast<Molecule*>(WalkBelow(target, [](Object* node) {
        if (node->IsA(Molecule::classType))
            return WalkStep::Stop;
        return node->IsA(Atom::classType) ? WalkStep::Prune : WalkStep::Descend;
    }));
}

// The residue name SEQRES entries are compared with.
std::string SequenceName(const Residue& residue)
{
    std::string name = residue.GetPDBName();
    if (name == "UNK")
        name = residue.GetLabel().substr(0, 3);
    return name;
}

// The children of a node, taken out from the back so that no removal renumbers the siblings
// after it (front-first removal makes moving a large chain quadratic). The caller owns them.
std::vector<std::unique_ptr<TreeNode>> TakeChildren(TreeNode& parent)
{
    std::vector<std::unique_ptr<TreeNode>> taken;
    taken.reserve(static_cast<std::size_t>(parent.GetNumChildren()));
    for (int k = parent.GetNumChildren() - 1; k >= 0; --k) {
        TreeNode* child = parent.GetChild(k);
        if (child == nullptr)
            continue;
        child->SetParent(nullptr);
        if (child->GetParent() == nullptr)
            taken.emplace_back(child);
    }
    std::reverse(taken.begin(), taken.end());
    return taken;
}

// Hangs a taken node at the end of the parent; one the parent refuses goes back where it came
// from, and one that nothing takes is dropped rather than leaked.
void Append(std::unique_ptr<TreeNode> node, TreeNode& parent, TreeNode& fallback)
{
    TreeNode* raw = node.release();
    raw->SetParent(&parent);
    if (raw->GetParent() == nullptr)
        raw->SetParent(&fallback);
    if (raw->GetParent() == nullptr)
        delete raw;
}

} // namespace

void ImportPDB::ParseSeqresRecord(const std::string& line)
{
    const char chain = pdb::Column(line, 12);
    const std::string chainID = chain == ' ' ? std::string() : std::string(1, chain);
    for (std::size_t column = 20; column <= 68; column += 4) {
        const std::string_view token = pdb::TokenAt(line, column);
        if (token.empty())
            break;
        m_seqres.push_back({std::string(), std::string(token), chainID});
    }
}

void ImportPDB::ParseSiteRecord(const std::string& line)
{
    const std::string site(pdb::TokenAt(line, 11));
    for (std::size_t column = 18; column <= 62; column += 11) {
        ResidueEntry entry;
        if (!ReadResidueSlot(line, column, column + 5, entry))
            break;
        entry.group = site;
        m_sites.push_back(std::move(entry));
    }
}

void ImportPDB::ParseSSBondRecord(const std::string& line)
{
    for (const std::size_t column : {11, 25}) {
        ResidueEntry entry;
        if (!ReadResidueSlot(line, column, column + 5, entry))
            break;
        m_ssbonds.push_back(std::move(entry));
    }
}

void ImportPDB::ParseCISPEPRecord(const std::string& line)
{
    for (const std::size_t column : {11, 25}) {
        ResidueEntry entry;
        if (!ReadResidueSlot(line, column, column + 5, entry))
            break;
        m_cispeps.push_back(std::move(entry));
    }
}

void ImportPDB::ParseSLTBRGRecord(const std::string& line)
{
    for (const std::size_t column : {13, 43}) {
        AtomEntry entry;
        if (!ReadAtomSlot(line, column, column + 9, entry))
            break;
        m_sltbrgs.push_back(std::move(entry));
    }
}

void ImportPDB::ParseHYDBNDRecord(const std::string& line)
{
    const int slots = pdb::Column(line, 30) != ' ' && pdb::Column(line, 31) != ' ' ? 3 : 2;
    std::size_t column = 13;
    for (int k = 0; k < slots; ++k, column += 16) {
        AtomEntry entry;
        if (!ReadAtomSlot(line, column, column + 9, entry))
            break;
        m_hydbnds.push_back(std::move(entry));
    }
}

void ImportPDB::ProcessSeqRes(Object* target)
{
    Molecule* molecule = FirstMolecule(*target);
    if (molecule == nullptr || m_seqres.empty())
        return;
    // Each chain ID has its own entries and its own forward-only cursor, so a chain without
    // entries (a ligand, the waters) or with a residue the sequence lacks leaves the entries
    // of the other chains alone.
    std::unordered_map<std::string, std::vector<const std::string*>> entriesOf;
    for (const ResidueEntry& entry : m_seqres)
        entriesOf[entry.chain].push_back(&entry.residue);
    std::unordered_map<std::string, std::size_t> cursorOf;

    std::vector<Chain*> chains;
    ForEachBelowOfClass<Chain>(*molecule, [&chains](Chain* chain) { chains.push_back(chain); });

    ChemDoc scratch;
    TreeRoot* root = scratch.GetTreeRoot();
    ResiduePool& pool = *ResiduePool::GetResiduePool();
    static const std::vector<const std::string*> kNone;
    for (Chain* chain : chains) {
        const std::string label = chain->GetLabel();
        const auto found = entriesOf.find(label);
        const std::vector<const std::string*>& entries = found != entriesOf.end() ? found->second : kNone;
        std::size_t& i = cursorOf[label];

        const Object* firstResidue = nullptr;
        for (int k = 0; k < chain->GetNumChildren() && firstResidue == nullptr; ++k) {
            const Object* child = chain->GetChild(k);
            if (child != nullptr && child->IsA(Residue::classType))
                firstResidue = child;
        }
        const std::string firstName = firstResidue != nullptr ? static_cast<const Residue*>(firstResidue)->GetPDBName() : "";
        Chain* rebuilt = pool.CreateChain(root, firstName);
        rebuilt->SetLabel(label);
        int n = 1;
        bool gap = false;
        const auto insert = [&](const std::string& name) {
            CreateResidue(rebuilt, name, name + std::to_string(n), n);
            ++i;
            ++n;
        };

        std::vector<Residue*> residues;
        ForEachBelowOfClass<Residue>(*chain, [&residues](Residue* residue) { residues.push_back(residue); });
        // The chain's own children wait outside it: a residue among them moves as it comes,
        // the rest follow in their order at the end, as moving them one by one would leave them.
        std::vector<std::unique_ptr<TreeNode>> held = TakeChildren(*chain);
        std::unordered_map<const TreeNode*, std::size_t> heldAt;
        heldAt.reserve(held.size());
        for (std::size_t k = 0; k < held.size(); ++k)
            heldAt.emplace(held[k].get(), k);
        for (Residue* residue : residues) {
            if (i >= entries.size())
                break;
            const std::string name = SequenceName(*residue);
            if (*entries[i] != name) {
                gap = true;
                while (i < entries.size() && *entries[i] != name)
                    insert(*entries[i]);
            }
            if (const auto at = heldAt.find(residue); at != heldAt.end() && held[at->second])
                Append(std::move(held[at->second]), *rebuilt, *chain);
            else
                residue->SetParent(rebuilt);
            if (gap) {
                n = residue->GetID();
                gap = false;
            }
            ++n;
            ++i;
        }
        while (i < entries.size())
            insert(*entries[i]);
        for (std::unique_ptr<TreeNode>& node : held) {
            if (node)
                Append(std::move(node), *rebuilt, *chain);
        }
        for (std::unique_ptr<TreeNode>& node : TakeChildren(*chain))
            Append(std::move(node), *rebuilt, *molecule);
        RemoveNode(chain);
    }
    for (std::unique_ptr<TreeNode>& node : TakeChildren(*root))
        Append(std::move(node), *molecule, *molecule);
}

Residue* ImportPDB::FindEntryResidue(Object* target, const std::string& chain, const std::string& residue)
{
    const PDBLabelIndex& labels = Labels(target);
    const Chain* found = labels.FindChain(chain);
    return found != nullptr ? labels.FindResidue(found, residue) : nullptr;
}

NamedCollection* ImportPDB::MakeGroup(Object* target, const std::string& name)
{
    Molecule* molecule = FirstMolecule(*target);
    return molecule != nullptr ? new NamedCollection(molecule, name) : nullptr;
}

void ImportPDB::CollectResidues(Object* target, const std::vector<ResidueEntry>& entries, const char* name)
{
    if (entries.empty())
        return;
    NamedCollection* group = MakeGroup(target, name);
    if (group == nullptr)
        return;
    for (const ResidueEntry& entry : entries) {
        if (Residue* residue = FindEntryResidue(target, entry.chain, entry.residue))
            group->Add(residue);
    }
}

void ImportPDB::CollectAtoms(Object* target, const std::vector<AtomEntry>& entries, const char* name)
{
    if (entries.empty())
        return;
    NamedCollection* group = MakeGroup(target, name);
    if (group == nullptr)
        return;
    for (const AtomEntry& entry : entries) {
        Residue* residue = FindEntryResidue(target, entry.chain, entry.residue);
        if (residue == nullptr)
            continue;
        if (Object* atom = residue->FindDescendent(entry.atom, Atom::classType))
            group->Add(atom);
    }
}

void ImportPDB::ProcessActiveSite(Object* target)
{
    if (m_sites.empty() || FirstMolecule(*target) == nullptr)
        return;
    std::string previous = "???";
    NamedCollection* group = nullptr;
    for (const ResidueEntry& entry : m_sites) {
        if (group == nullptr || entry.group != previous)
            group = MakeGroup(target, "Active Site " + entry.group);
        if (Residue* residue = FindEntryResidue(target, entry.chain, entry.residue))
            group->Add(residue);
        previous = entry.group;
    }
}

void ImportPDB::ProcessSSBonds(Object* target)
{
    CollectResidues(target, m_ssbonds, "Disulfide Residues");
}

void ImportPDB::ProcessCisPeptides(Object* target)
{
    CollectResidues(target, m_cispeps, "Cis-peptide Residues");
}

void ImportPDB::ProcessSaltBridges(Object* target)
{
    CollectAtoms(target, m_sltbrgs, "Salt Bridge Atoms");
}

void ImportPDB::ProcessHydbnds(Object* target)
{
    CollectAtoms(target, m_hydbnds, "Hydrogen Bond Atoms");
}

} // namespace Halcyne
