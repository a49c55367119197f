// links: dunmere
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp commands/*.cpp control/transfer/PasteBlock.cpp control/core/ViewerDocument.cpp
// packages: libgsf-1 libzstd
//
// A pasted or dropped block as the control reads it: the first byte picks the format (the
// viewer's own document, MOL text records, a binary sketch), the rest is the block, run through
// a viewer document's history into a small document with one atom selected. A refused block
// must leave the document byte for byte and the history as they were; an accepted one adds one
// history entry that undo takes back (to the same tree: a restore renews identifiers, so not
// to the same bytes).
#include "control/core/ViewerDocument.h"
#include "control/transfer/PasteBlock.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportSketch.h"
#include "formats/MoleculeIO.h"
#include "platform/Archive.h"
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

const MoleculeIO& Registry()
{
    static const MoleculeIO io = [] {
        MoleculeIO registry;
        registry.RegisterImporter(new ImportSketch);
        return registry;
    }();
    return io;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const ClipboardFormat format = kClipboardFormats[data[0] % kClipboardFormats.size()];
    CViewerDocument viewer;
    BuildTarget(viewer.GetDoc());
    viewer.ResetHistory();
    const std::vector<uint8_t> before = SaveDocument(viewer.GetDoc());
    const int entries = viewer.GetUndoList().GetCount();
    const int objects = viewer.GetDoc().GetTreeRoot()->GetNumDescendents();

    CMemFile file(data + 1, size - 1);
    const bool pasted = PasteBlock([&](Command& command) { return viewer.Execute(command, false); }, Registry(),
                                   file, format);
    if (!pasted) {
        if (viewer.GetUndoList().GetCount() != entries || SaveDocument(viewer.GetDoc()) != before)
            Fail();
        return 0;
    }
    if (viewer.GetUndoList().GetCount() != entries + 1 || !viewer.Undo())
        Fail();
    if (viewer.GetDoc().GetTreeRoot()->GetNumDescendents() != objects)
        Fail();
    return 0;
}
