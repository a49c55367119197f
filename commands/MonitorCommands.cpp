// The monitor commands.
#include "commands/MonitorCommands.h"

#include "platform/NumberText.h"
#include "datamodel/measure/AngleMonitor.h"
#include "datamodel/measure/BumpMonitor.h"
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/ChiralityMonitor.h"
#include "datamodel/measure/DihedralMonitor.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/measure/HBondMonitor.h"
#include "datamodel/measure/StructureMonitor.h"
#include "datamodel/measure/TorsionMonitor.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <unordered_set>
#include <vector>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Monitor;
using Halcyne::Object;
using Halcyne::OrdCollection;
using Halcyne::TreeRoot;

namespace {

// The selection of top objects (whose parent is not selected).
OrdCollection MonitorTopSelection(const ChemDoc* doc)
{
    // Stays empty for a null document or one without a root, so the CanCreate tests can be called
    // without a check first.
    OrdCollection selection;
    if (const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr)
        root->GetSelectionSet(selection, TreeRoot::TopObjects);
    return selection;
}

// Unlike MonitorTopSelection this also returns selected objects that lie below another selected
// object.
OrdCollection MonitorAllSelection(const ChemDoc* doc)
{
    OrdCollection selection;
    if (const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr)
        root->GetSelectionSet(selection, TreeRoot::AllObjects);
    return selection;
}

// The nearest node that holds every object (the root when they share nothing below it). A
// lone object (a bond measured as its two atoms) is held by its parent, not by itself.
Object* MonitorCommonParent(const ChemDoc& doc, const OrdCollection& objects)
{
    // Folds the list pairwise: the ancestor of the first two objects is combined with the third,
    // and so on. For two atoms of one molecule and a third elsewhere, the result climbs from a
    // node within or at that molecule to one that also holds the third. An empty list, or a null
    // along the way, ends at the root.
    Object* common = objects.GetNumItems() > 0 ? objects.GetAt(0) : nullptr;
    for (int i = 1; i < objects.GetNumItems() && common != nullptr; ++i)
        common = common->FindCommonAncestor(objects.GetAt(i));
    if (common != nullptr && objects.GetNumItems() == 1)
        common = common->GetParent();
    return common != nullptr ? common : doc.GetTreeRoot();
}

bool MonitorTreeHoldsAtom(const ChemDoc* doc)
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->HasDescendent(Halcyne::Atom::classType);
}

// The kinds built from the objects themselves: CanCreate decides, the objects' common
// ancestor holds the monitor.
template <class M>
Monitor* MonitorOnObjects(ChemDoc& doc, const OrdCollection& objects, bool accepted)
{
    // The caller passes the verdict in because it need not come from M itself: the torsion command
    // uses the dihedral's test. Returning nullptr makes Do report failure.
    if (!accepted)
        return nullptr;
    return new M(MonitorCommonParent(doc, objects), objects); // owned by the tree
}

} // namespace

// CmdMonitor

CmdMonitor& CmdMonitor::operator=(const CmdMonitor& other)
{
    // Takes over the object references only; whatever the Command base holds is left as it was.
    m_objects = other.m_objects;
    return *this;
}

// Replaces the stored references by the present selection, including nested objects.
void CmdMonitor::ExtractObjects(const TreeRoot& root)
{
    OrdCollection selection;
    root.GetSelectionSet(selection, TreeRoot::AllObjects);
    SetObjects(selection);
}

// Resolves the stored references against the tree and appends the results to out, which is not
// cleared first. If nothing is stored yet, the selection is captured and kept, so running the
// command again uses the same objects even if the selection has changed.
void CmdMonitor::GetObjects(const TreeRoot& root, Halcyne::BaseCollection& out)
{
    if (m_objects.empty())
        ExtractObjects(root);
    for (const Halcyne::OIV& reference : m_objects) {
        Object* o = reference.GetObject(root);
        // An object that no longer resolves or is clipped is left out silently; CreateMonitor
        // judges what remains.
        if (o != nullptr && !o->IsClipped())
            out.Add(o);
    }
}

// Replaces earlier references. Storing an empty collection makes the next GetObjects fall back to
// the selection.
void CmdMonitor::SetObjects(const Halcyne::BaseCollection& objects)
{
    m_objects = Halcyne::OIV::Array(objects);
}

// The order is fixed: resolve the objects, create the monitor, then update. If no monitor results,
// it returns before UpdateMonitor and the selection stays, though references captured on the way
// remain stored.
bool CmdMonitor::Do(ChemDoc* doc)
{
    if (doc == nullptr || doc->GetTreeRoot() == nullptr)
        return false;
    OrdCollection objects;
    GetObjects(*doc->GetTreeRoot(), objects);
    Monitor* monitor = CreateMonitor(*doc, objects);
    if (monitor == nullptr)
        return false;
    UpdateMonitor(*doc, *monitor);
    return true;
}

