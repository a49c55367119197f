// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Arbitrary bytes as a compound file: through the storage adaptor's header check and our
// reader of the layout to ImportStream, its large streams read where they lie in the bytes (as
// a file opened from a path is); a storage that opens is committed again through libgsf's
// writer and must reopen from a copy.
#include "datamodel/object/ChemDoc.h"
#include "formats/CompoundStorage.h"
#include "formats/ImportZLV.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Halcyne;
    auto root = CompoundStorage::OpenRoot(std::make_shared<const std::vector<uint8_t>>(data, data + size));
    if (root == nullptr)
        return 0;
    ChemDoc doc;
    ImportZLV::ImportStream(root.get(), doc);
    if (root->Commit()) {
        const auto& bytes = root->GetFileBytes();
        if (CompoundStorage::OpenRoot(bytes.data(), bytes.size()) == nullptr)
            std::abort(); // what the writer made must read again
    }
    return 0;
}
