// The marker command.
#include "commands/MarkerCommands.h"

#include "commands/CommandText.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/PseudoAtoms.h"

#include <vector>

using Halcyne::Atom;
using Halcyne::Atom3d;
using Halcyne::Bondable;
using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Object;
using Halcyne::Point3d;
using Halcyne::TreeRoot;

namespace {

// Replaces selected atoms that have at most one neighbour by marker pseudo-atoms. Do lists the ids
// of the selected atoms first and then swaps them one at a time: it builds the marker beside the
// atom, removes the atom and bonds the marker to the former neighbours. A marker with exactly one
// bond is finally moved to this distance from its neighbour. Changing the graph can remove atoms
// that are still on the list, so each id is looked up afresh.
constexpr double kMarkerBondLength = 1.55;
// A marker closer than this to its neighbour has no direction to be placed along.
constexpr double kMarkerShortest = 1e-6;

// The caller gets a pointer it must not delete. A type outside the enumerators, such as the 0 a
// default-constructed command holds, gives nullptr, and Do skips the atom.
Atom3d* MakeMarker(CmdAddMarker::MarkerType type, Object* parent)
{
    switch (type) {
    case CmdAddMarker::MarkerRGroup: return new Halcyne::RGroup(parent); // owned by the parent
    case CmdAddMarker::MarkerHead: return new Halcyne::Head(parent);
    case CmdAddMarker::MarkerTail: return new Halcyne::Tail(parent);
    }
    return nullptr;
}

} // namespace

std::unique_ptr<CmdAddMarker> CmdAddMarker::Create(const char* text)
{
    // Null counts as empty text and so gives an R-group.
    const std::string word = text != nullptr ? text : "";
    if (Halcyne::cmdtext::EqualsNoCase(word, "Head"))
        return std::make_unique<CmdAddMarker>(MarkerHead);
    if (Halcyne::cmdtext::EqualsNoCase(word, "Tail"))
        return std::make_unique<CmdAddMarker>(MarkerTail);
    return std::make_unique<CmdAddMarker>(MarkerRGroup);
}

std::unique_ptr<Command> CmdAddMarker::Copy() const
{
    return std::unique_ptr<Command>(new CmdAddMarker(*this));
}

const char* CmdAddMarker::GetName() const
{
    switch (m_type) {
    case MarkerRGroup: return "Add RGroup(s)";
    case MarkerHead: return "Add Head Marker";
    case MarkerTail: return "Add Tail Marker";
    }
    return "Add Marker Atom";
}

// A looser test than Do makes: any selected Geometric will do here, while Do needs an atom with at
// most one neighbour and can still return false.
bool CmdAddMarker::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->IsAnySelected(Halcyne::FilterType(Halcyne::Geometric::classType));
}

bool CmdAddMarker::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    Halcyne::OrdCollection selected;
    root->GetSelectionSet(selected, Atom::classType, TreeRoot::AllObjects);
    std::vector<uint32_t> oids;
    for (int i = 0; i < selected.GetSize(); ++i)
        oids.push_back(selected.GetAt(i)->GetOID());
    int made = 0;
    for (const uint32_t oid : oids) {
        Halcyne::Base* found = Halcyne::Base::GetObject(oid);
        // An earlier round may have removed this atom, for instance as a hydrogen of another
        // selected atom.
        if (found == nullptr || !found->IsA(Atom::classType))
            continue;
        auto* atom = static_cast<Atom*>(found);
        if (atom->GetNumAttached() > 1)
            continue;
        Object* parent = static_cast<Object*>(atom->GetParent());
        Atom3d* marker = parent != nullptr ? MakeMarker(m_type, parent) : nullptr;
        if (marker == nullptr)
            continue;
        // Position and style must be read while the atom still exists.
        marker->SetXYZ(atom->GetXYZ());
        marker->SetDisplayStyle(atom->GetDisplayStyle());
        // Hydrogens go before the neighbours are listed, or the marker would be bonded to them.
        atom->RemoveHydrogens(Atom::AllHydrogens);
        // Collected before RemoveNode, after which the atom can no longer be asked for its bonds.
        std::vector<Bondable*> neighbours;
        for (int i = 0; i < atom->GetNumBonds(); ++i)
            neighbours.push_back(atom->GetAttached(i));
        Halcyne::RemoveNode(atom);
        for (Bondable* other : neighbours)
            marker->MakeBond(other, Halcyne::Bond::Single);
        ++made;
        // Without exactly one neighbour there is no single direction, so the marker stays where
        // the atom was. It has already been counted as made.
        if (marker->GetNumBonds() != 1)
            continue;
        // With the neighbour at (0, 0, 0) and the atom at (1, 0, 0), along has length 1 and the
        // marker goes to (1.55, 0, 0).
        const Point3d from = marker->GetAttached(0)->GetXYZ();
        const Point3d along = marker->GetXYZ() - from;
        if (along.Length() >= kMarkerShortest)
            marker->SetXYZ(from + ChangeLength(along, kMarkerBondLength));
    }
    return made > 0;
}
