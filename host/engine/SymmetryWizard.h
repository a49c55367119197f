// The symmetry-operation wizard's matrices and texts: the identity, the inversion, rotations by an
// angle about a coordinate axis or any axis (counter-clockwise seen from the axis tip, "Angle
// (Clockwise)" in the dialog's words for the view along the axis) and reflections through a
// coordinate plane or any plane through the origin.
#pragma once

#include "host/engine/HostText.h"
#include "host/engine/Vec3.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Lodrix {

// List 1014, in order.
enum class TypicalOperation {
    Identity,
    Inversion,
    RotationX,
    RotationY,
    RotationZ,
    ReflectionXY,
    ReflectionYZ,
    ReflectionXZ,
};

// List 1015, in order.
enum class CustomOperation { Identity, Inversion, Reflection, Rotation };

std::vector<std::string> TypicalOperationNames(Language language);
std::vector<std::string> CustomOperationNames(Language language);

struct WizardTexts {
    std::string title, typical, custom, rotationAxis, angle, orientation, ok, cancel;
};
// The English texts; the Chinese dialog keeps its own.
WizardTexts EnglishWizardTexts();

// I - 2 n nᵀ for the unit normal of `normal`; no matrix for a zero normal.
std::optional<Mat3> ReflectionMatrix(const Vec3& normal);
// Rotation by the angle in degrees about the unit axis of `axis`; no matrix for a zero axis.
std::optional<Mat3> RotationMatrix(const Vec3& axis, double degrees);

// The angle and vector texts read as the C library reads numbers (0 for no number).
std::optional<Mat3> TypicalOperationMatrix(TypicalOperation operation, const std::string& angle);
std::optional<Mat3> CustomOperationMatrix(CustomOperation operation, const std::string& angle, const std::string& x,
                                          const std::string& y, const std::string& z);

// The nine values as the matrices dialog shows them in its rotation boxes, each "%.16f".
std::array<std::string, 9> WizardBoxTexts(const Mat3& matrix);

HostMessage ZeroVectorMessage();

}  // namespace Lodrix
