// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes through the registry's content test and ImportPharlane with its post-processing;
// whatever was read is written again as a "cpd" file and that text read a second time.
#include "datamodel/object/ChemDoc.h"
#include "formats/ImportPharlane.h"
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
        // A 2-D topology's 3-D conversion has targets of its own; here it would only slow the runs.
        Importer::SetConvert2DMoleculesTo3D(false);
        MoleculeIO io;
        io.RegisterImporter(new ImportPharlane);
        io.RegisterExporter(new ImportPharlane);
        CMemFile file(data, size);
        io.DetermineFileType(file);

        ChemDoc doc;
        {
            CArchive ar(&file, CArchive::load);
            io.ImportMol(doc, ar, "cpd");
        }
        CMemFile out;
        {
            CArchive writer(&out, CArchive::store);
            io.ExportMol(doc, writer, "cpd");
            writer.Close();
        }
        out.SeekToBegin();
        ChemDoc again;
        CArchive reader(&out, CArchive::load);
        io.ImportMol(again, reader, "cpd");
    } catch (const CException&) {
        // Damaged input may raise the class library's exceptions; nothing else.
    }
    return 0;
}