// Clears the selection, which the command no longer needs: its objects are held as references.
void CmdMonitor::UpdateMonitor(ChemDoc& doc, Monitor&) const
{
    doc.GetTreeRoot()->UnSelect(true);
}

// The number is a count of the monitors of this class in the tree. The commands call this after
// constructing the monitor, so with two angle monitors already present the new one is counted too
// and becomes "Angle3". A null root gives 0.
std::string CmdMonitor::GenerateMonitorName(const TreeRoot* root, unsigned classType,
                                            const std::string& baseName) const
{
    const int count = root != nullptr ? root->GetNumDescendents(classType) : 0;
    return FormatText("%s%d", baseName.c_str(), count);
}

// Counts by the monitor's actual class, so each kind is numbered on its own. Call it only once the
// monitor is in the tree.
void CmdMonitor::NameMonitor(const ChemDoc& doc, Monitor& monitor, const char* baseName) const
{
    monitor.SetPropertyFromString("Name", GenerateMonitorName(doc.GetTreeRoot(), monitor.GetClassType(), baseName));
}

// The kinds on the objects themselves

CmdAngleMonitor::CmdAngleMonitor(const ChemDoc* doc)
{
    // With a document the objects are fixed now, and later selection changes do not matter.
    // Without one the list stays empty and GetObjects captures the selection when the command
    // runs.
    if (doc != nullptr)
        SetObjects(MonitorAllSelection(doc));
}

std::unique_ptr<CmdAngleMonitor> CmdAngleMonitor::Create(const char*)
{
    return std::make_unique<CmdAngleMonitor>();
}

std::unique_ptr<Command> CmdAngleMonitor::Copy() const
{
    return std::make_unique<CmdAngleMonitor>(*this);
}

// Judges the current top selection, not the objects stored in the command. CreateMonitor applies
// the same test to the stored objects, so a true answer here does not guarantee that Do succeeds.
bool CmdAngleMonitor::IsSuitable(const ChemDoc* doc) const
{
    return Halcyne::AngleMonitor::CanCreate(MonitorTopSelection(doc));
}

// CanCreate is evaluated before the template is entered, and only an accepted set reaches the
// monitor's constructor. A refused set leaves the tree unchanged.
Monitor* CmdAngleMonitor::CreateMonitor(ChemDoc& doc, OrdCollection& objects) const
{
    Monitor* monitor =
        MonitorOnObjects<Halcyne::AngleMonitor>(doc, objects, Halcyne::AngleMonitor::CanCreate(objects));
    if (monitor != nullptr)
        NameMonitor(doc, *monitor, "Angle");
    return monitor;
}

// As for angles, a given document fixes the objects at construction; otherwise they are captured
// at the first run.
CmdDistanceMonitor::CmdDistanceMonitor(const ChemDoc* doc)
{
    if (doc != nullptr)
        SetObjects(MonitorAllSelection(doc));
}

std::unique_ptr<CmdDistanceMonitor> CmdDistanceMonitor::Create(const char*)
{
    return std::make_unique<CmdDistanceMonitor>();
}

std::unique_ptr<Command> CmdDistanceMonitor::Copy() const
{
    return std::make_unique<CmdDistanceMonitor>(*this);
}

bool CmdDistanceMonitor::IsSuitable(const ChemDoc* doc) const
{
    return Halcyne::DistanceMonitor::CanCreate(MonitorTopSelection(doc));
}

// Returns null for a set that DistanceMonitor refuses, which Do turns into false.
Monitor* CmdDistanceMonitor::CreateMonitor(ChemDoc& doc, OrdCollection& objects) const
{
    Monitor* monitor =
        MonitorOnObjects<Halcyne::DistanceMonitor>(doc, objects, Halcyne::DistanceMonitor::CanCreate(objects));
    if (monitor != nullptr)
        NameMonitor(doc, *monitor, "Distance");
    return monitor;
}

CmdDihedralMonitor::CmdDihedralMonitor(const ChemDoc* doc)
{
    if (doc != nullptr)
        SetObjects(MonitorAllSelection(doc));
}

std::unique_ptr<CmdDihedralMonitor> CmdDihedralMonitor::Create(const char*)
{
    return std::make_unique<CmdDihedralMonitor>();
}

