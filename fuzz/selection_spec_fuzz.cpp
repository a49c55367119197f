// links: estrava
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp formats/*.cpp commands/*.cpp
// packages: libgsf-1
//
// Arbitrary text as a container's selection specification (SelectFromSpec): split into its
// specifications and run as the selecting property command on a document with a bonded
// protein chain, a ligand, a built crystal cell and a trajectory. Only selection may change:
// the objects stay the same in number.
#include "commands/PropertyCommands.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/RealisticDocument.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Halcyne;
    static ChemDoc* const doc = [] {
        auto* built = new ChemDoc;
        realistic::BuildDocument(*built);
        return built;
    }();
    static const int objects = doc->GetTreeRoot()->GetNumDescendents();
    doc->GetTreeRoot()->UnSelect(true);
    const std::string text(reinterpret_cast<const char*>(data), size);
    CmdSetProperty command(CmdPropertyFields::SelectionSpec(text));
    command.Do(doc);
    if (doc->GetTreeRoot()->GetNumDescendents() != objects)
        __builtin_trap();
    return 0;
}
