// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Lines of arbitrary bytes through the SMILES parser, the coordinate builder and the
// graph-to-molecule step (no force field, for speed); the molecule is written as SMILES and the
// written line must parse again.
#include "datamodel/object/Object.h"
#include "datamodel/object/TreeNode.h"
#include "formats/ImportSMI.h"
#include "formats/SmilesGraph.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Halcyne;
    Halcyne::TreeNode::SetEventNotify(false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int lines = 0; start <= text.size() && lines < 4; ++lines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        std::unique_ptr<SmilesGraph> graph = parseSmiles(line, kParseSmiles);
        if (graph == nullptr || graph->atoms.size() > 300)
            continue;
        Object root(nullptr);
        ImportSMI::MoleculeFromGraph(*graph, &root);
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        const bool written = ImportSMI().Export(ar, &root);
        ar.Close();
        if (!written)
            continue;
        const auto& bytes = file.Data();
        std::string out(bytes.begin(), bytes.end());
        std::size_t at = 0;
        while (at < out.size()) {
            std::size_t stop = out.find('\n', at);
            if (stop == std::string::npos)
                stop = out.size();
            SmilesError error;
            if (parseSmiles(out.substr(at, stop - at), kParseSmiles, &error) == nullptr)
                std::abort(); // a line we wrote must read again
            at = stop + 1;
        }
    }
    return 0;
}
