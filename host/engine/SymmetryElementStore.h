// SymmetryElementStore: the six step files of a point-group analysis, kept in memory. Each file
// holds the rows its step wrote (rounded to six decimals, as a "%12f" text gives them back) and
// renders as the exact text of the file, so the rows can be checked and dumped for inspection.
//
// Text forms: a row is "%12f%12f%12f\n"; the shape file one digit without a line end; the
// inversion file "0", or "1" followed by the centre as "\n%12f%12f%12f"; a linear molecule's
// plane line "%f*X + %f*Y + %f*Z = 0\n", which no reader takes.
#pragma once

#include "host/engine/PointGroupMath.h"

#include <array>
#include <string>
#include <vector>

namespace PointGroup {

enum class ElementFile { Shape, Inversion, ReflectionPlanes, C2Axes, CnAxes, InAxes };

inline constexpr std::array<ElementFile, 6> kAllElementFiles = {
    ElementFile::Shape, ElementFile::Inversion, ElementFile::ReflectionPlanes,
    ElementFile::C2Axes, ElementFile::CnAxes, ElementFile::InAxes};

// "~shape.tmp", "~invertion.tmp", "~reflectionPlanes.tmp", "~c2axes.tmp", "~cnaxes.tmp", "~inaxes.tmp".
const char* ElementFileName(ElementFile file);

class SymmetryElementStore {
public:
    // Deletes all six files: what the dialog does before each analysis and when it closes.
    void Clear();

    bool Exists(ElementFile file) const { return Slot(file).exists; }
    // The rows a "%lf%lf%lf" reader takes from the file; empty when it does not exist.
    const std::vector<Vec3>& Rows(ElementFile file) const { return Slot(file).rows; }
    // The file's bytes as the analysis would have written them.
    std::string Text(ElementFile file) const;

    // Creates the file afresh, empty (mode "w").
    void Replace(ElementFile file);
    // Appends one row, creating the file when needed (mode "a").
    void AppendRow(ElementFile file, const Vec3& row);
    // Rewrites the file with the rows whose flag is set, in their order (missing flags keep).
    void KeepRows(ElementFile file, const std::vector<bool>& keep);
    // Replaces the shape file with the code 0 to 3.
    void WriteShape(int code);
    // Replaces the inversion file: "0", or "1" and the centre.
    void WriteInversion(bool found, const Vec3& centre);
    // Replaces the plane file with a linear molecule's plane line.
    void WritePlaneEquation(const Vec3& unitAxis);

    int ShapeCode() const { return shapeCode_; }
    bool HasInversion() const { return inversionFound_; }
    const Vec3& InversionCentre() const { return inversionCentre_; }

    // The centre that the last run moved the atoms by.
    const Vec3& RunCentre() const { return runCentre_; }
    void SetRunCentre(const Vec3& centre) { runCentre_ = centre; }

    // Writes the existing files into the folder under their names, for inspection. False, with
    // the path in error, when one cannot be written.
    bool Dump(const std::string& folder, std::string& error) const;

private:
    struct FileSlot {
        bool exists = false;
        std::vector<Vec3> rows;
        std::string extraText;  // the plane line of a linear molecule
    };
    const FileSlot& Slot(ElementFile file) const { return slots_[static_cast<size_t>(file)]; }
    FileSlot& Slot(ElementFile file) { return slots_[static_cast<size_t>(file)]; }

    std::array<FileSlot, 6> slots_;
    int shapeCode_ = 0;
    bool inversionFound_ = false;
    Vec3 inversionCentre_;
    Vec3 runCentre_;
};

}  // namespace PointGroup
