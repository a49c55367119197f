// links: estrava
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp commands/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes as a clipboard block pasted into a small document (a bonded molecule with one
// atom selected). A paste that fails must leave the document byte for byte as it was, selection
// included; one that succeeds must copy again, and the copy must paste into an empty document.
#include "commands/ClipboardCommands.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>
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

void BuildTarget(ChemDoc& doc)
{
    auto* molecule = new Molecule(doc.GetTreeRoot());
    molecule->SetLabel("target");
    auto* c = new Atom3d(molecule, "C");
    auto* o = new Atom3d(molecule, "O");
    o->SetXYZ(Point3d(1.2f, 0, 0));
    c->MakeBond(o, Bond::Double);
    o->Select(false);
}

std::vector<uint8_t> CopyAll(ChemDoc& doc)
{
    doc.GetTreeRoot()->UnSelect(true);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    CmdCopy copy(&ar);
    if (!copy.Do(&doc))
        Fail();
    ar.Close();
    return file.Detach();
}

bool Paste(ChemDoc& doc, const uint8_t* data, std::size_t size)
{
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    CmdPaste paste(&ar);
    return paste.Do(&doc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ChemDoc doc;
    BuildTarget(doc);
    const std::vector<uint8_t> before = SaveDocument(doc);
    if (!Paste(doc, data, size)) {
        if (SaveDocument(doc) != before)
            Fail();
        return 0;
    }
    const std::vector<uint8_t> again = CopyAll(doc);
    ChemDoc empty;
    if (!Paste(empty, again.data(), again.size()))
        Fail();
    return 0;
}
