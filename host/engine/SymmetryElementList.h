// The list of symmetry elements that an analysis found, built from its element store, and the
// texts of the window that shows it: one row per element with a type, a name and a vector.
#pragma once

#include "host/engine/PointGroupAnalysis.h"

#include <array>
#include <string>
#include <vector>

namespace PointGroup {

enum class SymmetryElementKind { Inversion, Rotation, Improper, Reflection };

// The vector: the inversion centre's place in the input coordinates; a rotation axis with its
// order as length; an improper axis with length 1/S; a plane's unit normal; zeros for the
// placeholders of linear molecules.
struct SymmetryElementEntry {
    SymmetryElementKind kind = SymmetryElementKind::Rotation;
    std::string name;  // "i", "C2  ", "S6", "Plane1", "C*", "S*", "*C2", "*Plane"
    Vec3 vector;
};

struct SymmetryElementList {
    PointGroupStatus status = PointGroupStatus::Ok;  // MissingElementFile when no analysis ran
    std::vector<SymmetryElementEntry> entries;
};

// The inversion centre, the axes in ReadAllAxes order, then the planes in the order found; a
// linear group ("D*h", "C*v") lists its infinite elements instead of axes and planes.
SymmetryElementList BuildElementList(const SymmetryElementStore& store, const std::string& groupName);

// "Invertion", "Rotations", "Rotations", "Reflections" (Chinese: "反演中心", "旋转对称轴",
// "旋转反映轴", "反映面").
std::string ElementTypeText(SymmetryElementKind kind, bool chinese);

// The five cells of a row: type, name and the vector's x, y, z as "%f".
std::array<std::string, 5> ElementRowTexts(const SymmetryElementEntry& entry, bool chinese);

// A row as clipboard text: each cell padded on the right to 12 characters, never cut.
std::string ElementRowClipboardText(const std::array<std::string, 5>& cells);

// "Symmetry Elements - " + name (Chinese "对称元素 - " + name).
std::string ElementListCaption(const std::string& groupName, bool chinese);

struct ElementListColumn {
    const char* english;
    const char* chinese;
    int width;  // pixels
};
// "Type" 100, "Name" 80, "X", "Y", "Z" 110 each; all centred.
inline constexpr std::array<ElementListColumn, 5> kElementListColumns = {{
    {"Type", "类型", 100},
    {"Name", "名称", 80},
    {"X", "X", 110},
    {"Y", "Y", 110},
    {"Z", "Z", 110},
}};

// The list window's buttons: close ("OK" / "确定") and copy ("Copy" / "复制").
std::string ElementListCloseText(bool chinese);
std::string ElementListCopyText(bool chinese);

}  // namespace PointGroup
