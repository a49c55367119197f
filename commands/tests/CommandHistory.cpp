// The tests' command processor and document dump.
#include "commands/tests/CommandHistory.h"

#include "datamodel/object/Geometric.h"
#include "datamodel/object/Geometric2d.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/crystal/Cell.h"
#include "datamodel/structure/molecule/Atom.h"

#include <cstdio>
#include <sstream>

namespace commandtest {

using Halcyne::ChemDoc;
using Halcyne::Command;

// Keeps a reference to the document, which therefore has to outlive the history. The base
// checkpoint is the state Undo falls back to when no remaining entry holds a checkpoint of its
// own, so changes made before construction can't be undone.
CommandHistory::CommandHistory(ChemDoc& doc) : m_doc(doc), m_base(doc.CreateCheckpoint()) {}

const Command* CommandHistory::Newest() const
{
    // The pointer is borrowed from the entry, which keeps ownership.
    return m_entries.empty() ? nullptr : m_entries.back().command.get();
}

bool CommandHistory::Run(Command& command, bool merge)
{
    // Do runs before any bookkeeping, so a command that fails leaves both lists and the counter as
    // they were.
    if (!command.Do(&m_doc))
        return false;
    if (merge && !m_entries.empty() && m_entries.back().command->Merge(&command)) {
        // An entry's checkpoint holds the state after its command. Once another command is merged
        // in, the old checkpoint would lack the merged effect, and Undo or Redo would restore too
        // little.
        if (m_entries.back().checkpoint != nullptr)
            m_entries.back().checkpoint = m_doc.CreateCheckpoint();
        return true;
    }
    if (!command.IsUndoable())
        return true;
    m_redo.clear();
    // The entry owns a copy taken after Do, so the caller's command may be a local that goes out
    // of scope.
    Entry entry{command.Copy(), nullptr};
    // The counter starts at 0, so after fourteen commands without a checkpoint the fifteenth gets
    // one. A command that asks for a checkpoint skips the increment, but the counter is reset
    // below either way.
    if (command.WantsCheckpoint() == Command::NeedsCheckpoint || ++m_sinceCheckpoint >= kForcedCheckpointInterval) {
        entry.checkpoint = m_doc.CreateCheckpoint();
        m_sinceCheckpoint = 0;
    }
    m_entries.push_back(std::move(entry));
    return true;
}

void CommandHistory::Replay(std::size_t from)
{
    // Runs in recorded order, since each command was first applied to the result of those before
    // it.
    for (std::size_t i = from; i < m_entries.size(); ++i)
        m_entries[i].command->Do(&m_doc);
}

bool CommandHistory::Undo()
{
    if (m_entries.empty())
        return false;
    // The entry leaves the list before the search, because its own checkpoint already contains the
    // effect being undone.
    m_redo.push_back(std::move(m_entries.back()));
    m_entries.pop_back();
    std::size_t newest = m_entries.size();
    // Afterwards newest is the index of the first entry to replay. With five entries and a
    // checkpoint only in entry 2, undo removes entry 4, the search stops at 3, entry 2's
    // checkpoint is restored and entry 3 is replayed. With no checkpoint found it is 0, and all
    // remaining entries run from the base.
    while (newest > 0 && m_entries[newest - 1].checkpoint == nullptr)
        --newest;
    m_doc.RestoreCheckpoint(newest > 0 ? m_entries[newest - 1].checkpoint.get() : m_base.get());
    Replay(newest);
    return true;
}

bool CommandHistory::Redo()
{
    if (m_redo.empty())
        return false;
    Entry entry = std::move(m_redo.back());
    m_redo.pop_back();
    // A checkpoint already holds the state after the command, so restoring it replaces running the
    // command again.
    if (entry.checkpoint != nullptr)
        m_doc.RestoreCheckpoint(entry.checkpoint.get());
    else
        entry.command->Do(&m_doc);
    m_entries.push_back(std::move(entry));
    return true;
}

namespace {

std::string Number(double v)
{
    char text[64];
    // Four decimals set the precision of the comparison: 1.00001 and 1.00002 both print as 1.0000
    // and count as equal.
    std::snprintf(text, sizeof text, "%.4f", v == 0 ? 0.0 : v); // no "-0.0000"
    return text;
}

void DumpObject(std::ostringstream& out, const Halcyne::Object& o, int depth)
{
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << o.GetClassName() << " '" << o.GetLabel()
        << "' id=" << o.GetID() << " sel=" << o.IsSelected() << " vis=" << o.IsVisible()
        << " clip=" << o.IsClipped() << " act=" << o.GetDeactivationCount() << " style=" << o.GetDisplayStyle();
    const Halcyne::Color c = o.GetColor();
    out << " rgba=" << int(c.GetR()) << "," << int(c.GetG()) << "," << int(c.GetB()) << ","
        << int(c.GetA()) << " scheme='" << o.GetColorScheme() << "'";
    // The class tests are independent rather than exclusive, so one object can add several groups
    // of fields. Each one guards the static_cast that follows it.
    if (o.IsA(Halcyne::Geometric::classType)) {
        const Halcyne::Point3d p = static_cast<const Halcyne::Geometric&>(o).GetXYZ();
        out << " xyz=" << Number(p.GetX()) << "," << Number(p.GetY()) << "," << Number(p.GetZ());
    }
    if (o.IsA(Halcyne::Geometric2d::classType)) {
        const Halcyne::Point2d p = static_cast<const Halcyne::Geometric2d&>(o).GetXY();
        out << " xy=" << Number(p.GetX()) << "," << Number(p.GetY());
    }
    // What the display styles change beyond the listed properties.
    if (o.IsA(Halcyne::Atom::classType)) {
        const auto& atom = static_cast<const Halcyne::Atom&>(o);
        out << " sizes=" << Number(atom.GetBallSize()) << "," << Number(atom.GetStickRadius()) << ","
            << Number(atom.GetCPKScale());
    }
    if (o.IsA(Halcyne::Cell::classType)) {
        const auto& cell = static_cast<const Halcyne::Cell&>(o);
        out << " aux=" << cell.GetAuxDisplay() << " stick=" << Number(cell.GetStickRadius());
    }
    if (o.IsA(Halcyne::AminoAcidChain::classType))
        out << " chainsize=" << Number(static_cast<const Halcyne::AminoAcidChain&>(o).GetDisplaySize());
    Halcyne::ObjectPropertyArray properties;
    o.GetProperties(properties);
    // Properties are written in the order they are returned, so a changed order shows up as a
    // difference. Square brackets mark these, braces the user properties.
    for (const Halcyne::ObjectProperty& p : properties)
        out << " [" << p.GetName() << "=" << p.GetStringValue() << "]";
    Halcyne::ObjectPropertyArray user;
    o.GetUserProperties(user);
    for (const Halcyne::ObjectProperty& p : user)
        out << " {" << p.GetName() << "=" << p.GetStringValue() << "}";
    out << "\n";
}

void DumpTree(std::ostringstream& out, const Halcyne::Object& o, int depth)
{
    // Explicit stack: documents of the tests are small, but the walk stays flat anyway.
    std::vector<std::pair<const Halcyne::Object*, int>> stack{{&o, depth}};
    while (!stack.empty()) {
        // Copies the pair before the pop; a reference into the vector would dangle after it.
        const auto [node, level] = stack.back();
        stack.pop_back();
        DumpObject(out, *node, level);
        // Children are pushed last to first so that child 0 is popped first. For a root with
        // children A and B, where A has child A1, the lines come out as root, A, A1, B.
        for (int i = node->GetNumChildren() - 1; i >= 0; --i) {
            if (const Halcyne::Object* child = node->GetChild(i))
                stack.emplace_back(child, level + 1);
        }
    }
}

} // namespace

std::string DumpDocument(const ChemDoc& doc)
{
    std::ostringstream out;
    const Halcyne::Matrix4x4& m = doc.GetMatrix();
    out << "view";
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out << " " << Number(m.Get(i, j));
    out << " size=" << Number(doc.GetViewSize()) << " stereo=" << doc.GetStereo() << "\n";
    // Without a root the dump is just the view line.
    if (const Halcyne::TreeRoot* root = doc.GetTreeRoot())
        DumpTree(out, *root, 0);
    return out.str();
}

} // namespace commandtest
