// links: estrava
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp commands/*.cpp
// packages: libgsf-1
//
// Arbitrary text into every text form of the cell, radius, view-switch, shape, monitor,
// feature, colour, label, display-style, contour and annotation commands (and the feature's
// parameter reading), of the group, expand, contract, hybridisation, hydrogen and marker
// commands, and as a property text into
// CmdSetProperty, CmdGetProperty and CmdModifyProperty, run one after the other on a small
// document with a molecule and a crystal cell. A command that fails must leave the document as
// it was.
#include "commands/AnnotationCommands.h"
#include "commands/AtomEditCommands.h"
#include "commands/CellCommands.h"
#include "commands/ColorLabelCommands.h"
#include "commands/DeleteGroupCommands.h"
#include "commands/FeatureCommand.h"
#include "commands/FilteredCommands.h"
#include "commands/IsosurfaceDisplayStyle.h"
#include "commands/LabelSurfaceDisplayStyles.h"
#include "commands/MarkerCommands.h"
#include "commands/MonitorCommands.h"
#include "commands/PropertyCommands.h"
#include "commands/ShapeCommands.h"
#include "commands/SurfaceCommands.h"
#include "commands/SyncViewCommands.h"
#include "commands/TetherCommands.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Halcyne;

[[noreturn]] void Fail()
{
    __builtin_trap();
}

// What a command may change, as text: per object its class, flags, label, identifier, style,
// colour, position and user properties; then the view. Cheaper than writing the document,
// which would cost most of each run.
std::string Fingerprint(const ChemDoc& doc)
{
    std::string out;
    std::vector<const Object*> stack{doc.GetTreeRoot()};
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        const Color c = o->GetColor();
        out += std::to_string(o->GetClassType()) + (o->IsSelected() ? "s" : "-") + (o->IsVisible() ? "v" : "-") +
               o->GetLabel() + "|" + std::to_string(o->GetID()) + "|" + std::to_string(o->GetDisplayStyle()) + "|" +
               std::to_string(c.GetR()) + std::to_string(c.GetG()) + std::to_string(c.GetB());
        if (o->IsA(Geometric::classType)) {
            const Point3d p = static_cast<const Geometric*>(o)->GetXYZ();
            out += "@" + std::to_string(p.GetX()) + "," + std::to_string(p.GetY()) + "," + std::to_string(p.GetZ());
        }
        ObjectPropertyArray user;
        o->GetUserProperties(user);
        for (const ObjectProperty& p : user)
            out += "{" + p.GetName() + "=" + p.GetStringValue() + "}";
        out += "\n";
        for (int i = o->GetNumChildren() - 1; i >= 0; --i)
            if (const Object* child = o->GetChild(i))
                stack.push_back(child);
    }
    for (int i = 0; i < 16; ++i)
        out += std::to_string(doc.GetMatrix().Get(i / 4, i % 4)) + " ";
    return out + std::to_string(doc.GetViewSize());
}

void BuildDocument(ChemDoc& doc)
{
    auto* molecule = new Molecule(doc.GetTreeRoot());
    molecule->SetLabel("EtOH");
    auto* c1 = new Atom3d(molecule, "C");
    c1->SetLabel("C1");
    auto* c2 = new Atom3d(molecule, "C");
    c2->SetLabel("C2");
    c2->SetXYZ(Point3d(1.52f, 0, 0));
    auto* o = new Atom3d(molecule, "O");
    o->SetLabel("O");
    o->SetXYZ(Point3d(2.0f, 1.35f, 0));
    c1->MakeBond(c2, Bond::Single);
    c2->MakeBond(o, Bond::Single);
    const double lengths[3] = {5.1, 6.2, 7.3};
    const double angles[3] = {90.0, 101.5, 90.0};
    // Without atoms of its own: building a crystal is not what the texts are fuzzed for.
    new Cell3d(doc.GetTreeRoot(), angles, lengths, 14, "", 0);
    o->Select(false);
}

// The document of one input: every command of the input runs on it in turn.
ChemDoc* g_doc = nullptr;

// Runs the command the maker builds; a failure must change nothing.
template <typename Maker>
void RunOn(Maker make)
{
    ChemDoc& doc = *g_doc;
    const std::unique_ptr<Command> command = make(doc);
    if (command == nullptr)
        return;
    const std::string before = Fingerprint(doc);
    if (!command->Do(&doc) && Fingerprint(doc) != before)
        Fail();
    (void)command->GetResultString(";");
}

template <typename C>
void RunCreated(const std::string& text)
{
    RunOn([&](ChemDoc&) { return std::unique_ptr<Command>(C::Create(text.c_str())); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024)
        return 0;
    // The forms take NUL-terminated texts: an input's text ends at its first NUL.
    ChemDoc doc;
    BuildDocument(doc);
    g_doc = &doc;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string form = text.substr(0, text.find('\0'));
    RunCreated<CmdCellParameters>(form);
    RunCreated<CmdCellPreferences>(form);
    RunCreated<CmdCellSpacegroup>(form);
    RunCreated<CmdSelectByRadius>(form);
    RunCreated<CmdSetSyncedView>(form);
    RunCreated<CmdSetUpdateView>(form);
    RunCreated<CmdCreateSphere>(form);
    RunCreated<CmdCreateCylinder>(form);
    RunCreated<CmdDistanceMonitor>(form);
    RunCreated<CmdTupleMonitor>(form);
    RunCreated<CmdCreateFeature>(form);
    (void)CmdCreateFeature::ReadParameters(text);
    RunCreated<CmdSetColor>(form);
    RunCreated<CmdSetLabel>(form);
    RunCreated<CmdLabel>(form);
    RunCreated<CmdDisplayStyleSurface>(form);
    RunCreated<CmdDisplayStyleIsosurface>(form);
    RunCreated<CmdIsosurfaceAddContour>(form);
    RunCreated<CmdSproutTextString>(form);
    RunCreated<CmdSproutTextBox>(form);
    RunCreated<CmdAnnotation>(form);
    RunCreated<CmdHybridization>(form);
    RunCreated<CmdHydrogens>(form);
    RunCreated<CmdAddMarker>(form);
    RunCreated<CmdExpand>(form);
    RunCreated<CmdContract>(form);
    RunCreated<CmdGroup>(form);
    RunOn([&](ChemDoc&) { return std::make_unique<CmdSetProperty>(text); });
    RunOn([&](ChemDoc&) { return std::make_unique<CmdGetProperty>(text); });
    RunOn([&](ChemDoc&) { return std::make_unique<CmdGetTerseProperty>(text); });
    // The text as a property name and value of one atom, and as the fields of a setting.
    const std::size_t half = form.size() / 2;
    RunOn([&](ChemDoc& doc) {
        const Object* first = doc.GetTreeRoot()->GetChild(0);
        const Object* atom = first != nullptr && first->GetNumChildren() > 0 ? first->GetChild(0) : first;
        return std::make_unique<CmdModifyProperty>(atom, std::vector<std::string>{form.substr(0, half), "Name"},
                                                   std::vector<std::string>{form.substr(half), "renamed"});
    });
    RunOn([&](ChemDoc&) {
        return std::make_unique<CmdSetProperty>(CmdPropertyFields{{form.substr(0, half)}, form.substr(half), form});
    });
    g_doc = nullptr;
    return 0;
}
