// links: estrava
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp commands/*.cpp
// packages: libgsf-1
//
// Arbitrary text into every text form of the cell, radius, view-switch, shape, monitor and
// feature commands (and the feature's parameter reading), and as a property text into CmdSetProperty and CmdGetProperty, each run on a small
// document with a molecule and a crystal cell. A command that fails must leave the document as
// it was.
#include "commands/CellCommands.h"
#include "commands/FeatureCommand.h"
#include "commands/FilteredCommands.h"
#include "commands/MonitorCommands.h"
#include "commands/PropertyCommands.h"
#include "commands/ShapeCommands.h"
#include "commands/SyncViewCommands.h"
#include "commands/TetherCommands.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "platform/Archive.h"
#include "platform/File.h"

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

std::vector<uint8_t> SaveDocument(ChemDoc& doc)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    doc.Serialize(ar);
    ar.Close();
    return file.Detach();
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
    auto* cell = new Cell3d(doc.GetTreeRoot(), angles, lengths, 14, "", 0);
    auto* a = new Atom3d(cell, "C");
    a->SetXYZ(Point3d(0.1f, 0.2f, 0.3f) * cell->GetFracToCart());
    cell->Build(cell->GetBuildInfo());
    o->Select(false);
}

// Runs the command the maker builds for a fresh document; a failure must change nothing.
template <typename Maker>
void RunOn(Maker make)
{
    ChemDoc doc;
    BuildDocument(doc);
    const std::unique_ptr<Command> command = make(doc);
    if (command == nullptr)
        return;
    const std::vector<uint8_t> before = SaveDocument(doc);
    if (!command->Do(&doc) && SaveDocument(doc) != before)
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
    if (size > 4096)
        return 0;
    // The forms take NUL-terminated texts: an input's text ends at its first NUL.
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
    RunOn([&](ChemDoc&) { return std::make_unique<CmdSetProperty>(text); });
    RunOn([&](ChemDoc&) { return std::make_unique<CmdGetProperty>(text); });
    RunOn([&](ChemDoc&) { return std::make_unique<CmdGetTerseProperty>(text); });
    // The text as a property name and value of one atom, and as the fields of a setting.
    const std::size_t half = form.size() / 2;
    RunOn([&](ChemDoc& doc) {
        const Object* atom = doc.GetTreeRoot()->GetChild(0)->GetChild(0);
        return std::make_unique<CmdModifyProperty>(atom, std::vector<std::string>{form.substr(0, half), "Name"},
                                                   std::vector<std::string>{form.substr(half), "renamed"});
    });
    RunOn([&](ChemDoc&) {
        return std::make_unique<CmdSetProperty>(CmdPropertyFields{{form.substr(0, half)}, form.substr(half), form});
    });
    return 0;
}
