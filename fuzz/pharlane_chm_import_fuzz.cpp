// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes through the registry's content test and ImportPharlaneChm with its post-processing;
// whatever was read is written again as a "chm" file and that text read a second time.
#include "datamodel/object/ChemDoc.h"
#include "formats/ImportPharlaneChm.h"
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
        io.RegisterImporter(new ImportPharlaneChm);
        io.RegisterExporter(new ImportPharlaneChm);
        CMemFile file(data, size);
        io.DetermineFileType(file);

        ChemDoc doc;
        {
            CArchive ar(&file, CArchive::load);
            io.ImportMol(doc, ar, "chm");
        }
        CMemFile out;
        {
            CArchive writer(&out, CArchive::store);
            io.ExportMol(doc, writer, "chm");
            writer.Close();
        }
        out.SeekToBegin();
        ChemDoc again;
        CArchive reader(&out, CArchive::load);
        io.ImportMol(again, reader, "chm");
    } catch (const CException&) {
        // Damaged input may raise the class library's exceptions; nothing else.
    }
    return 0;
}
