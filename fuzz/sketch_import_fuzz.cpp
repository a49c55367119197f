// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes into the sketch reader as a file and as the clipboard hands them over (the
// registry by the type "skc"): records in both byte orders, groups, abbreviations, features.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/ImportSketch.h"
#include "formats/MoleculeIO.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>

namespace {

// The reader alone: the post-processing pipeline is fuzzed through the XYZ target.
class Reader : public Halcyne::ImportSketch {
public:
    void PostProcess(Halcyne::Object*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Halcyne;
    try {
        CMemFile file(data, size);
        CArchive ar(&file, CArchive::load);
        ChemDoc doc;
        if (size % 2 == 0) {
            Reader reader;
            reader.Import(ar, doc.GetTreeRoot());
        } else {
            // The clipboard's road: the registry chooses the reader by the type.
            MoleculeIO io;
            io.RegisterImporter(new Reader);
            io.ImportMol(doc, ar, "skc");
        }
    } catch (const CException&) {
        // Damaged input may raise the class library's exceptions; nothing else.
    }
    return 0;
}
