// links: lodrix_core
// sources: host/engine/*.cpp
//
// Arbitrary bytes as a ".car" file, through what the host's opener does with it: a CAR archive
// of a modelling program gives the cell of its PBC line; a file of the host's own gives its
// kind and cell from its head, then for a Cartesian file the XYZ twin of its Gaussian input
// text. A cell that is read must hold six finite values.
#include "host/engine/CarArchiveCell.h"
#include "host/engine/GaussianText.h"
#include "host/engine/HostCarFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lodrix;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (IsCarArchive(text)) {
        ReadCarArchiveCell(text);
        return 0;
    }
    const std::optional<HostCarCell> cell = ReadHostCarCell(text);
    if (!cell)
        return 0;
    for (const double value : cell->values) {
        if (!std::isfinite(value))
            std::abort();
    }
    if (cell->cartesian)
        GjfTextToXyz(text);
    return 0;
}
