// links: lodrix_core
// sources: host/engine/*.cpp
//
// Arbitrary bytes into the host's readers of outside text. The first byte chooses the reader:
// 0 the CIF reader, 1 XYZ to Gaussian input, 2 Gaussian input to XYZ, 3 the cell from a title
// line, 4 centring, 5 the coordinate engine (the second byte picks kind, counts and folding; the
// rest is the working file, then after a NUL byte the operations text), 6 a CIF read and expanded
// by its own operation loop or its space group, 7 an operations text and a coordinate triplet.
// The chooser answers from the byte after the selector.
#include "host/engine/CentreToOrigin.h"
#include "host/engine/CifReader.h"
#include "host/engine/CoordinateEngine.h"
#include "host/engine/CoordinateTriplet.h"
#include "host/engine/GaussianText.h"
#include "host/engine/SpaceGroupExpansion.h"
#include "host/engine/SymmetryOperationList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Lodrix;
    if (size < 2)
        return 0;
    const int selector = data[0] % 8;
    const int option = data[1];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const StructureChooser chooser = [option](int count) { return option % (count + 1) - 1; };
    switch (selector) {
    case 0:
        ReadCifText(text, chooser);
        break;
    case 1:
        XyzTextToGjf(text, chooser);
        break;
    case 2:
        GjfTextToXyz(text);
        break;
    case 3: {
        UnitCell cell;
        ReadCellFromTitleText(text, cell);
        break;
    }
    case 4:
        CentreStructure({text, CoordinateKind::Cartesian, {"1", "1", "1", "90", "90", "90"}});
        break;
    case 6: {
        const CifReading reading = ReadCifText(text, chooser);
        if (reading.output.ok()) {
            ExpansionInput input{reading.output.text, reading.spaceGroupName, reading.operations, {}, {}};
            ReadCellFromTitleText(reading.output.text, input.cell);
            ExpandBySpaceGroup(input);
        }
        break;
    }
    case 7: {
        HostMessage error;
        ParseOperations(text, &error);
        ParseCoordinateTriplet(text);
        break;
    }
    default: {
        const std::size_t split = text.find('\0');
        const std::string_view work = text.substr(0, split);
        const std::string_view operations = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
        const std::string job = MakeJobText(work);
        EngineJob engineJob{job, operations, (option & 1) ? CoordinateKind::Fractional : CoordinateKind::Cartesian,
                            {7.5, 8.25, 9.0, 80.0, 95.0, 115.0}, {(option >> 1) & 3, (option >> 3) & 3, (option >> 5) & 1},
                            ((option >> 6) & 1) != 0, {}};
        RunCoordinateEngine(engineJob);
        break;
    }
    }
    return 0;
}
