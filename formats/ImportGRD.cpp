// ImportGRD: header, values and the volume. Every header number is checked before anything is
// sized from it, and the point count is compared in 64 bits with the values actually read.
#include "formats/ImportGRD.h"

#include "core/NComponentVolume.h"
#include "datamodel/surface/IsosurfaceObject.h"
#include "formats/MolScan.h"
#include "formats/TextArchiveParser.h"
#include "platform/Archive.h"

#include <cmath>
#include <cstdint>

namespace Halcyne {

namespace {
namespace grd_reading {

using namespace molscan;

constexpr const char* kGridNotRead = "Grid File not read properly";
constexpr const char* kGridDefaultLabel = "Grid Object";
// Data order code of files that list x fastest; any other lists z fastest.
constexpr int kXFastest = 1;

struct GridHeader {
    float lengths[3] = {0, 0, 0};
    float angles[3] = {90, 90, 90};
    int intervals[3] = {0, 0, 0};
    int order = 0;
    int start[3] = {0, 0, 0};
};

bool ReadHeader(LineReader& lines, GridHeader& header)
{
    std::string_view line;
    if (!lines.Next(line) || !lines.Next(line) || !lines.Next(line))
        return false;
    for (float& length : header.lengths) {
        if (!ScanFloat(line, length) || !std::isfinite(length) || length <= 0)
            return false;
    }
    for (float& angle : header.angles) {
        if (!ScanFloat(line, angle) || !(angle > 0 && angle < 180))
            return false;
    }
    if (!lines.Next(line))
        return false;
    for (int& n : header.intervals) {
        if (!ScanInt(line, n) || n < 1 || n >= VolumeGrid::kMaxAxisPoints)
            return false;
    }
    if (!lines.Next(line))
        return false;
    // Order code, x start and end, y start and end, z start; the rest is not used.
    int fields[6] = {0, 0, 0, 0, 0, 0};
    for (int& field : fields) {
        if (!ScanInt(line, field))
            return false;
    }
    header.order = fields[0];
    header.start[0] = fields[1];
    header.start[1] = fields[3];
    header.start[2] = fields[5];
    return true;
}

// Up to kValuesPerLine values of each line; false on a value that is not finite or on more
// values than the grid has. A line with no number that is not blank ends the values.
bool ReadValues(LineReader& lines, int64_t expected, std::vector<float>& values)
{
    std::string_view line;
    while (lines.Next(line)) {
        int found = 0;
        float value = 0;
        while (found < ImportGRD::kValuesPerLine && ScanFloat(line, value)) {
            if (!std::isfinite(value) || static_cast<int64_t>(values.size()) >= expected)
                return false;
            values.push_back(value);
            ++found;
        }
        if (found == 0 && !IsBlankText(line))
            break;
    }
    return static_cast<int64_t>(values.size()) == expected;
}

} // namespace grd_reading
} // namespace

std::unique_ptr<Importer> ImportGRD::Copy() const
{
    return std::make_unique<ImportGRD>(*this);
}

bool ImportGRD::Import(CArchive& ar, Object* parent)
{
    using namespace grd_reading;
    CTextArchiveParser parser(ar);
    LineReader lines(parser, kLineLimit);
    GridHeader header;
    if (parent == nullptr || !ReadHeader(lines, header)) {
        SetErrorMessage(kGridNotRead);
        return false;
    }
    const int64_t points[3] = {int64_t{header.intervals[0]} + 1, int64_t{header.intervals[1]} + 1,
                               int64_t{header.intervals[2]} + 1};
    const int64_t total = points[0] * points[1] * points[2];
    std::vector<float> values;
    if (total > VolumeGrid::kMaxPoints || !ReadValues(lines, total, values)) {
        SetErrorMessage(kGridNotRead);
        return false;
    }

    float spacing[3];
    float origin[3];
    for (int axis = 0; axis < 3; ++axis) {
        spacing[axis] = header.lengths[axis] / static_cast<float>(header.intervals[axis]);
        origin[axis] = static_cast<float>(header.start[axis]) * spacing[axis];
    }
    NComponentVolume<float> volume(1, header.intervals[0], header.intervals[1], header.intervals[2], origin,
                                   spacing[0], spacing[1], spacing[2]);
    if (volume.GetNumPoints() != total || !std::isfinite(origin[0]) || !std::isfinite(origin[1]) ||
        !std::isfinite(origin[2])) {
        SetErrorMessage(kGridNotRead);
        return false;
    }
    volume.SetCellAngles(header.angles[0], header.angles[1], header.angles[2]);
    std::vector<float>& stored = volume.GetComponent(0);
    if (header.order == kXFastest) {
        std::size_t at = 0;
        for (int k = 0; k < points[2]; ++k)
            for (int j = 0; j < points[1]; ++j)
                for (int i = 0; i < points[0]; ++i)
                    stored[static_cast<std::size_t>(volume.Index(i, j, k))] = values[at++];
    } else {
        stored = std::move(values);
    }
    long double sum = 0;
    for (const float v : stored)
        sum += v;
    const auto mean = static_cast<float>(sum / static_cast<long double>(total));

    auto* isosurface = new IsosurfaceObject(parent);
    isosurface->SetIsovalue(mean);
    isosurface->SetVolume(volume);
    const std::string name = MolNameFromArchive(ar);
    isosurface->SetLabel(name.empty() ? kGridDefaultLabel : name);
    return true;
}

} // namespace Halcyne
