// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes as the clipboard's "MDLCT" line records, read into a document and copied
// back to records.
#include "datamodel/object/ChemDoc.h"
#include "formats/ClipboardMOL.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Halcyne;
    try {
        // The drawing's 3-D conversion has targets of its own; here it would only slow the runs.
        Importer::SetConvert2DMoleculesTo3D(false);
        ClipboardMOL clipboard;
        CMemFile file(data, size);
        ChemDoc doc;
        {
            CArchive ar(&file, CArchive::load);
            clipboard.ImportChemDoc(ar, doc);
        }
        CMemFile out;
        CArchive writer(&out, CArchive::store);
        clipboard.ExportChemDoc(writer, doc);
        writer.Close();
    } catch (const CException&) {
        // Damaged input may raise the class library's exceptions; nothing else.
    }
    return 0;
}
