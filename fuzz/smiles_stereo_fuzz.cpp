// links: corlith
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp
// packages: libgsf-1
//
// Short lines of arbitrary bytes through the whole SMILES reader: the force field, the check of
// centres and double bonds against their marks, and the turns that put them right (which
// smiles_import stops short of). Lines past 16 atoms are left to smiles_import, for speed.
#include "datamodel/object/Object.h"
#include "datamodel/object/TreeNode.h"
#include "formats/ImportSMI.h"
#include "formats/SmilesGraph.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kMostAtoms = 16;

class StereoReader : public Halcyne::ImportSMI {
public:
    using ImportSMI::ReadLine;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Halcyne;
    TreeNode::SetEventNotify(false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int lines = 0; start <= text.size() && lines < 4; ++lines) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::unique_ptr<SmilesGraph> graph = parseSmiles(line, kParseSmiles);
        if (graph == nullptr || graph->atoms.size() > kMostAtoms)
            continue;
        Object root(nullptr);
        StereoReader().ReadLine(line, &root);
    }
    return 0;
}
