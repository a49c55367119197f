// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes through the mol2 content test and reader with its post-processing, with the
// charges of the file in use; what was read is written again as SD.
#include "datamodel/object/ChemDoc.h"
#include "formats/ImportMOL.h"
#include "formats/ImportOptions.h"
#include "formats/ImportTripos.h"
#include "formats/MoleculeIO.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Halcyne;
    try {
        Importer::SetUseAtomChargesFromFile(true);
        MoleculeIO io;
        io.RegisterImporter(new ImportTripos);
        io.RegisterExporter(new ImportMOL);
        CMemFile file(data, size);
        io.DetermineFileType(file);
        ChemDoc doc;
        {
            CArchive ar(&file, CArchive::load);
            io.ImportMol(doc, ar, "mol2");
        }
        CMemFile out;
        CArchive writer(&out, CArchive::store);
        io.ExportMol(doc, writer, "sdf");
        writer.Close();
    } catch (const CException&) {
        // Damaged input may raise the class library's exceptions; nothing else.
    }
    return 0;
}
