// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes into the registry's content step (type detection of an open file), the text
// reader's piece-wise and peeking forms, and the XYZ reader with its post-processing; whatever
// the reader built is written again as XYZ.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/ImportXYZ.h"
#include "formats/MoleculeIO.h"
#include "formats/TextArchiveParser.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Halcyne;
    try {
        MoleculeIO io;
        io.RegisterImporter(new ImportXYZ);
        io.RegisterExporter(new ImportXYZ);
        CMemFile file(data, size);
        io.DetermineFileType(file);
        io.ValidateFileType(file, "xyz");

        {
            CArchive ar(&file, CArchive::load, 128);
            CTextArchiveParser parser(ar);
            char piece[7];
            int lines = 0;
            while (parser.ReadString(piece, static_cast<int>(sizeof piece)) != nullptr && ++lines < 100000)
                parser.CheckNextCharacter('\n');
            parser.Rewind();
        }
        file.SeekToBegin();

        ChemDoc doc;
        {
            CArchive ar(&file, CArchive::load);
            io.ImportMol(doc, ar, "xyz");
        }
        CMemFile out;
        CArchive writer(&out, CArchive::store);
        io.ExportMol(doc, writer, "xyz");
        writer.Close();
    } catch (const CException&) {
        // Damaged input may raise the class library's exceptions; nothing else.
    }
    return 0;
}
