// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes into the PDB reader with every option on (remarks, SEQRES, alternate
// locations and every collection), through the registry's content test and directly; whatever
// the reader built is written again as PDB.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/ImportPDB.h"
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
        ImportPDB reader;
        reader.SetParseRemarks(true);
        reader.SetReadSeqresRecords(true);
        reader.SetReadAltLocations(true);
        reader.SetCollectSITEs(true);
        reader.SetCollectHETATMs(true);
        reader.SetCollectSSBONDs(true);
        reader.SetCollectCISPEPs(true);
        reader.SetCollectSLTBRGs(true);
        reader.SetCollectHYDBNDs(true);

        CMemFile file(data, size);
        {
            MoleculeIO io;
            io.RegisterImporter(reader.Copy().release());
            io.DetermineFileType(file);
        }
        file.SeekToBegin();

        ChemDoc doc;
        {
            CArchive ar(&file, CArchive::load);
            reader.Import(ar, doc.GetTreeRoot());
        }
        CMemFile out;
        CArchive writer(&out, CArchive::store);
        reader.Export(writer, doc.GetTreeRoot());
        writer.Close();
    } catch (const CException&) {
        // Damaged input may raise the class library's exceptions; nothing else.
    }
    return 0;
}