std::unique_ptr<Command> CmdDihedralMonitor::Copy() const
{
    return std::make_unique<CmdDihedralMonitor>(*this);
}

bool CmdDihedralMonitor::IsSuitable(const ChemDoc* doc) const
{
    // A document without a tree is refused outright instead of being judged as an empty selection.
    if (doc == nullptr || doc->GetTreeRoot() == nullptr)
        return false;
    return Halcyne::DihedralMonitor::CanCreate(MonitorTopSelection(doc));
}

// The constructed monitor goes under the objects' common ancestor and is named afterwards, so its
// own presence counts in the name.
Monitor* CmdDihedralMonitor::CreateMonitor(ChemDoc& doc, OrdCollection& objects) const
{
    Monitor* monitor =
        MonitorOnObjects<Halcyne::DihedralMonitor>(doc, objects, Halcyne::DihedralMonitor::CanCreate(objects));
    if (monitor != nullptr)
        NameMonitor(doc, *monitor, "Dihedral");
    return monitor;
}

std::unique_ptr<CmdTorsionMonitor> CmdTorsionMonitor::Create(const char*)
{
    return std::make_unique<CmdTorsionMonitor>();
}

std::unique_ptr<Command> CmdTorsionMonitor::Copy() const
{
    return std::make_unique<CmdTorsionMonitor>(*this);
}

Monitor* CmdTorsionMonitor::CreateMonitor(ChemDoc& doc, OrdCollection& objects) const
{
    // A torsion accepts exactly the sets a dihedral does, hence the test from DihedralMonitor.
    Monitor* monitor =
        MonitorOnObjects<Halcyne::TorsionMonitor>(doc, objects, Halcyne::DihedralMonitor::CanCreate(objects));
    if (monitor != nullptr)
        NameMonitor(doc, *monitor, "Torsion");
    return monitor;
}

CmdCentroidMonitor::CmdCentroidMonitor(const ChemDoc* doc)
{
    if (doc != nullptr)
        SetObjects(MonitorAllSelection(doc));
}

std::unique_ptr<CmdCentroidMonitor> CmdCentroidMonitor::Create(const char*)
{
    return std::make_unique<CmdCentroidMonitor>();
}

std::unique_ptr<Command> CmdCentroidMonitor::Copy() const
{
    return std::make_unique<CmdCentroidMonitor>(*this);
}

bool CmdCentroidMonitor::IsSuitable(const ChemDoc* doc) const
{
    // Looks at all selected objects, where the angle, distance and dihedral commands look only at
    // the top ones. Objects selected beneath a selected parent therefore count here.
    return Halcyne::CentroidMonitor::CanCreate(MonitorAllSelection(doc));
}

Monitor* CmdCentroidMonitor::CreateMonitor(ChemDoc& doc, OrdCollection& objects) const
{
    Monitor* monitor =
        MonitorOnObjects<Halcyne::CentroidMonitor>(doc, objects, Halcyne::CentroidMonitor::CanCreate(objects));
    if (monitor != nullptr)
        NameMonitor(doc, *monitor, "Centroid");
    return monitor;
}

// The kinds over atoms

std::unique_ptr<CmdBumpMonitor> CmdBumpMonitor::Create(const char*)
{
    return std::make_unique<CmdBumpMonitor>();
}

std::unique_ptr<Command> CmdBumpMonitor::Copy() const
{
    return std::make_unique<CmdBumpMonitor>(*this);
}

bool CmdBumpMonitor::IsSuitable(ChemDoc* doc) const
{
    // One atom anywhere in the tree is enough and the selection does not matter, because
    // CreateMonitor can work without selected atoms.
    return MonitorTreeHoldsAtom(doc);
}

Monitor* CmdBumpMonitor::CreateMonitor(ChemDoc& doc, OrdCollection& objects) const
{
    // Filters a copy so that the caller's collection keeps its other objects.
    OrdCollection atoms(objects);
    atoms.ApplyFilter(Halcyne::Atom::classType, Halcyne::BaseCollection::KeepMatching);
    TreeRoot* root = doc.GetTreeRoot();
    // Two or more atoms give a monitor over just those atoms. With none or one, the monitor is
    // built on the root without an atom list, so this never returns null.
    Monitor* monitor = atoms.GetNumItems() > 1 ? new Halcyne::BumpMonitor(root, atoms) : new Halcyne::BumpMonitor(root);
    NameMonitor(doc, *monitor, "BumpMonitor");
    return monitor;
}

std::unique_ptr<CmdStructureMonitor> CmdStructureMonitor::Create(const char*)
{
    return std::make_unique<CmdStructureMonitor>();
}

