// Orientation adjustment after a point-group analysis: turning the molecule so that its
// principal axis, or any axis the user gives, lies along a chosen direction, and the Gaussian
// input text that the adjusted structure is saved as.
#pragma once

#include "host/engine/PointGroupMath.h"

#include <optional>
#include <string>
#include <vector>

namespace PointGroup {

class SymmetryElementStore;

// The first entry of ReadAllAxes: the highest-order axis, which may be an improper one (a
// six-fold rotoreflection axis for an octahedral molecule). None when no axis was recorded.
std::optional<Vec3> GetPrincipalAxis(const SymmetryElementStore& store);

// Turns every position about the origin so that direction a comes onto direction b. A zero
// vector, or equal directions, leave the positions as they are; opposite directions give a half
// turn about an axis perpendicular to both.
void RotateAxisOnto(const Vec3& a, const Vec3& b, std::vector<Vec3>& positions);

// RotateAxisOnto(principal axis, target); false, with nothing turned, when there is no axis.
bool AlignPrincipalAxis(const SymmetryElementStore& store, const Vec3& target, std::vector<Vec3>& positions);

// The coordinate axis of the list item 0, 1 or 2: x, y or z (another item gives x).
Vec3 PrincipalAxisTarget(int item);

// The input path without its last four characters, then "-adj" ("x.mol2" proposes "x.-adj").
std::string AdjustedFileName(const std::string& inputPath);

struct CellParameters {
    double a = 0.0, b = 0.0, c = 0.0;
    double alpha = 0.0, beta = 0.0, gamma = 0.0;
};

struct AdjustedStructure {
    std::string programTitle;  // "Lodrix v1.3.0"
    CellParameters cell;
    std::vector<std::string> labels;
    std::vector<Vec3> positions;
};

// Gaussian input in Cartesian coordinates: the commented header ("Description", "Adjust axis",
// "Cartesian coordinates", "a b c alpha beta gamma"), the cell line, "0 1" and one
// "%6s%12.7f%12.7f%12.7f" row per atom.
std::string FormatAdjustedStructure(const AdjustedStructure& structure);

// Writes text to path through a temporary file beside it, so that a failed write leaves an
// existing file as it was. False when the file cannot be written.
bool WriteTextFileReplacing(const std::string& path, const std::string& text);

}  // namespace PointGroup
