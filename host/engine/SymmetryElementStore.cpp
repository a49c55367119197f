// The in-memory step files of the point-group analysis and their text forms.
#include "host/engine/SymmetryElementStore.h"

#include "host/engine/PointGroupFormat.h"

#include <fstream>

namespace PointGroup {

// Holds the results of the analysis steps as slots in memory and renders them as file text on
// demand. Axis and plane steps go through Replace, AppendRow and KeepRows and live in the slot's
// rows; the shape code and the inversion result live in their own members, and their slots only
// record that the file exists. Values are rounded when they are stored, so Rows and Text agree.
// Dump writes out what Text returns.
const char* ElementFileName(ElementFile file)
{
    switch (file) {
    case ElementFile::Shape: return "~shape.tmp";
    case ElementFile::Inversion: return "~invertion.tmp";
    case ElementFile::ReflectionPlanes: return "~reflectionPlanes.tmp";
    case ElementFile::C2Axes: return "~c2axes.tmp";
    case ElementFile::CnAxes: return "~cnaxes.tmp";
    case ElementFile::InAxes: return "~inaxes.tmp";
    }
    return "";
}

// The run centre is not part of the files and keeps its value here.
void SymmetryElementStore::Clear()
{
    slots_ = {};
    shapeCode_ = 0;
    inversionFound_ = false;
    inversionCentre_ = {};
}

// Drops the rows and the plane line together. The shape and inversion members are not reset, so
// WriteShape and WriteInversion set them right after this call.
void SymmetryElementStore::Replace(ElementFile file)
{
    Slot(file) = FileSlot{};
    Slot(file).exists = true;
}

void SymmetryElementStore::AppendRow(ElementFile file, const Vec3& row)
{
    FileSlot& slot = Slot(file);
    slot.exists = true;
    // Rounding on entry makes later steps compute with what the file text would give back, not
    // with full precision.
    slot.rows.push_back({RoundAsWritten(row.x), RoundAsWritten(row.y), RoundAsWritten(row.z)});
}

// With four rows and the flags {false, true}, row 0 goes and rows 1, 2 and 3 stay. Whether the
// file exists does not change.
void SymmetryElementStore::KeepRows(ElementFile file, const std::vector<bool>& keep)
{
    std::vector<Vec3>& rows = Slot(file).rows;
    std::vector<Vec3> kept;
    for (size_t k = 0; k < rows.size(); ++k)
        if (k >= keep.size() || keep[k])
            kept.push_back(rows[k]);
    rows = std::move(kept);
}

void SymmetryElementStore::WriteShape(int code)
{
    Replace(ElementFile::Shape);
    shapeCode_ = code;
}

void SymmetryElementStore::WriteInversion(bool found, const Vec3& centre)
{
    Replace(ElementFile::Inversion);
    inversionFound_ = found;
    // Kept as numbers: the text runs wide values together, the reader here does not.
    inversionCentre_ = found ? Vec3{RoundAsWritten(centre.x), RoundAsWritten(centre.y), RoundAsWritten(centre.z)}
                             : Vec3{};
}

// The line goes to extraText and not to rows, so Rows stays empty for a linear molecule. The axis
// (0, 0, 1) gives "0.000000*X + 0.000000*Y + 1.000000*Z = 0".
void SymmetryElementStore::WritePlaneEquation(const Vec3& unitAxis)
{
    Replace(ElementFile::ReflectionPlanes);
    Slot(ElementFile::ReflectionPlanes).extraText = FormatFixed(unitAxis.x, 6) + "*X + " + FormatFixed(unitAxis.y, 6) +
                                                    "*Y + " + FormatFixed(unitAxis.z, 6) + "*Z = 0\n";
}

std::string SymmetryElementStore::Text(ElementFile file) const
{
    const FileSlot& slot = Slot(file);
    // An existing file without rows also renders as empty text; Exists tells the two cases apart.
    if (!slot.exists)
        return {};
    if (file == ElementFile::Shape)
        return std::to_string(shapeCode_);
    if (file == ElementFile::Inversion) {
        if (!inversionFound_)
            return "0";
        return "1\n" + FormatColumn(inversionCentre_.x, 6, 12) + FormatColumn(inversionCentre_.y, 6, 12) +
               FormatColumn(inversionCentre_.z, 6, 12);
    }
    std::string text = slot.extraText;
    for (const Vec3& row : slot.rows)
        text += FormatColumn(row.x, 6, 12) + FormatColumn(row.y, 6, 12) + FormatColumn(row.z, 6, 12) + "\n";
    return text;
}

bool SymmetryElementStore::Dump(const std::string& folder, std::string& error) const
{
    // Stops at the first file that fails; files written before it stay in the folder.
    for (const ElementFile file : kAllElementFiles) {
        if (!Exists(file))
            continue;
        const std::string path = folder.empty() ? ElementFileName(file) : folder + "/" + ElementFileName(file);
        // Binary mode keeps the line ends as LF on Windows.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << Text(file);
        // Closing flushes the buffer, so the one test after it covers a failed open, write or
        // flush.
        out.close();
        if (!out) {
            error = path;
            return false;
        }
    }
    return true;
}

}  // namespace PointGroup