std::unique_ptr<Command> CmdStructureMonitor::Copy() const
{
    return std::make_unique<CmdStructureMonitor>(*this);
}

bool CmdStructureMonitor::IsSuitable(ChemDoc* doc) const
{
    return MonitorTreeHoldsAtom(doc);
}

// Chooses as the bump command does: an explicit atom list from two atoms up, otherwise the root
// alone. Bonds and other selected objects are filtered out first, so one atom and one bond count
// as one atom.
Monitor* CmdStructureMonitor::CreateMonitor(ChemDoc& doc, OrdCollection& objects) const
{
    OrdCollection atoms(objects);
    atoms.ApplyFilter(Halcyne::Atom::classType, Halcyne::BaseCollection::KeepMatching);
    TreeRoot* root = doc.GetTreeRoot();
    Monitor* monitor =
        atoms.GetNumItems() > 1 ? new Halcyne::StructureMonitor(root, atoms) : new Halcyne::StructureMonitor(root);
    NameMonitor(doc, *monitor, "StructureMonitor");
    return monitor;
}

std::unique_ptr<CmdHBondMonitor> CmdHBondMonitor::Create(const char*)
{
    return std::make_unique<CmdHBondMonitor>();
}

std::unique_ptr<Command> CmdHBondMonitor::Copy() const
{
    return std::make_unique<CmdHBondMonitor>(*this);
}

bool CmdHBondMonitor::IsSuitable(ChemDoc* doc) const
{
    return MonitorTreeHoldsAtom(doc);
}

Monitor* CmdHBondMonitor::CreateMonitor(ChemDoc& doc, OrdCollection& objects) const
{
    OrdCollection atoms(objects);
    // Keeps Atom3d objects only, a narrower filter than the Atom test in IsSuitable. Selected
    // atoms of other classes do not count towards the two needed for an atom list.
    atoms.ApplyFilter(Halcyne::Atom3d::classType, Halcyne::BaseCollection::KeepMatching);
    TreeRoot* root = doc.GetTreeRoot();
    auto* monitor = atoms.GetNumItems() > 1 ? new Halcyne::HBondMonitor(root, atoms, false)
                                            : new Halcyne::HBondMonitor(root);
    // Passes the command's setting on to the new monitor before Do gets it back as a plain
    // Monitor, which is why the variable keeps the concrete type.
    monitor->SetDisplayInternalHBonds(m_displayInternal);
    NameMonitor(doc, *monitor, "HBondMonitor");
    return monitor;
}

std::unique_ptr<CmdChiralityMonitor> CmdChiralityMonitor::Create(const char*)
{
    return std::make_unique<CmdChiralityMonitor>();
}

std::unique_ptr<Command> CmdChiralityMonitor::Copy() const
{
    return std::make_unique<CmdChiralityMonitor>(*this);
}

bool CmdChiralityMonitor::IsSuitable(ChemDoc* doc) const
{
    return MonitorTreeHoldsAtom(doc);
}

// Here a single atom is enough to narrow the target, since what counts is the molecule around it.
// Without atoms one monitor is built on the root.
Monitor* CmdChiralityMonitor::CreateMonitor(ChemDoc& doc, OrdCollection& objects) const
{
    OrdCollection atoms(objects);
    atoms.ApplyFilter(Halcyne::FilterType(Halcyne::Atom::classType), Halcyne::BaseCollection::KeepMatching);
    Monitor* last = nullptr;
    if (atoms.GetNumItems() == 0) {
        last = new Halcyne::ChiralityMonitor(doc.GetTreeRoot());
    } else {
        // Each molecule once, in the order of its first atom.
        std::unordered_set<const Object*> seen;
        // The set rejects repeats but has no defined order, so the vector keeps the order of
        // discovery.
        std::vector<Object*> molecules;
        const Halcyne::FilterType isMolecule(Halcyne::Molecule::classType);
        for (int i = 0; i < atoms.GetNumItems(); ++i) {
            // An atom outside any molecule is passed over. If that holds for all of them, no
            // monitor is made, null is returned and Do fails.
            Object* molecule = atoms.GetAt(i)->FindAncestor(isMolecule);
            if (molecule != nullptr && seen.insert(molecule).second)
                molecules.push_back(molecule);
        }
        // One monitor per molecule: atoms from molecules A, A and B give two. Do can take only one
        // result, so the last one made is returned and tells it that the command succeeded.
        for (Object* molecule : molecules)
            last = new Halcyne::ChiralityMonitor(molecule);
    }
    if (last != nullptr)
        NameMonitor(doc, *last, "ChiralityMonitor");
    return last;
}
