// links: brisane
// sources: platform/*.cpp core/*.cpp datamodel/surface/IsoSurface.cpp
//
// Arbitrary bytes read as a volume grid's archive form (grid files and documents carry it),
// then described and contoured at the middle of its range, as the isosurface object does.
#include "core/NComponentVolume.h"
#include "datamodel/surface/IsoSurface.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using namespace Halcyne;
    NComponentVolume<float> grid(1);
    try {
        CMemFile file(data, size);
        CArchive ar(&file, CArchive::load);
        ar.SetObjectSchema(10);
        grid.Serialize(ar);
    } catch (const CException&) {
        return 0;
    }
    float lo = 0, hi = 0;
    std::vector<int> histogram;
    grid.Describe(0, lo, hi, 16, histogram);
    const float level = lo + (hi - lo) * 0.5f;
    {
        IsoSurface builder(level, grid, true);
        std::vector<VertexNormal> vertices;
        std::vector<TriangleIndex> triangles;
        builder.BuildTriangleMesh(vertices, triangles);
        for (const TriangleIndex& t : triangles)
            for (int k = 0; k < 3; ++k)
                if (t[k] < 0 || static_cast<std::size_t>(t[k]) >= vertices.size())
                    __builtin_trap();
        std::vector<LinePrimitive> lines;
        builder.BuildContourLines(lines);
    }
    // A box given by the grid's own corners, as a display extent.
    Point3d corners[8];
    grid.GetCorners(corners);
    IsoSurface boxed(level, grid, corners[1], corners[7], true);
    std::vector<VertexNormal> vertices;
    std::vector<TriangleIndex> triangles;
    boxed.BuildTriangleMesh(vertices, triangles);
    return 0;
}
