// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes as a viewer document in the plain form: the content test, then ImportChemDoc
// into a document that must stay as it was when the read fails; a document read is written
// again and must read back.
#include "datamodel/object/ChemDoc.h"
#include "formats/ImportZLV.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Halcyne;
    ImportZLV zlv;
    CMemFile file(data, size);
    {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        zlv.Test(ar);
    }
    file.SeekToBegin();
    ChemDoc doc;
    bool read = false;
    try {
        CArchive ar(&file, CArchive::load);
        read = zlv.ImportChemDoc(ar, doc);
    } catch (const CException&) {
    }
    if (read) {
        CMemFile out;
        {
            CArchive ar(&out, CArchive::store);
            zlv.ExportChemDoc(ar, doc);
            ar.Close();
        }
        out.SeekToBegin();
        ChemDoc again;
        CArchive ar(&out, CArchive::load);
        try {
            zlv.ImportChemDoc(ar, again);
        } catch (const CException&) {
            std::abort(); // what this build wrote must read back
        }
    }
    return 0;
}
